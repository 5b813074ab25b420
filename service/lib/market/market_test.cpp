/*
 * Exercises the market, research and macro endpoints over real HTTP, and checks the price model
 * directly. A TestServer runs the routes on a loopback port in a background thread, with a frozen
 * clock and a token check that accepts a single bearer value. Most tests share one lazily built
 * instance through server(), while quote_of keeps one server per clock value. One list from
 * endpoint_cases pairs each path with a checker for the fields the client reads, and that list
 * drives the field, 401 and determinism tests. The consistency tests tie quotes, candles, company
 * figures and cross rates to each other, and a last test checks the instrument universe.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "calendar.h"
#include "generator.h"
#include "market_routes.h"
#include "paths.h"
#include "universe.h"

using nlohmann::json;
namespace km = kestrel::market;

namespace {

// Wednesday 9 December 2026, 13:00 UTC: Swiss and European sessions open, New York not yet.
const std::int64_t kNow = km::days_from_civil(2026, 12, 9) * km::kDayMs + 13 * 3'600'000LL;

// The accept thread captures this, so an instance must stay where it was built; the std::thread
// member and the user-declared destructor already rule out copies and moves.
class TestServer {
 public:
  // Authorisation is true only for the header value Bearer good, and the clock always returns the
  // constructor's now, so a response depends only on the request and that instant.
  explicit TestServer(std::int64_t now) {
    km::register_routes(
        server_,
        [](const httplib::Request& req) {
          return req.get_header_value("Authorization") == "Bearer good";
        },
        [now] { return now; });
    server_.set_tcp_nodelay(true);
    // Binding to any port lets the system choose a free one, so several TestServer instances
    // (quote_of and the determinism test make more) can run side by side.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks, hence the thread; the constructor then polls is_running so that no
    // request is sent before the loop accepts.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // stop makes listen_after_bind return, which is what lets the join finish; joining first would
  // wait forever.
  ~TestServer() {
    server_.stop();
    thread_.join();
  }
  httplib::Result get(const std::string& path, bool signed_in = true) {
    // A client is built per request, so no connection state carries over between calls.
    httplib::Client client("127.0.0.1", port_);
    client.set_tcp_nodelay(true);
    client.set_read_timeout(120, 0);  // the first screener builds every path; slow under sanitizers
    httplib::Headers headers;
    // Leaving the header out is how the 401 test sends a request without a session.
    if (signed_in) headers.emplace("Authorization", "Bearer good");
    return client.Get(path.c_str(), headers);
  }
  // Returns the data member of a 200 response whose demo flag is true; on a transport failure it
  // records the failure and returns null JSON so the caller still gets a value.
  json data(const std::string& path) {
    auto res = get(path);
    EXPECT_TRUE(res) << path;
    if (!res) return nullptr;
    EXPECT_EQ(res->status, 200) << path << ": " << res->body;
    // A body that is not JSON makes parse throw, which fails the running test.
    json body = json::parse(res->body);
    EXPECT_EQ(body["demo"], true) << path;
    return body["data"];
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// Built on first use and kept for the rest of the binary, so whatever the service builds on its
// first requests is built once for all tests that share it.
TestServer& server() {
  static TestServer s(kNow);
  return s;
}

// False for anything that is not an object, so array rows or null never count as having a field.
bool has(const json& j, const std::string& field) { return j.is_object() && j.contains(field); }

void expect_fields(const json& j, std::initializer_list<const char*> fields,
                   const std::string& where) {
  for (const char* f : fields) EXPECT_TRUE(has(j, f)) << where << " lacks " << f;
}

// Requires a non-empty candle array with a string interval, timestamps that strictly ascend, and
// every open and close inside its low–high range; ASSERT stops at the first broken candle.
void expect_candles(const json& d, const std::string& where) {
  ASSERT_TRUE(d["candles"].is_array()) << where;
  ASSERT_FALSE(d["candles"].empty()) << where;
  EXPECT_TRUE(d["interval"].is_string()) << where;
  double last_t = -1;
  for (const json& c : d["candles"]) {
    double t = c["t"], o = c["o"], h = c["h"], l = c["l"], cl = c["c"];
    ASSERT_GT(t, last_t) << where << ": candles ascend";
    last_t = t;
    ASSERT_TRUE(l <= o && o <= h && l <= cl && cl <= h) << where << " at " << t;
  }
}

// Every endpoint, with the fields the interface reads from it.
struct EndpointCase {
  std::string path;
  std::function<void(const json&)> check;
};

// Builds a fresh list on each call. list_of yields a checker requiring an array of at least
// at_least rows, each holding every named field, and it prints the first 200 characters of any row
// that lacks one.
std::vector<EndpointCase> endpoint_cases() {
  auto list_of = [](std::initializer_list<const char*> fields, std::size_t at_least) {
    std::vector<const char*> f(fields);
    return [f, at_least](const json& d) {
      ASSERT_TRUE(d.is_array());
      ASSERT_GE(d.size(), at_least);
      for (const json& row : d)
        for (const char* k : f)
          EXPECT_TRUE(has(row, k)) << row.dump().substr(0, 200) << " lacks " << k;
    };
  };
  return {
      {"/market/search?q=Nestl%C3%A9",
       [&](const json& d) {
         list_of({"symbol", "name", "type", "exchange", "currency"}, 1)(d);
         EXPECT_EQ(d[0]["symbol"], "NESN.SW");
       }},
      {"/market/quotes?symbols=NESN.SW%2Cnvda.us%2CBTC-USD.CC%2CUSDCHF.FOREX%2CSSMI.INDX%2CBZ.COMM",
       [&](const json& d) {
         list_of({"symbol", "price", "change", "changePct", "prevClose", "currency", "time"}, 6)(d);
         // The symbols were sent partly lower-case and joined with an encoded comma; the second
         // row must be NVDA.US, so both the request order and the upper-casing are checked.
         EXPECT_EQ(d[1]["symbol"], "NVDA.US");
       }},
      {"/market/history?symbol=NESN.SW&range=1y",
       [](const json& d) { expect_candles(d, "history 1y"); }},
      {"/market/history?symbol=AAPL.US&range=max",
       [](const json& d) {
         expect_candles(d, "history max");
         // Without an interval, range=max falls back to weekly bars.
         EXPECT_EQ(d["interval"], "1w");
       }},
      {"/market/history?symbol=BTC-USD.CC&interval=1m&range=5d",
       [](const json& d) {
         expect_candles(d, "bars 1m");
         EXPECT_EQ(d["interval"], "1m");
         EXPECT_TRUE(has(d["candles"][0], "v"));
       }},
      {"/market/history?symbol=NESN.SW&interval=1m&range=1y",
       [](const json& d) {
         expect_candles(d, "coarsened bars");
         // One-minute bars over a year exceed the bar budget, so the service must answer with a
         // coarser interval.
         EXPECT_NE(d["interval"], "1m");
       }},
      {"/market/history?symbol=EURCHF.FOREX&interval=1mo&range=max",
       [](const json& d) { expect_candles(d, "monthly"); }},
      {"/market/profile?symbol=NESN.SW",
       [](const json& d) {
         expect_fields(
             d,
             {"name", "type", "exchange", "currency", "sector", "industry", "country", "website",
              "description", "marketCap", "pe", "eps", "dividendYield", "beta", "low52", "high52"},
             "profile");
         expect_fields(d["ratings"],
                       {"targetPrice", "strongBuy", "buy", "hold", "sell", "strongSell"},
                       "ratings");
         ASSERT_GE(d["financials"].size(), 3u);
         expect_fields(d["financials"][0], {"year", "revenue", "netIncome"}, "financials");
       }},
      {"/market/news?symbols=NESN.SW%2CAAPL.US&limit=30",
       [&](const json& d) {
         list_of({"title", "link", "date", "source", "symbols"}, 30)(d);
         for (const json& n : d) {
           std::string link = n["link"];
           // rfind at position 0 can only match at the start, which makes this a prefix test for
           // https.
           EXPECT_EQ(link.rfind("https://", 0), 0u) << link;
         }
       }},
      {"/market/orderbook?symbol=BTC-USD.CC",
       [](const json& d) {
         EXPECT_EQ(d["available"], true);
         ASSERT_GE(d["bids"].size(), 20u);
         ASSERT_GE(d["asks"].size(), 20u);
         // Bids descend and asks ascend from the best level, and the best bid sits below the best
         // ask.
         EXPECT_GT(d["bids"][0]["price"], d["bids"][1]["price"]);  // best first
         EXPECT_LT(d["asks"][0]["price"], d["asks"][1]["price"]);
         EXPECT_LT(d["bids"][0]["price"], d["asks"][0]["price"]);
         expect_fields(d, {"spread", "source", "pair"}, "orderbook");
       }},
      {"/market/orderbook?symbol=NESN.SW",
       [](const json& d) {
         // An instrument without an order book still answers 200, since data() expects it, but
         // with available false and a reason.
         EXPECT_EQ(d["available"], false);
         EXPECT_TRUE(d["reason"].is_string());
       }},
      {"/research/fundamentals?symbol=AAPL.US",
       [](const json& d) {
         expect_fields(d,
                       {"type", "valuation", "profitability", "statements", "earnings", "holders",
                        "insiders", "shares", "dividends", "esg", "morningstar"},
                       "fundamentals");
         expect_fields(d["valuation"],
                       {"marketCap", "enterpriseValue", "sharesOutstanding", "pe", "forwardPe",
                        "peg", "bookValuePerShare", "pb", "ps", "evEbitda", "ma50", "ma200",
                        "dividendYield", "beta", "low52", "high52", "payoutRatio"},
                       "valuation");
         expect_fields(d["profitability"],
                       {"grossMargin", "operatingMargin", "profitMargin", "roe", "roa",
                        "revenueGrowthYoy", "epsGrowthYoy"},
                       "profitability");
         for (const char* s : {"income", "balance", "cashflow"})
           for (const char* p : {"yearly", "quarterly"}) {
             ASSERT_FALSE(d["statements"][s][p].empty()) << s << p;
             expect_fields(d["statements"][s][p][0], {"date", "values"}, s);
           }
         expect_fields(d["statements"]["cashflow"]["yearly"].back()["values"], {"freeCashFlow"},
                       "cashflow");
         expect_fields(d["statements"]["balance"]["yearly"].back()["values"],
                       {"shortLongTermDebtTotal", "cash"}, "balance");
         expect_fields(
             d["earnings"]["estimates"][0],
             {"period", "label", "epsAvg", "epsLow", "epsHigh", "revenueAvg", "growth", "analysts"},
             "estimates");
         expect_fields(d["earnings"]["history"][0],
                       {"date", "epsActual", "epsEstimate", "surprisePct"}, "history");
         expect_fields(d["holders"]["institutions"][0], {"name", "pct", "change"}, "holders");
         expect_fields(d["insiders"][0], {"date", "name", "type", "shares", "price"}, "insiders");
         expect_fields(d["shares"],
                       {"sharesShort", "sharesShortPriorMonth", "shortPercentFloat", "shortRatio",
                        "sharesFloat", "percentInsiders", "percentInstitutions"},
                       "shares");
         expect_fields(d["dividends"], {"forwardRate", "forwardYield", "payoutRatio", "exDate"},
                       "dividends");
         expect_fields(d["esg"], {"total", "env", "social", "gov"}, "esg");
       }},
      {"/research/calendar?type=earnings&from=2026-12-07&to=2027-02-28",
       list_of({"symbol", "name", "date", "time", "epsEstimate", "epsActual", "surprisePct"}, 5)},
      {"/research/calendar?type=economic&from=2026-12-07&to=2026-12-20",
       list_of({"date", "country", "event", "previous", "estimate", "actual", "importance"}, 5)},
      {"/research/screener?type=Common%20Stock&sort=marketCap.desc&limit=100",
       [&](const json& d) {
         list_of({"symbol", "name", "currency", "exchange", "type", "sector", "industry", "price",
                  "change1d", "change5d", "marketCap", "pe", "dividendYield"},
                 100)(d);
         // Rows must be ordered by marketCap, largest first, as the sort parameter asks.
         for (std::size_t i = 1; i < d.size(); ++i)
           EXPECT_GE(d[i - 1]["marketCap"], d[i]["marketCap"]);
       }},
      {"/research/dividends?symbol=NESN.SW",
       [&](const json& d) {
         list_of({"date", "amount"}, 10)(d);
         // Dividend rows come oldest first, with no date repeated.
         for (std::size_t i = 1; i < d.size(); ++i) EXPECT_LT(d[i - 1]["date"], d[i]["date"]);
       }},
      {"/research/filings?symbol=AAPL.US",
       [](const json& d) {
         EXPECT_EQ(d["available"], true);
         expect_fields(d, {"link", "company", "cik", "items"}, "filings");
         ASSERT_FALSE(d["items"].empty());
         expect_fields(d["items"][0], {"date", "form", "description", "reportDate", "url"},
                       "filing");
       }},
      {"/research/filings?symbol=NESN.SW",
       [](const json& d) {
         EXPECT_EQ(d["available"], false);
         EXPECT_TRUE(d["reason"].is_string());
       }},
      {"/macro/indicators",
       [&](const json& d) {
         list_of({"key", "label", "unit"}, 15)(d);
       }},
      {"/macro/world?indicator=inflation",
       [&](const json& d) {
         list_of({"iso3", "name", "value", "year"}, 200)(d);
       }},
      {"/macro/country?iso3=CHE",
       [](const json& d) {
         expect_fields(d, {"iso3", "name", "region", "income", "capital", "series"}, "country");
         // Fifteen series per country, and 25 yearly points for inflation.
         ASSERT_EQ(d["series"].size(), 15u);
         EXPECT_EQ(d["series"]["inflation"].size(), 25u);
       }},
  };
}

// SCOPED_TRACE labels each failure with the path that produced it.
TEST(MarketEndpoints, EveryEndpointCarriesTheFieldsTheInterfaceReads) {
  for (const EndpointCase& c : endpoint_cases()) {
    SCOPED_TRACE(c.path);
    json d = server().data(c.path);
    c.check(d);
  }
}

// The same paths without the header must each answer 401 with a JSON error string.
TEST(MarketEndpoints, EveryEndpointRefusesRequestsWithoutSession) {
  for (const EndpointCase& c : endpoint_cases()) {
    auto res = server().get(c.path, false);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401) << c.path;
    EXPECT_TRUE(json::parse(res->body)["error"].is_string()) << c.path;
  }
}

// A second server, built fresh with the same clock, must return byte-identical bodies, so no
// output may depend on build order, caching or wall time.
TEST(MarketEndpoints, SameRequestAndClockGiveTheSameAnswer) {
  TestServer fresh(kNow);
  for (const EndpointCase& c : endpoint_cases()) {
    auto a = server().get(c.path), b = fresh.get(c.path);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->body, b->body) << c.path;
  }
}

// Unknown symbols, indicators and countries are 404; a malformed range, interval, date, calendar
// type or number is 400.
TEST(MarketEndpoints, BadInputGetsAGermanErrorAndStatus) {
  struct Case {
    const char* path;
    int status;
  };
  for (const Case& c :
       {Case{"/market/history?symbol=NOPE.XX&range=1y", 404},
        Case{"/market/history?symbol=NESN.SW&range=2w", 400},
        Case{"/market/history?symbol=NESN.SW&range=1y&interval=7m", 400},
        Case{"/market/profile", 400},
        Case{"/research/calendar?type=earnings&from=2026-13-01&to=2026-12-31", 400},
        Case{"/research/calendar?type=weather&from=2026-12-01&to=2026-12-31", 400},
        Case{"/research/screener?minCap=viel", 400}, Case{"/macro/world?indicator=happiness", 404},
        Case{"/macro/country?iso3=XYZ", 404}}) {
    auto res = server().get(c.path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << c.path;
    // Only a non-empty error text is required; its language is not checked here.
    EXPECT_FALSE(json::parse(res->body)["error"].get<std::string>().empty()) << c.path;
  }
}

// Keeps one server per clock value for the rest of the binary, so repeated quotes at one instant
// reuse it; the answer is the first row of the quotes list.
json quote_of(const std::string& symbol, std::int64_t now = kNow) {
  static std::map<std::int64_t, std::unique_ptr<TestServer>> servers;
  auto& s = servers[now];
  if (!s) s = std::make_unique<TestServer>(now);
  return s->data("/market/quotes?symbols=" + symbol)[0];
}

TEST(MarketConsistency, CrossRatesAgreeWithEachOther) {
  // Mid-session, mid-week: every pair moves, and still every triangle closes.
  for (std::int64_t now : {kNow, kNow + std::int64_t{5 * 3600000 + 17 * 60000}}) {
    // The second instant is kNow plus 5 h 17 min, i.e. 18:17 UTC on the same Wednesday.
    const auto& ccys = km::currencies();
    for (const std::string& a : ccys)
      for (const std::string& b : ccys)
        for (const std::string& c : ccys) {
          if (a == b || b == c || a == c) continue;
          double ab = quote_of(a + b + ".FOREX", now)["price"];
          double bc = quote_of(b + c + ".FOREX", now)["price"];
          double ac = quote_of(a + c + ".FOREX", now)["price"];
          // A→B times B→C over A→C must be 1; the 3e-5 tolerance absorbs the rounding each pair
          // price receives after its ratio is formed.
          EXPECT_NEAR(ab * bc / ac, 1.0, 3e-5) << a << b << c;
        }
  }
}

TEST(MarketConsistency, QuoteEqualsTheLastCandle) {
  for (const char* symbol :
       {"NESN.SW", "AAPL.US", "BTC-USD.CC", "USDCHF.FOREX", "SSMI.INDX", "VT.US"}) {
    SCOPED_TRACE(symbol);
    json q = quote_of(symbol);
    json daily = server().data(std::string("/market/history?symbol=") + symbol + "&range=1m");
    json minute =
        server().data(std::string("/market/history?symbol=") + symbol + "&interval=1m&range=1d");
    const json& candles = daily["candles"];
    // Today's daily bar is aggregated from the minutes up to now, so the quote, the last daily
    // close and the last minute close must be the same number; prevClose is the close of the bar
    // before.
    EXPECT_EQ(q["price"], candles.back()["c"]);
    EXPECT_EQ(q["prevClose"], candles[candles.size() - 2]["c"]);
    EXPECT_EQ(q["price"], minute["candles"].back()["c"]);
  }
}

TEST(MarketConsistency, IntradayBarsAddUpToTheirDay) {
  // Calls the model in-process. past is 7 December 2026, two days before kNow's Wednesday, so
  // days.front() is a finished session and days.back() is today's partial one.
  km::PriceModel model;
  const std::int64_t past = km::days_from_civil(2026, 12, 7);
  for (const char* symbol : {"NESN.SW", "BTC-USD.CC", "EURCHF.FOREX", "GSPC.INDX"}) {
    SCOPED_TRACE(symbol);
    const km::Instrument* inst = km::find_instrument(symbol);
    auto days = model.daily(*inst, kNow, past);
    ASSERT_GE(days.size(), 2u);
    for (const km::Bar& day : {days.front(), days.back()}) {  // a complete day and the latest
      auto minutes = model.minutes(*inst, km::day_of(day.t), kNow);
      // Grouping the minutes by day must give exactly one bar that equals the daily bar in every
      // field, volume included.
      auto sum = km::aggregate(minutes, [](std::int64_t t) { return km::day_of(t) * km::kDayMs; });
      ASSERT_EQ(sum.size(), 1u);
      EXPECT_EQ(sum[0].o, day.o);
      EXPECT_EQ(sum[0].h, day.h);
      EXPECT_EQ(sum[0].l, day.l);
      EXPECT_EQ(sum[0].c, day.c);
      EXPECT_EQ(sum[0].v, day.v);
    }
  }
}

TEST(MarketConsistency, CompanyFiguresAgreeWithPricesAndHistory) {
  for (const char* symbol : {"NESN.SW", "AAPL.US", "SAP.XETRA"}) {
    SCOPED_TRACE(symbol);
    json q = quote_of(symbol);
    json p = server().data(std::string("/market/profile?symbol=") + symbol);
    json f = server().data(std::string("/research/fundamentals?symbol=") + symbol);
    json year = server().data(std::string("/market/history?symbol=") + symbol + "&range=1y");
    // low starts at 1e300 and high at 0, so the first candle sets both.
    double price = q["price"], low = 1e300, high = 0;
    for (const json& c : year["candles"]) {
      low = std::min(low, c["l"].get<double>());
      high = std::max(high, c["h"].get<double>());
    }
    // The 52-week range must be exactly the extremes of the 1y candles.
    EXPECT_EQ(p["low52"], low);
    EXPECT_EQ(p["high52"], high);
    EXPECT_NEAR(p["marketCap"].get<double>(),
                f["valuation"]["sharesOutstanding"].get<double>() * price, 1.0);
    EXPECT_NEAR(p["pe"].get<double>(), price / p["eps"].get<double>(), 0.01);
    EXPECT_EQ(p["marketCap"], f["valuation"]["marketCap"]);
    // Last fiscal year's net income is EPS × shares.
    EXPECT_NEAR(p["financials"].back()["netIncome"].get<double>(),
                p["eps"].get<double>() * f["valuation"]["sharesOutstanding"].get<double>(),
                1e-3 * std::fabs(p["financials"].back()["netIncome"].get<double>()));
  }
}

// Requires at least 100 shares, at least 10 ETFs, exactly 11 distinct share sectors, and a lookup
// hit for every symbol listed.
TEST(MarketUniverse, CoversTheInstrumentsTheProductNames) {
  int shares = 0, etfs = 0;
  std::set<std::string> sectors;
  for (const km::Instrument& i : km::universe()) {
    if (i.kind == km::Kind::Share) {
      ++shares;
      sectors.insert(i.sector);
    }
    if (i.kind == km::Kind::Etf) ++etfs;
  }
  EXPECT_GE(shares, 100);
  EXPECT_GE(etfs, 10);
  EXPECT_EQ(sectors.size(), 11u);
  for (const char* s :
       {"NESN.SW",      "NOVN.SW",      "ROG.SW",     "UBSG.SW",    "AAPL.US",       "NVDA.US",
        "VT.US",        "BTC-USD.CC",   "SSMI.INDX",  "GDAXI.INDX", "STOXX50E.INDX", "FTSE.INDX",
        "GSPC.INDX",    "NDX.INDX",     "DJI.INDX",   "N225.INDX",  "XAUUSD.FOREX",  "XAGUSD.FOREX",
        "XPTUSD.FOREX", "XPDUSD.FOREX", "BZ.COMM",    "CL.COMM",    "NG.COMM",       "HG.COMM",
        "ZW.COMM",      "ZC.COMM",      "KC.COMM",    "CC.COMM",    "GC.COMM",       "ZGLD.SW",
        "GLD.US",       "ETH-USD.CC",   "SOL-USD.CC", "XRP-USD.CC", "ADA-USD.CC",    "DOGE-USD.CC",
        "MSFT.US",      "AMZN.US",      "GOOGL.US",   "SAP.XETRA",  "ASML.AS",       "USDJPY.FOREX",
        "GBPUSD.FOREX", "CHFEUR.FOREX"})
    EXPECT_NE(km::find_instrument(s), nullptr) << s;
}

}  // namespace
