// A request body that must be one JSON object, with typed access to its top-level fields.
// Flat objects (the common case, and the large vault upload) are read by a single pass that
// copies each string once; bodies with nested values go through the general JSON parser.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "result.h"

namespace kestrel {

class BodyObject {
 public:
  // Fails with 400 and the service's text when the body is not one JSON object.
  static Result<BodyObject> parse(const std::string& body);

  // The field's text when it is a JSON string.
  std::optional<std::string> text(const std::string& name) const;
  // The field's value when it is a JSON integer (no fraction, no exponent) that fits 64 bits.
  std::optional<std::int64_t> integer(const std::string& name) const;
  // Moves a string field out (for large values); nullopt when absent or not a string.
  std::optional<std::string> take_text(const std::string& name);

  enum class Kind { String, Number, Literal, Composite };
  struct Field {
    Kind kind;
    std::string value;  // string contents, number text, or the literal
  };

 private:
  std::map<std::string, Field, std::less<>> fields_;
};

}  // namespace kestrel
