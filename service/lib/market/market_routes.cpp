/*
 * Registers the GET routes for the /market, /research and /macro endpoints on an httplib server.
 * Each handler first checks authorised, then reads the clock once through now_ms and passes that
 * time to one MarketData method or macro function. reply wraps the Answer in a
 * {"data":…,"demo":true} envelope or sends its error. One MarketData instance is shared by all
 * handlers through a shared_ptr.
 */
#include "market_routes.h"

#include <memory>
#include <string>
#include <vector>

#include "../http_util.h"
#include "generator.h"
#include "macro.h"

namespace kestrel::market {

namespace {

// Splits on commas and trims spaces at both ends of each item; empty items are dropped, so "a,,b "
// gives a and b, and an empty text gives an empty list.
std::vector<std::string> split_list(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // The <= bound lets a final item after the last comma be read; start moves past text.size() only
  // after that item.
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(start, end - start);
    while (!item.empty() && item.front() == ' ') item.erase(item.begin());
    while (!item.empty() && item.back() == ' ') item.pop_back();
    if (!item.empty()) out.push_back(item);
    start = end + 1;
  }
  return out;
}

void reply(httplib::Response& res, const Answer& a) {
  if (a.status != 200) {
    send_error(res, a.status, a.error);
    return;
  }
  // Every figure here is synthetic: each answer says so.
  std::string body = "{\"data\":";
  // raw is preferred when set, so long candle lists go out without a second serialisation;
  // otherwise data is dumped.
  body += a.raw.empty() ? a.data.dump() : a.raw;
  body += ",\"demo\":true}";
  res.status = 200;
  res.set_content(body, "application/json");
}

Answer missing(const char* name) {
  // The message is German, like every error text in these routes.
  return Answer::fail(400, std::string("Parameter ") + name + " fehlt.");
}

}  // namespace

void register_routes(httplib::Server& server,
                     std::function<bool(const httplib::Request&)> authorised,
                     std::function<std::int64_t()> now_ms) {
  // Shared by every handler lambda, so they all use one price model.
  auto data = std::make_shared<MarketData>();
  using Handler = std::function<Answer(const httplib::Request&, std::int64_t)>;
  // server is captured by reference but used only while routes are being registered; each request
  // handler copies authorised, now_ms and its own handler.
  auto route = [&server, authorised, now_ms](const char* path, Handler handler) {
    server.Get(path,
               [authorised, now_ms, handler](const httplib::Request& req, httplib::Response& res) {
                 // The check comes before the handler runs, so an unauthorised request triggers no
                 // data generation.
                 if (!authorised(req)) {
                   send_error(res, 401, error_unauthorised());
                   return;
                 }
                 reply(res, handler(req, now_ms()));
               });
  };
  // A missing parameter reads as an empty string, which the handlers treat the same as an empty
  // value.
  auto param = [](const httplib::Request& req, const char* name) {
    return req.has_param(name) ? req.get_param_value(name) : std::string();
  };

  route("/market/search", [data, param](const httplib::Request& req, std::int64_t) {
    return data->search(param(req, "q"));
  });
  route("/market/quotes", [data, param](const httplib::Request& req, std::int64_t now) {
    return data->quotes(split_list(param(req, "symbols")), now);
  });
  route("/market/history", [data, param](const httplib::Request& req, std::int64_t now) {
    std::string symbol = param(req, "symbol"), range = param(req, "range");
    if (symbol.empty()) return missing("symbol");
    // A missing range defaults to 1y; an empty interval is passed on unchanged.
    if (range.empty()) range = "1y";
    return data->history(symbol, range, param(req, "interval"), now);
  });
  route("/market/profile", [data, param](const httplib::Request& req, std::int64_t now) {
    std::string symbol = param(req, "symbol");
    return symbol.empty() ? missing("symbol") : data->profile(symbol, now);
  });
  route("/market/news", [data, param](const httplib::Request& req, std::int64_t now) {
    int limit = 30;
    std::string text = param(req, "limit");
    if (!text.empty()) {
      try {
        // std::stoi accepts a leading number, so "12abc" gives 12; text that does not start with a
        // number, or one out of int range, throws and becomes a 400.
        limit = std::stoi(text);
      } catch (...) {
        return Answer::fail(400, "Ungültige Zahl für limit.");
      }
    }
    return data->news(split_list(param(req, "symbols")), limit, now);
  });
  route("/market/orderbook", [data, param](const httplib::Request& req, std::int64_t now) {
    std::string symbol = param(req, "symbol");
    return symbol.empty() ? missing("symbol") : data->orderbook(symbol, now);
  });
  route("/research/fundamentals", [data, param](const httplib::Request& req, std::int64_t now) {
    std::string symbol = param(req, "symbol");
    return symbol.empty() ? missing("symbol") : data->fundamentals(symbol, now);
  });
  route("/research/calendar", [data, param](const httplib::Request& req, std::int64_t now) {
    std::string type = param(req, "type");
    if (type == "earnings")
      return data->earnings_calendar(param(req, "from"), param(req, "to"), now);
    if (type == "economic")
      return data->economic_calendar(param(req, "from"), param(req, "to"), now);
    // Any type other than earnings or economic, including a missing one, is rejected with the type
    // echoed back.
    return Answer::fail(400, "Unbekannter Kalender: " + type);
  });
  route("/research/screener", [data](const httplib::Request& req, std::int64_t now) {
    std::map<std::string, std::string> params;
    // Copies all query parameters into a map; for a repeated key the later assignment replaces the
    // earlier one.
    for (const auto& [k, v] : req.params) params[k] = v;
    return data->screener(params, now);
  });
  route("/research/dividends", [data, param](const httplib::Request& req, std::int64_t now) {
    std::string symbol = param(req, "symbol");
    return symbol.empty() ? missing("symbol") : data->dividends(symbol, now);
  });
  route("/research/filings", [data, param](const httplib::Request& req, std::int64_t now) {
    std::string symbol = param(req, "symbol");
    return symbol.empty() ? missing("symbol") : data->filings(symbol, now);
  });
  route("/macro/indicators",
        [](const httplib::Request&, std::int64_t) { return Answer::ok(macro_indicators()); });
  route("/macro/world", [param](const httplib::Request& req, std::int64_t) {
    auto out = macro_world(param(req, "indicator"));
    // macro_world returns no value only for an unknown indicator, which maps to 404.
    return out ? Answer::ok(*out)
               : Answer::fail(404, "Unbekannter Indikator: " + param(req, "indicator"));
  });
  route("/macro/country", [param](const httplib::Request& req, std::int64_t) {
    auto out = macro_country(param(req, "iso3"));
    // macro_country returns no value for an unknown code after uppercasing it, while the message
    // echoes the code as sent.
    return out ? Answer::ok(*out) : Answer::fail(404, "Unbekanntes Land: " + param(req, "iso3"));
  });
}

}  // namespace kestrel::market
