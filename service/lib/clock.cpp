/*
 * Supplies the current time in milliseconds since the Unix epoch, or a fixed value when one is
 * set, and converts between that count and ISO-8601 UTC text with millisecond precision.
 * Formatting splits the count into days and a time of day and turns the days into a calendar date.
 * Parsing validates the fields, converts the date back to a day count and applies any zone offset.
 * It round-trips the date through the formatter to reject days that do not exist.
 */
#include "clock.h"

#include <chrono>
#include <cstdio>
#include <regex>

namespace kestrel {

std::int64_t Clock::now_ms() const {
  if (fixed_ms_) return *fixed_ms_;
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // January and February count as months 11 and 12 of the previous year, so the leap day falls at
  // the end of the shifted year.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the shifted year counted from March 1: March 1 gives 0, and January 1 gives (153·10 +
  // 2)/5 + 0 = 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Example: 1970-01-01 gives y = 1969, era 4, yoe 369, doy 306, doe 135080; 4·146097 + 135080 −
  // 719468 = 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of days_from_civil: days since 1970-01-01 become year, month and day, using the same
// March-based 400-year eras.
void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

}  // namespace

std::string iso_instant(std::int64_t ms) {
  std::int64_t days = ms / 86400000;
  std::int64_t rest = ms % 86400000;
  // Floors toward earlier days for negative instants: ms = −1 gives days −1 and rest 86399999,
  // formatted as 1969-12-31T23:59:59.999Z.
  if (rest < 0) {
    rest += 86400000;
    days -= 1;
  }
  std::int64_t y;
  unsigned m, d;
  civil_from_days(days, y, m, d);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<long long>(y),
                m, d, static_cast<int>(rest / 3600000), static_cast<int>(rest / 60000 % 60),
                static_cast<int>(rest / 1000 % 60), static_cast<int>(rest % 1000));
  return buf;
}

std::optional<std::int64_t> parse_iso_instant(const std::string& text) {
  static const std::regex pattern(
      R"((\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,9}))?)?(Z|[+-]\d{2}:\d{2}))");
  std::smatch m;
  if (!std::regex_match(text, m, pattern)) return std::nullopt;
  const int year = std::stoi(m[1]);
  const unsigned month = static_cast<unsigned>(std::stoi(m[2]));
  const unsigned day = static_cast<unsigned>(std::stoi(m[3]));
  const int hour = std::stoi(m[4]);
  const int minute = std::stoi(m[5]);
  const int second = m[6].matched ? std::stoi(m[6]) : 0;
  int millis = 0;
  if (m[7].matched) {
    std::string frac = m[7].str();
    // The fraction is padded or cut to milliseconds: ".5" becomes 500, and ".123456" becomes 123.
    frac.resize(3, '0');
    millis = std::stoi(frac.substr(0, 3));
  }
  // February allows 29 here; the round trip below rejects it in non-leap years.
  static const unsigned month_days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > month_days[month - 1] || hour > 23 ||
      minute > 59 || second > 59)
    return std::nullopt;
  const std::int64_t days = days_from_civil(year, month, day);
  // An impossible date such as 2023-02-29 converts to the day count of 2023-03-01, whose formatted
  // date differs from the input.
  if (iso_instant(days * 86400000).substr(0, 10) != text.substr(0, 10))
    return std::nullopt;  // 29 Feb
  std::int64_t ms = days * 86400000 + (hour * 3600 + minute * 60 + second) * 1000LL + millis;
  const std::string zone = m[8].str();
  if (zone != "Z") {
    const int sign = zone[0] == '-' ? -1 : 1;
    const int oh = std::stoi(zone.substr(1, 2)), om = std::stoi(zone.substr(4, 2));
    if (oh > 23 || om > 59) return std::nullopt;
    // An offset gives local time ahead of UTC, so it is subtracted: 10:00+02:00 becomes 08:00Z.
    ms -= sign * (oh * 3600 + om * 60) * 1000LL;
  }
  return ms;
}

}  // namespace kestrel
