#pragma once
// Trading calendars: which days a venue trades and its session in UTC minutes.
#include <cstdint>
#include <string>

namespace kestrel::market {

constexpr std::int64_t kDayMs = 86'400'000;
constexpr std::int64_t kMinuteMs = 60'000;

struct CivilDate {
  int year;
  int month;  // 1..12
  int day;    // 1..31
};

/// Days since 1970-01-01 for a civil date (proleptic Gregorian).
std::int64_t days_from_civil(int y, int m, int d);
CivilDate civil_from_days(std::int64_t days);
/// 0 = Monday … 6 = Sunday.
int weekday(std::int64_t days);
/// "yyyy-MM-dd".
std::string date_text(std::int64_t days);
/// Parses "yyyy-MM-dd" (at least 10 characters); false when malformed.
bool parse_date(const std::string& text, std::int64_t& days);
/// ISO 8601 in UTC with milliseconds.
std::string instant_text(std::int64_t ms);
inline std::int64_t day_of(std::int64_t ms) {
  return ms >= 0 ? ms / kDayMs : -((-ms + kDayMs - 1) / kDayMs);
}

enum class Venue { Six, Xetra, London, Paris, Amsterdam, Us, Tokyo, Forex, Futures, Crypto };

struct Session {
  int open_minute;  // minutes after 00:00 UTC
  int minutes;      // length
};

Session session_of(Venue venue);
bool is_trading_day(Venue venue, std::int64_t days);
/// The last trading day on or before `days`.
std::int64_t trading_day_on_or_before(Venue venue, std::int64_t days);

}  // namespace kestrel::market
