/*
 * Converts between civil dates and day counts since 1970-01-01, formats dates and UTC instants,
 * and decides which days each venue trades. Day counts are the common unit: parse_date and
 * days_from_civil produce them, while civil_from_days, weekday and the text functions read them.
 * is_trading_day combines weekday with a fixed-date holiday list per venue.
 */
#include "calendar.h"

#include <cstdio>

namespace kestrel::market {

// Counts in eras of 400 years (146097 days) that start on 1 March, so the leap day ends a year.
// 719468 moves the origin to 1970-01-01. Example: 2024-03-01 gives era 5, yoe 24, doy 0, doe 8766,
// and 19783.
std::int64_t days_from_civil(int y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of days_from_civil with the same March-based eras. mp counts months from March, and the
// year goes back by one for January and February. Example: 19783 returns 2024-03-01.
CivilDate civil_from_days(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// Adds 3 because day 0 is a Thursday and 0 means Monday. The second step maps negative remainders
// into range, so day -1 gives 2, a Wednesday.
int weekday(std::int64_t days) {
  std::int64_t w = (days + 3) % 7;  // 1970-01-01 was a Thursday
  return static_cast<int>(w < 0 ? w + 7 : w);
}

std::string date_text(std::int64_t days) {
  CivilDate c = civil_from_days(days);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", c.year, c.month, c.day);
  return buf;
}

bool parse_date(const std::string& text, std::int64_t& days) {
  int y = 0, m = 0, d = 0;
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return false;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  y = std::stoi(text.substr(0, 4));
  m = std::stoi(text.substr(5, 2));
  d = std::stoi(text.substr(8, 2));
  if (m < 1 || m > 12 || d < 1 || d > 31) return false;
  days = days_from_civil(y, m, d);
  // Rejects impossible dates by converting back: 2023-02-30 lands on 2 March, whose day 2 differs
  // from 30, so the result is false. days is written even then.
  return civil_from_days(days).day == d;
}

// day_of rounds down, so rest stays in 0..kDayMs−1 even before 1970: -1 ms prints
// 1969-12-31T23:59:59.999Z.
std::string instant_text(std::int64_t ms) {
  std::int64_t days = day_of(ms);
  std::int64_t rest = ms - days * kDayMs;
  CivilDate c = civil_from_days(days);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", c.year, c.month, c.day,
                static_cast<int>(rest / 3'600'000), static_cast<int>(rest / 60'000 % 60),
                static_cast<int>(rest / 1000 % 60), static_cast<int>(rest % 1000));
  return buf;
}

Session session_of(Venue venue) {
  switch (venue) {
    case Venue::Six:
    case Venue::Xetra:
    case Venue::London:
    case Venue::Paris:
    case Venue::Amsterdam:
      return {8 * 60, 510};  // 08:00–16:30 UTC
    case Venue::Us:
      return {14 * 60 + 30, 390};  // 14:30–21:00 UTC
    case Venue::Tokyo:
      return {0, 360};
    case Venue::Futures:
      return {60, 1260};
    case Venue::Forex:
    case Venue::Crypto:
      return {0, 1440};
  }
  // Reached only for values outside the listed enumerators.
  return {0, 1440};
}

namespace {
// Uses only fixed month and day dates, the same every year. The default case covers London, Paris,
// Amsterdam, Forex and Futures.
bool holiday(Venue venue, std::int64_t days) {
  CivilDate c = civil_from_days(days);
  auto is = [&](int m, int d) { return c.month == m && c.day == d; };
  switch (venue) {
    case Venue::Crypto:
      return false;
    case Venue::Six:
      return is(1, 1) || is(1, 2) || is(8, 1) || is(12, 24) || is(12, 25) || is(12, 26) ||
             is(12, 31);
    case Venue::Xetra:
      return is(1, 1) || is(5, 1) || is(12, 24) || is(12, 25) || is(12, 26) || is(12, 31);
    case Venue::Us:
      return is(1, 1) || is(7, 4) || is(12, 25);
    case Venue::Tokyo:
      return is(1, 1) || is(1, 2) || is(1, 3) || is(12, 31);
    default:
      return is(1, 1) || is(12, 25) || is(12, 26);
  }
}
}  // namespace

bool is_trading_day(Venue venue, std::int64_t days) {
  if (venue == Venue::Crypto) return true;
  if (weekday(days) >= 5) return false;
  return !holiday(venue, days);
}

// Steps back one day at a time, so a Saturday or Sunday gives the Friday before, unless that
// Friday is a holiday too.
std::int64_t trading_day_on_or_before(Venue venue, std::int64_t days) {
  while (!is_trading_day(venue, days)) --days;
  return days;
}

}  // namespace kestrel::market
