// A request body that must be one JSON object, with typed access to its top-level fields.
// Flat objects (the common case, and the large vault upload) are read by a single pass in which
// strings without escapes stay where they are in the body (a vault's ciphertext is tens of
// megabytes); bodies with nested values go through the general JSON parser.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "result.h"

namespace kestrel {

class BodyObject {
 public:
  // Fails with 400 and the service's text when the body is not one JSON object. The result
  // may refer into `body`, which must outlive it.
  static Result<BodyObject> parse(std::string_view body);

  // The field's text when it is a JSON string.
  std::optional<std::string> text(const std::string& name) const;
  // The same without a copy; valid as long as this object and the parsed body.
  std::optional<std::string_view> text_view(const std::string& name) const;
  // The field's value when it is a JSON integer (no fraction, no exponent) that fits 64 bits.
  std::optional<std::int64_t> integer(const std::string& name) const;
  // The field's value when it is an array or object (lists of keys, access entries).
  std::optional<nlohmann::json> structured(const std::string& name) const;
  // Whether the body names the field at all (with any value, null included).
  bool has(const std::string& name) const { return fields_.count(name) != 0; }

  enum class Kind { String, Number, Literal, Composite };
  struct Field {
    Kind kind = Kind::String;
    std::string owned;          // string contents that differ from the body's bytes (escapes)
    std::string_view borrowed;  // otherwise the contents, number text or literal in the body
    bool is_borrowed = false;
    std::string_view value() const { return is_borrowed ? borrowed : std::string_view(owned); }
  };

 private:
  std::map<std::string, Field, std::less<>> fields_;
};

}  // namespace kestrel
