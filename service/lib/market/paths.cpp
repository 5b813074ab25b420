/*
 * Generates deterministic synthetic prices and serves them as daily, intraday and aggregated bars.
 * PriceModel::series builds and caches a whole daily OHLCV history per symbol from seeded draws,
 * rescaled to meet an anchor price; currency pairs are instead ratios of per-currency paths
 * sampled at ten-minute knots. day_points turns one day into a minute path via bridge, minute_bars
 * cuts that path into bars with volume, and minutes caps them at the clock. daily and quote join
 * stored days with today's partial aggregate, and history picks the days, the interval and any
 * coarsening. Three caches share one mutex, which is released while values are computed.
 */
#include "paths.h"

#include <algorithm>
#include <cmath>

#include "random.h"

namespace kestrel::market {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kKnotMinutes = 10;  // currency paths are drawn as straight lines between knots

// Trading periods per year, used to turn annual volatility and drift into per-day figures: 365 for
// crypto, 260 for forex, 252 for every other venue.
double periods_per_year(Venue venue) {
  if (venue == Venue::Crypto) return 365;
  if (venue == Venue::Forex) return 260;
  return 252;
}

// Venues that never close overnight get no opening gap in series.
bool continuous(Venue venue) { return venue == Venue::Crypto || venue == Venue::Forex; }

/// A path from o to c over n minutes that touches l and h once each and never leaves them.
std::vector<double> bridge(double o, double h, double l, double c, int n, std::uint64_t seed) {
  // Both turning points land in 1..n-1, leaving the first and last point for o and c; if they
  // coincide one moves to a neighbour, which for n ≥ 3 stays inside that range.
  std::vector<double> p(static_cast<std::size_t>(n) + 1);
  Stream s(seed);
  int i_low = 1 + static_cast<int>(s.next() % static_cast<std::uint64_t>(std::max(1, n - 1)));
  int i_high = 1 + static_cast<int>(s.next() % static_cast<std::uint64_t>(std::max(1, n - 1)));
  if (i_high == i_low) i_high = i_low < n - 1 ? i_low + 1 : i_low - 1;
  // A straight line is returned here, so a path this short need not reach l or h.
  if (n < 3) {  // too short to visit both extremes in between
    for (int k = 0; k <= n; ++k) p[k] = o + (c - o) * k / std::max(1, n);
    return p;
  }
  struct Anchor {
    int at;
    double v;
  };
  // Ordering the middle anchors by time gives three segments, each at least one point long, so the
  // division by len below never sees zero.
  Anchor anchors[4] = {{0, o}, {i_low, l}, {i_high, h}, {n, c}};
  if (anchors[1].at > anchors[2].at) std::swap(anchors[1], anchors[2]);
  // The noise per point shrinks with sqrt(n), so the wiggle over the whole day scales with the
  // day's range rather than with its length.
  const double step = (h - l) / std::sqrt(static_cast<double>(n)) * 0.7;
  std::vector<double> walk;
  for (int a = 0; a < 3; ++a) {
    const Anchor from = anchors[a], to = anchors[a + 1];
    const int len = to.at - from.at;
    walk.assign(static_cast<std::size_t>(len) + 1, 0.0);
    // Each segment is a straight line plus a random walk with frac·walk[len] taken away, so the
    // noise vanishes at both anchors: at j = len the added noise is walk[len] − walk[len] = 0.
    for (int j = 1; j <= len; ++j) walk[j] = walk[j - 1] + s.wiggle() * step;
    for (int j = 0; j <= len; ++j) {
      double frac = static_cast<double>(j) / len;
      double v = from.v + (to.v - from.v) * frac + walk[j] - frac * walk[len];
      // Clamping keeps every point in [l, h]; the four anchors are written back afterwards so that
      // floating error cannot leave them slightly off o, l, h or c.
      p[from.at + j] = std::clamp(v, l, h);
    }
  }
  p[0] = o;
  p[n] = c;
  p[anchors[1].at] = anchors[1].v;
  p[anchors[2].at] = anchors[2].v;
  return p;
}

// Month steps clamp the day to 28 and add the overflow back as days, so 31 March 2027 minus one
// month is 28 February + 3 = 3 March; from 9 December 2026, 1m gives 9 November and 1y gives 9
// December 2025. Any other range, max included, returns INT32_MIN so that every stored day follows
// it; 1d and 5d are resolved by history itself.
std::int64_t range_start_day(const std::string& range, std::int64_t today) {
  CivilDate c = civil_from_days(today);
  auto months_back = [&](int m) {
    int y = c.year, mo = c.month - m;
    while (mo <= 0) {
      mo += 12;
      --y;
    }
    return days_from_civil(y, mo, std::min(c.day, 28)) + (c.day > 28 ? c.day - 28 : 0);
  };
  if (range == "1m") return months_back(1);
  if (range == "3m") return months_back(3);
  if (range == "6m") return months_back(6);
  if (range == "1y") return days_from_civil(c.year - 1, c.month, std::min(c.day, 28));
  if (range == "5y") return days_from_civil(c.year - 5, c.month, std::min(c.day, 28));
  return INT32_MIN;  // "max"
}

// The day minus its weekday index, in ms; which weekday counts as the first is whichever one
// weekday() numbers 0.
std::int64_t week_start(std::int64_t ms) {
  std::int64_t d = day_of(ms);
  return (d - weekday(d)) * kDayMs;
}

// Midnight of the first day of the month that contains ms.
std::int64_t month_start(std::int64_t ms) {
  CivilDate c = civil_from_days(day_of(ms));
  return days_from_civil(c.year, c.month, 1) * kDayMs;
}

}  // namespace

// Minutes per bar for intraday intervals; 0 for day, week and month bars, which history builds
// from daily bars; -1 for anything unknown, which history turns into no result.
int interval_minutes(const std::string& interval) {
  if (interval == "1m") return 1;
  if (interval == "5m") return 5;
  if (interval == "15m") return 15;
  if (interval == "30m") return 30;
  if (interval == "1h") return 60;
  if (interval == "4h") return 240;
  if (interval == "1d" || interval == "1w" || interval == "1mo") return 0;
  return -1;
}

// 1d and 5d count sessions back from today; the others are calendar spans handled by
// range_start_day.
bool known_range(const std::string& range) {
  for (const char* r : {"1d", "5d", "1m", "3m", "6m", "1y", "5y", "max"})
    if (range == r) return true;
  return false;
}

// Each currency gets its own path in USD terms, built as a pseudo instrument under the symbol
// CCY:code so it shares the series cache: zero drift, 7.5% volatility (none for USD), forex
// calendar, full precision.
std::shared_ptr<const PriceModel::Series> PriceModel::currency_series(const std::string& code,
                                                                      std::int64_t today) {
  Instrument pseudo;
  pseudo.symbol = "CCY:" + code;
  pseudo.seed = hash_text(pseudo.symbol);
  pseudo.kind = Kind::Metal;  // a plain seeded path, no volume
  pseudo.venue = Venue::Forex;
  pseudo.anchor_price = currency_anchor_usd(code);
  pseudo.volatility = code == "USD" ? 0.0 : 0.075;
  pseudo.drift = 0.0;
  pseudo.start_year = 2000;
  return series(pseudo, today);
}

// Returns the cached series if it already reaches today; otherwise rebuilds the whole history. The
// lock covers only the lookup and the store, so two threads may build the same symbol, and the
// later store is the one kept.
std::shared_ptr<const PriceModel::Series> PriceModel::series(const Instrument& inst,
                                                             std::int64_t today) {
  {
    std::lock_guard lock(mutex_);
    auto it = series_.find(inst.symbol);
    if (it != series_.end() && it->second->through >= today) return it->second;
  }
  auto out = std::make_shared<Series>();
  // Building 40 days past max(anchor day, today) lets the cache answer for later days up to that
  // bound without a rebuild.
  const std::int64_t through = std::max(anchor_day(), today) + 40;
  out->through = through;
  const std::int64_t first = days_from_civil(inst.start_year, 1, 2);

  if (inst.kind == Kind::Currency) {
    // A pair is the ratio of its two currencies: its day is the ratio of their intraday knots.
    auto a = currency_series(inst.base_ccy, today);
    for (std::size_t i = 0; i < a->day.size(); ++i) {
      std::int64_t d = a->day[i];
      auto ka = currency_knots(inst.base_ccy, d, today);
      auto kb = currency_knots(inst.quote_ccy, d, today);
      // day_points interpolates each currency linearly between knots, and a ratio of two linear
      // functions is monotonic on each segment, so the knot extremes are also the extremes of
      // every minute of the day.
      double hi = 0, lo = 1e300;
      for (std::size_t k = 0; k < ka.size(); ++k) {
        double r = ka[k] / kb[k];
        hi = std::max(hi, r);
        lo = std::min(lo, r);
      }
      out->day.push_back(d);
      out->o.push_back(sig6(ka.front() / kb.front()));
      out->h.push_back(sig6(hi));
      out->l.push_back(sig6(lo));
      out->c.push_back(sig6(ka.back() / kb.back()));
      out->v.push_back(0);
    }
  } else {
    // A log-price random walk: the daily sigma is annual volatility over sqrt(periods), and phase
    // shifts each symbol's 480-day volatility cycle.
    const double ppy = periods_per_year(inst.venue);
    const double sigma = inst.volatility / std::sqrt(ppy);
    const double phase = uniform(key(inst.seed, 99)) * kTwoPi;
    double log_close = 0;
    std::vector<double> lo_, lc_, lh_, ll_;
    const auto span = static_cast<std::size_t>(std::max<std::int64_t>(0, through - first + 1));
    for (auto* v : {&lo_, &lc_, &lh_, &ll_, &out->o, &out->h, &out->l, &out->c, &out->v})
      v->reserve(span);
    out->day.reserve(span);
    for (std::int64_t d = first; d <= through; ++d) {
      if (!is_trading_day(inst.venue, d)) continue;
      // (1 + sin)/2 lies in [0, 1], so regime swings between 0.7 and 1.3.
      double regime =
          0.7 + 0.6 * (1 + std::sin(kTwoPi * static_cast<double>(d) / 480.0 + phase)) / 2;
      double vol = sigma * regime;
      // Every draw is keyed by seed, day and a tag, never by today or by call order, so a rebuild
      // for a later today reproduces the days already built.
      double z = normal(key(inst.seed, d, 1));
      // The −σ²/2 term is the usual log-normal drift correction.
      double ret = (inst.drift - 0.5 * inst.volatility * inst.volatility) / ppy + vol * z;
      // With probability 0.004 a day gets a jump of (u − 0.55)·10·vol; for u in [0, 1) that spans
      // −5.5 to +4.5 vol, leaning downward.
      if (uniform(key(inst.seed, d, 7)) < 0.004)
        ret += (uniform(key(inst.seed, d, 8)) - 0.55) * 10 * vol;
      double gap = continuous(inst.venue) ? 0.0 : vol * 0.3 * normal(key(inst.seed, d, 2));
      double lo = log_close + gap;
      double lc = log_close + ret;
      // The high and low extend beyond the open–close body by half-normal amounts, so l ≤ o, c ≤ h
      // holds for every day.
      double lh = std::max(lo, lc) + std::fabs(normal(key(inst.seed, d, 3))) * vol * 0.6;
      double ll = std::min(lo, lc) - std::fabs(normal(key(inst.seed, d, 4))) * vol * 0.6;
      out->day.push_back(d);
      lo_.push_back(lo);
      lc_.push_back(lc);
      lh_.push_back(lh);
      ll_.push_back(ll);
      double volume = 0;
      // Volume is shares times turnover with log-normal noise and rises with |z|, so large moves
      // trade more; without both shares and turnover it stays 0.
      if (inst.turnover > 0 && inst.shares > 0)
        volume =
            std::round(inst.shares * inst.turnover * std::exp(0.35 * normal(key(inst.seed, d, 5))) *
                       (0.7 + 0.5 * std::fabs(z)));
      out->v.push_back(volume);
      log_close = lc;
    }
    // Scale so that the instrument trades at its anchor price on the anchor day.
    auto at = std::upper_bound(out->day.begin(), out->day.end(), anchor_day());
    std::size_t idx =
        at == out->day.begin() ? 0 : static_cast<std::size_t>(at - out->day.begin()) - 1;
    // The shift moves the whole log path, so that day's close becomes exactly anchor_price; an
    // empty series gets none.
    double shift = lc_.empty() ? 0 : std::log(inst.anchor_price) - lc_[idx];
    for (std::size_t i = 0; i < lc_.size(); ++i) {
      // Currencies keep full precision: their pairs are ratios and are rounded as pairs.
      const bool exact = inst.symbol.rfind("CCY:", 0) == 0;
      auto keep = [&](double v) { return exact ? v : sig6(v); };
      out->o.push_back(keep(std::exp(lo_[i] + shift)));
      out->h.push_back(keep(std::exp(lh_[i] + shift)));
      out->l.push_back(keep(std::exp(ll_[i] + shift)));
      out->c.push_back(keep(std::exp(lc_[i] + shift)));
    }
  }
  std::lock_guard lock(mutex_);
  series_[inst.symbol] = out;
  return out;
}

std::vector<double> PriceModel::currency_knots(const std::string& code, std::int64_t day,
                                               std::int64_t today) {
  // 1440 / 10 = 144 segments per day, so 145 knots.
  const int n = 1440 / kKnotMinutes;
  // USD is the base every currency is measured in, so its knots are constant; a day missing from
  // the series also yields flat 1.0 knots.
  if (code == "USD") return std::vector<double>(n + 1, 1.0);
  auto s = currency_series(code, today);
  auto it = std::lower_bound(s->day.begin(), s->day.end(), day);
  if (it == s->day.end() || *it != day) return std::vector<double>(n + 1, 1.0);
  std::size_t i = static_cast<std::size_t>(it - s->day.begin());
  // The seed is the pseudo instrument's own seed with tag 11, so a currency's day path is the same
  // whichever pair asks for it.
  return bridge(s->o[i], s->h[i], s->l[i], s->c[i], n, key(hash_text("CCY:" + code), day, 11));
}

// Only the last requested day is kept per symbol, so alternating between days rebuilds each time;
// a hit does not look at today.
std::vector<double> PriceModel::day_points(const Instrument& inst, std::int64_t day,
                                           std::int64_t today) {
  {
    std::lock_guard lock(mutex_);
    auto it = intraday_.find(inst.symbol);
    if (it != intraday_.end() && it->second.day == day) return it->second.points;
  }
  std::vector<double> points;
  const int n = session_of(inst.venue).minutes;
  if (inst.kind == Kind::Currency) {
    auto ka = currency_knots(inst.base_ccy, day, today);
    auto kb = currency_knots(inst.quote_ccy, day, today);
    points.resize(static_cast<std::size_t>(n) + 1);
    for (int m = 0; m <= n; ++m) {
      // Minute m lies in segment k = m / 10 at fraction (m mod 10) / 10, e.g. m = 37 gives k = 3,
      // f = 0.7; at the last knot there is no next one, so it is used as it is.
      int k = m / kKnotMinutes;
      double f = static_cast<double>(m % kKnotMinutes) / kKnotMinutes;
      double a = k + 1 < static_cast<int>(ka.size()) ? ka[k] + (ka[k + 1] - ka[k]) * f : ka[k];
      double b = k + 1 < static_cast<int>(kb.size()) ? kb[k] + (kb[k + 1] - kb[k]) * f : kb[k];
      points[m] = a / b;
    }
  } else {
    auto s = series(inst, today);
    auto it = std::lower_bound(s->day.begin(), s->day.end(), day);
    if (it == s->day.end() || *it != day) return {};
    std::size_t i = static_cast<std::size_t>(it - s->day.begin());
    // A non-currency day follows its stored bar: the path starts at o, ends at c and touches l and
    // h.
    points = bridge(s->o[i], s->h[i], s->l[i], s->c[i], n, key(inst.seed, day, 21));
  }
  std::lock_guard lock(mutex_);
  intraday_[inst.symbol] = {day, points};
  return points;
}

// Cuts the first count minutes of a day's path into bars; p must have one point per minute
// boundary (n + 1), otherwise nothing is returned.
std::vector<Bar> PriceModel::minute_bars(const Instrument& inst, std::int64_t day,
                                         const std::vector<double>& p, double volume, int count) {
  const Session session = session_of(inst.venue);
  const int n = session.minutes;
  std::vector<Bar> out;
  if (p.size() != static_cast<std::size_t>(n) + 1) return out;
  // Wicks are sized from the whole day's range and capped at its extremes, so no minute reaches
  // past the day's high or low, even on a partial day.
  const double hi = *std::max_element(p.begin(), p.end());
  const double lo = *std::min_element(p.begin(), p.end());
  // Currency pairs get no wicks, which keeps their minute highs and lows on the knot-based daily
  // range.
  const bool wicks = inst.kind != Kind::Currency;
  const double wick = (hi - lo) / std::sqrt(static_cast<double>(n)) * 0.4;
  // U-shaped volume over the session; the shares add up exactly to the day's volume.
  std::vector<double> weight(static_cast<std::size_t>(n));
  double total = 0;
  Stream s(key(inst.seed, day, 31));
  // All n weights are drawn before any wick, so the wick draws do not depend on count, and a
  // partial day's bars equal the first bars of the full day.
  for (int k = 0; k < n; ++k) {
    double x = (static_cast<double>(k) / n - 0.5) * 2;
    // 1 + 1.5x², with x running from −1 to just under 1, is 2.5 at the open and 1 at midday,
    // before the random factor.
    weight[k] = (1 + 1.5 * x * x) * (0.5 + s.uniform());
    total += weight[k];
  }
  double given = 0;
  const std::int64_t start =
      day * kDayMs + static_cast<std::int64_t>(session.open_minute) * kMinuteMs;
  out.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    double o = sig6(p[k]), c = sig6(p[k + 1]);
    double h = std::max(o, c), l = std::min(o, c);
    if (wicks) {
      h = std::min(sig6(hi), sig6(h + std::fabs(s.wiggle()) * wick));
      l = std::max(sig6(lo), sig6(l - std::fabs(s.wiggle()) * wick));
    }
    double v = 0;
    if (volume > 0) {
      // Each minute gets the floor of its share and the last minute takes the remainder, so a full
      // session's volumes add up exactly to the day's volume.
      v = k == n - 1 ? volume - given : std::floor(volume * weight[k] / total);
      given += v;
    }
    out.push_back({start + k * kMinuteMs, o, h, l, c, v});
  }
  return out;
}

// A full session once it has closed, otherwise every minute begun so far: 90 s after the open
// gives 2 bars, the second still running. Future days, non-trading days and days missing from the
// series give nothing.
std::vector<Bar> PriceModel::minutes(const Instrument& inst, std::int64_t day,
                                     std::int64_t now_ms) {
  const std::int64_t today = day_of(now_ms);
  if (day > today || !is_trading_day(inst.venue, day)) return {};
  auto s = series(inst, today);
  auto it = std::lower_bound(s->day.begin(), s->day.end(), day);
  if (it == s->day.end() || *it != day) return {};
  const double volume = s->v[static_cast<std::size_t>(it - s->day.begin())];
  const Session session = session_of(inst.venue);
  const std::int64_t open =
      day * kDayMs + static_cast<std::int64_t>(session.open_minute) * kMinuteMs;
  std::int64_t count = session.minutes;
  if (now_ms < open + static_cast<std::int64_t>(session.minutes) * kMinuteMs)
    count = now_ms < open ? 0 : (now_ms - open) / kMinuteMs + 1;
  if (count <= 0) return {};
  // An entry also stores its bar count, so while the clock moves through a session each new minute
  // misses and rebuilds.
  const std::string cache_key = inst.symbol + "@" + std::to_string(day);
  {
    std::lock_guard lock(mutex_);
    auto it = minute_cache_.find(cache_key);
    if (it != minute_cache_.end() && it->second.count == count) return it->second.bars;
  }
  auto bars = minute_bars(inst, day, day_points(inst, day, today), volume, static_cast<int>(count));
  std::lock_guard lock(mutex_);
  if (minute_cache_.size() > 4000)
    minute_cache_.clear();  // a bound, not a policy: rebuilt on demand
  minute_cache_[cache_key] = {day, count, bars};
  return bars;
}

// Stored bars from from_day up to yesterday, then today's bar aggregated from its minutes so far;
// before today's open there is no bar for today.
std::vector<Bar> PriceModel::daily(const Instrument& inst, std::int64_t now_ms,
                                   std::int64_t from_day) {
  const std::int64_t today = day_of(now_ms);
  auto s = series(inst, today);
  std::vector<Bar> out;
  auto begin = std::lower_bound(s->day.begin(), s->day.end(), from_day);
  auto end = std::lower_bound(s->day.begin(), s->day.end(), today);  // days before today
  for (auto it = begin; it < end; ++it) {
    std::size_t i = static_cast<std::size_t>(it - s->day.begin());
    out.push_back({s->day[i] * kDayMs, s->o[i], s->h[i], s->l[i], s->c[i], s->v[i]});
  }
  if (today >= from_day) {
    auto bars = minutes(inst, today, now_ms);
    if (!bars.empty()) {
      auto day = aggregate(bars, [](std::int64_t t) { return day_of(t) * kDayMs; });
      out.push_back(day.front());
    }
  }
  return out;
}

// Price is the last bar's close and prevClose the close before it (or the last bar's own open if
// only one bar falls in 30 days); time is now, or that bar's session close once it has passed.
std::optional<QuoteFigures> PriceModel::quote(const Instrument& inst, std::int64_t now_ms) {
  auto bars = daily(inst, now_ms, day_of(now_ms) - 30);
  if (bars.empty()) return std::nullopt;
  const Bar& last = bars.back();
  const Session session = session_of(inst.venue);
  const std::int64_t close_ms =
      last.t + static_cast<std::int64_t>(session.open_minute + session.minutes) * kMinuteMs;
  QuoteFigures q{last.c, bars.size() > 1 ? bars[bars.size() - 2].c : last.o,
                 std::min(now_ms, close_ms)};
  return q;
}

std::optional<Candles> PriceModel::history(const Instrument& inst, const std::string& range,
                                           const std::string& interval, std::int64_t now_ms) {
  if (!known_range(range)) return std::nullopt;
  std::string wanted = interval;
  if (wanted.empty()) {
    // Default interval: 5m for 1d, 30m for 5d, 1w for max, daily otherwise.
    wanted = range == "1d" ? "5m" : range == "5d" ? "30m" : range == "max" ? "1w" : "1d";
  }
  int minutes_per_bar = interval_minutes(wanted);
  if (minutes_per_bar < 0) return std::nullopt;
  const std::int64_t today = day_of(now_ms);
  const Session session = session_of(inst.venue);

  // Which trading days the range covers: the last one or five sessions, or a calendar span.
  std::int64_t from_day;
  // On a non-trading day or before today's open, the latest earlier session counts as the first;
  // each further session steps back one trading day.
  if (range == "1d" || range == "5d") {
    int sessions = range == "1d" ? 1 : 5;
    std::int64_t d = today;
    const std::int64_t open_today = today * kDayMs + session.open_minute * kMinuteMs;
    if (!is_trading_day(inst.venue, d) || now_ms < open_today)
      d = trading_day_on_or_before(inst.venue, d - 1);
    for (int k = 1; k < sessions; ++k) d = trading_day_on_or_before(inst.venue, d - 1);
    from_day = d;
  } else {
    from_day = range_start_day(range, today);
  }

  Candles out;
  if (minutes_per_bar == 0) {
    auto days = daily(inst, now_ms, from_day);
    // Weekly and monthly bars are aggregated from the daily ones, including today's partial bar.
    if (wanted == "1w")
      out.bars = aggregate(days, week_start);
    else if (wanted == "1mo")
      out.bars = aggregate(days, month_start);
    else
      out.bars = std::move(days);
    out.interval = wanted;
    return out;
  }

  // Intraday: coarsen long spans so that a history stays a few thousand bars at most.
  static const char* ladder[] = {"1m", "5m", "15m", "30m", "1h", "4h"};
  std::vector<std::int64_t> sessions;
  // Starting no earlier than the instrument's first day keeps range=max from looping from
  // INT32_MIN.
  for (std::int64_t d = std::max<std::int64_t>(from_day, days_from_civil(inst.start_year, 1, 2));
       d <= today; ++d)
    if (is_trading_day(inst.venue, d)) sessions.push_back(d);
  // Climbs the ladder until at most 8000 bars: 250 sessions of 500 minutes make 125000 minutes, so
  // 1m, 5m and 15m would give 125000, 25000 and about 8333 bars, and 30m (about 4167) is used. The
  // wanted interval is always found in the ladder, since interval_minutes gave it a positive
  // value.
  const double estimate = static_cast<double>(sessions.size()) * session.minutes;
  std::size_t step = 0;
  while (ladder[step] != wanted) ++step;
  while (step < 5 && estimate / interval_minutes(ladder[step]) > 8000) ++step;
  if (estimate / interval_minutes(ladder[step]) > 8000) {
    // Beyond four-hour bars a span this long is better served by daily bars.
    out.bars = daily(inst, now_ms, from_day);
    out.interval = "1d";
    return out;
  }
  const std::int64_t bar_ms = static_cast<std::int64_t>(interval_minutes(ladder[step])) * kMinuteMs;
  for (std::int64_t d : sessions) {
    auto mins = minutes(inst, d, now_ms);
    if (mins.empty()) continue;
    const std::int64_t open =
        d * kDayMs + static_cast<std::int64_t>(session.open_minute) * kMinuteMs;
    // Buckets are counted from the session open, not from midnight, so with a 09:30 open, 1h bars
    // start at 09:30, 10:30 and so on.
    auto bars =
        aggregate(mins, [&](std::int64_t t) { return open + (t - open) / bar_ms * bar_ms; });
    out.bars.insert(out.bars.end(), bars.begin(), bars.end());
  }
  out.interval = ladder[step];
  return out;
}

}  // namespace kestrel::market
