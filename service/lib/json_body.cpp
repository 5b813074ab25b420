#include "json_body.h"

#include "messages.h"

namespace kestrel {

Result<BodyObject> BodyObject::parse(const std::string& body) {
  auto value = nlohmann::json::parse(body, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return fail(400, msg::kBadRequest);
  return BodyObject(std::move(value));
}

std::optional<std::string> BodyObject::text(const std::string& name) const {
  const auto it = value_.find(name);
  if (it == value_.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<std::int64_t> BodyObject::integer(const std::string& name) const {
  const auto it = value_.find(name);
  if (it == value_.end()) return std::nullopt;
  if (it->is_number_unsigned()) {
    const auto v = it->get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(v);
  }
  if (it->is_number_integer()) return it->get<std::int64_t>();
  return std::nullopt;
}

}  // namespace kestrel
