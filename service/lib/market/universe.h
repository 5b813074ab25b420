#pragma once
// The synthetic universe: every instrument the market data service knows, with the
// parameters its seeded price path and its company figures derive from.
#include <cstdint>
#include <string>
#include <vector>

#include "calendar.h"

namespace kestrel::market {

enum class Kind { Share, Etf, Index, Commodity, Metal, Crypto, Currency };

struct Instrument {
  std::string symbol;  // upper case, e.g. "NESN.SW"
  std::string name;
  Kind kind = Kind::Share;
  std::string type;      // the service's type text: "Common Stock", "ETF", …
  std::string exchange;  // the symbol's market suffix: "SW", "US", "FOREX", …
  std::string currency;
  std::string sector;  // English sector name; empty for non-shares
  std::string industry;
  std::string country;  // English country name
  Venue venue = Venue::Us;
  double anchor_price = 1;   // price level on the anchor day
  double volatility = 0.25;  // annualised
  double drift = 0.06;       // annualised log drift
  int start_year = 2000;
  double shares = 0;          // shares outstanding (or coins in circulation)
  double eps = 0;             // trailing earnings per share; 0 when none
  double dividend_yield = 0;  // target trailing yield (fraction)
  int payments_per_year = 0;
  double turnover = 0;  // fraction of shares traded per day; 0 = no volume
  std::string website;
  std::string base_ccy;   // currency pairs: "USD" in USDCHF
  std::string quote_ccy;  // currency pairs: "CHF" in USDCHF
  std::uint64_t seed = 0;
};

/// The currencies that form every cross pair, each with one path against the US dollar.
const std::vector<std::string>& currencies();

/// Value of one unit of a currency in US dollars on the anchor day.
double currency_anchor_usd(const std::string& code);

/// Every instrument, shares first; the list is built once.
const std::vector<Instrument>& universe();

/// Case-insensitive lookup; nullptr when the symbol is unknown.
const Instrument* find_instrument(const std::string& symbol);

/// The anchor day on which each instrument trades at its `anchor_price`.
std::int64_t anchor_day();

std::string exchange_name(const std::string& exchange);

}  // namespace kestrel::market
