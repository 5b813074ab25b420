// A request body that must be one JSON object, with typed access to its fields.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "result.h"

namespace kestrel {

class BodyObject {
 public:
  // Fails with 400 and the service's text when the body is not a JSON object.
  static Result<BodyObject> parse(const std::string& body);

  // The field's text when it is a JSON string.
  std::optional<std::string> text(const std::string& name) const;
  // The field's value when it is a JSON integer (no fraction, no exponent beyond integers).
  std::optional<std::int64_t> integer(const std::string& name) const;

 private:
  explicit BodyObject(nlohmann::json value) : value_(std::move(value)) {}
  nlohmann::json value_;
};

}  // namespace kestrel
