// The service clock: the system clock, or one fixed instant for reproducible tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestrel {

class Clock {
 public:
  Clock() = default;
  explicit Clock(std::int64_t fixed_ms) : fixed_ms_(fixed_ms) {}
  std::int64_t now_ms() const;

 private:
  std::optional<std::int64_t> fixed_ms_;
};

// Milliseconds since 1970 in UTC as "yyyy-MM-ddTHH:mm:ss.sssZ".
std::string iso_instant(std::int64_t ms);

// Reads "yyyy-MM-ddTHH:mm[:ss[.fff]]Z" (or with an offset +hh:mm / -hh:mm); nullopt when malformed.
std::optional<std::int64_t> parse_iso_instant(const std::string& text);

}  // namespace kestrel
