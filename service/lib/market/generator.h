#pragma once
// The synthetic market data source behind the /market, /research and /macro endpoints.
// Every answer is a pure function of the request and the clock; a real data source can
// replace this module behind the same functions.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "json.h"
#include "paths.h"

namespace kestrel::market {

/// A payload, or a failure with its HTTP status and German message.
struct Answer {
  int status = 200;
  Json data;
  std::string error;
  std::string raw;  // an already serialised payload (long candle lists)

  static Answer ok(Json d) { return {200, std::move(d), {}, {}}; }
  static Answer text(std::string raw) { return {200, nullptr, {}, std::move(raw)}; }
  static Answer fail(int status, std::string message) {
    return {status, nullptr, std::move(message), {}};
  }
};

class MarketData {
 public:
  Answer search(const std::string& query);
  Answer quotes(const std::vector<std::string>& symbols, std::int64_t now_ms);
  Answer history(const std::string& symbol, const std::string& range, const std::string& interval,
                 std::int64_t now_ms);
  Answer profile(const std::string& symbol, std::int64_t now_ms);
  Answer news(const std::vector<std::string>& symbols, int limit, std::int64_t now_ms);
  Answer orderbook(const std::string& symbol, std::int64_t now_ms);
  Answer fundamentals(const std::string& symbol, std::int64_t now_ms);
  Answer earnings_calendar(const std::string& from, const std::string& to, std::int64_t now_ms);
  Answer economic_calendar(const std::string& from, const std::string& to, std::int64_t now_ms);
  Answer screener(const std::map<std::string, std::string>& params, std::int64_t now_ms);
  Answer dividends(const std::string& symbol, std::int64_t now_ms);
  Answer filings(const std::string& symbol, std::int64_t now_ms);

  PriceModel& prices() { return prices_; }

 private:
  struct Payment {
    std::int64_t day;
    double amount;
  };
  std::vector<Payment> payments(const Instrument& inst, std::int64_t now_ms);
  Json company(const Instrument& inst, std::int64_t now_ms, bool full);

  PriceModel prices_;
};

}  // namespace kestrel::market
