#pragma once
// Seeded price paths: one daily path per instrument (one per currency for the FX pairs, so
// that cross rates agree), intraday paths that add up to their day, and the histories and
// quotes cut from them at the service clock. Paths are generated lazily and cached.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "universe.h"

namespace kestrel::market {

struct Bar {
  std::int64_t t;  // bar start, ms since the epoch (UTC)
  double o, h, l, c, v;
};

struct Candles {
  std::vector<Bar> bars;
  std::string interval;  // the interval actually delivered
};

struct QuoteFigures {
  double price;
  double prev_close;
  std::int64_t time;
};

/// Minutes of an intraday interval ("1m" … "4h"); 0 for daily, weekly and monthly intervals,
/// -1 for an unknown interval.
int interval_minutes(const std::string& interval);
bool known_range(const std::string& range);

class PriceModel {
 public:
  /// Daily bars from `from_day` up to the last trading day on or before the clock's day; the
  /// clock's own day is cut at `now_ms` and left out before its session opens.
  std::vector<Bar> daily(const Instrument& inst, std::int64_t now_ms, std::int64_t from_day);
  /// Minute bars of one session, cut at `now_ms`.
  std::vector<Bar> minutes(const Instrument& inst, std::int64_t day, std::int64_t now_ms);
  /// A history for a range and an interval (empty interval: the range's natural one). Long
  /// intraday spans are coarsened; the delivered interval says so.
  std::optional<Candles> history(const Instrument& inst, const std::string& range,
                                 const std::string& interval, std::int64_t now_ms);
  /// None when the instrument has no bar yet at this clock.
  std::optional<QuoteFigures> quote(const Instrument& inst, std::int64_t now_ms);

 private:
  struct Series {
    std::vector<std::int64_t> day;
    std::vector<double> o, h, l, c, v;
    std::int64_t through = 0;  // generated up to this day
  };
  struct DayPoints {
    std::int64_t day = -1;
    std::vector<double> points;  // value at each minute boundary, session open to close
  };

  std::shared_ptr<const Series> series(const Instrument& inst, std::int64_t today);
  std::shared_ptr<const Series> currency_series(const std::string& code, std::int64_t today);
  std::vector<double> day_points(const Instrument& inst, std::int64_t day, std::int64_t today);
  std::vector<double> currency_knots(const std::string& code, std::int64_t day, std::int64_t today);
  std::vector<Bar> minute_bars(const Instrument& inst, std::int64_t day,
                               const std::vector<double>& points, double volume, int count);

  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const Series>> series_;
  std::map<std::string, DayPoints> intraday_;
  struct MinuteBars {
    std::int64_t day = -1;
    std::int64_t count = 0;
    std::vector<Bar> bars;
  };
  std::map<std::string, MinuteBars> minute_cache_;
};

/// Bars grouped into buckets; `bucket_of` maps a bar's start to its bucket start.
template <typename F>
std::vector<Bar> aggregate(const std::vector<Bar>& in, F bucket_of) {
  std::vector<Bar> out;
  for (const Bar& b : in) {
    std::int64_t start = bucket_of(b.t);
    if (out.empty() || out.back().t != start) {
      out.push_back({start, b.o, b.h, b.l, b.c, b.v});
    } else {
      Bar& a = out.back();
      if (b.h > a.h) a.h = b.h;
      if (b.l < a.l) a.l = b.l;
      a.c = b.c;
      a.v += b.v;
    }
  }
  return out;
}

}  // namespace kestrel::market
