/*
 * Produces synthetic market answers from the instrument universe, the price source prices_ and
 * numbers drawn through key, uniform and normal from each instrument's seed, with a separate tag
 * number per figure. Public MarketData routes resolve a symbol with find_instrument and answer 404
 * or 400 on bad input; otherwise they return Answer::ok with JSON or Answer::text. company gathers
 * price, the 52-week range and the dividend record from payments, and for full share answers also
 * the accounts built by accounts_of. profile, fundamentals and screener read their figures from
 * company, so a change there shows up in all three.
 */
#include "generator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

#include "random.h"

namespace kestrel::market {

namespace {

// One German 404 text, shared by every route that looks up a symbol.
std::string unknown_symbol(const std::string& symbol) { return "Unbekanntes Symbol: " + symbol; }

// Walks UTF-8 bytes. A 0xC3 lead byte plus its continuation byte becomes one ASCII letter, and
// unrecognised continuation bytes become '?'. Every other byte goes through std::tolower on its
// own, so only this block of accented letters is folded.
std::string fold(const std::string& in) {
  // Lower case with the accents of Latin letters dropped, so that "nestle" finds "Nestlé".
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    unsigned char ch = static_cast<unsigned char>(in[i]);
    // The bounds check stops a lead byte at the very end from reading past the string; such a byte
    // takes the tolower branch instead.
    if (ch == 0xC3 && i + 1 < in.size()) {
      // Setting bit 0x20 maps the capital letters of this block onto the small ones, so one set of
      // ranges serves both cases.
      unsigned char n = static_cast<unsigned char>(in[++i]) | 0x20;
      char base = '?';
      if (n >= 0xA0 && n <= 0xA6)
        base = 'a';
      else if (n == 0xA7)
        base = 'c';
      else if (n >= 0xA8 && n <= 0xAB)
        base = 'e';
      else if (n >= 0xAC && n <= 0xAF)
        base = 'i';
      else if (n == 0xB1)
        base = 'n';
      else if (n >= 0xB2 && n <= 0xB6)
        base = 'o';
      else if (n >= 0xB9 && n <= 0xBC)
        base = 'u';
      out += base;
    } else {
      out += static_cast<char>(std::tolower(ch));
    }
  }
  return out;
}

// Splits on single spaces and strips trailing legal-form words while more than one word is left.
// 'Example Holding AG' becomes 'Example', but a name made of one such word stays as it is. A legal
// word in the middle of a name is kept.
std::string short_name(const std::string& name) {
  static const std::set<std::string> legal = {
      "SA",       "AG",     "Inc",         "Corp", "plc",
      "SE",       "NV",     "Ltd",         "Co",   "Holding",
      "Group",    "Gruppe", "Corporation", "&",    "International",
      "Holdings", "Company"};
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < name.size()) {
    std::size_t end = name.find(' ', start);
    if (end == std::string::npos) end = name.size();
    words.push_back(name.substr(start, end - start));
    start = end + 1;
  }
  while (words.size() > 1 && legal.count(words.back())) words.pop_back();
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// pattern must consume exactly one double; snprintf cuts off output longer than 63 characters.
std::string fmt(const char* pattern, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, pattern, v);
  return buf;
}

// std::to_chars without a format gives the shortest text that reads back to the same double, so
// 0.1 stays 0.1.
void append_number(std::string& out, double v) {
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, v);  // shortest form that reads back exactly
  out.append(buf, r.ptr);
}

void append_integer(std::string& out, std::int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// Builds the candle JSON as text rather than through Json, appending each bar as {t,o,h,l,c[,v]}
// in the order of c.bars. The reserve of 72 bytes per bar is only a size hint. The volume key
// appears only when volume is true, which history ties to a positive turnover.
std::string candles_text(const Candles& c, bool volume) {
  std::string out;
  out.reserve(c.bars.size() * 72 + 64);
  out += "{\"candles\":[";
  bool first = true;
  for (const Bar& b : c.bars) {
    if (!first) out += ',';
    first = false;
    out += "{\"t\":";
    append_integer(out, b.t);
    out += ",\"o\":";
    append_number(out, b.o);
    out += ",\"h\":";
    append_number(out, b.h);
    out += ",\"l\":";
    append_number(out, b.l);
    out += ",\"c\":";
    append_number(out, b.c);
    if (volume) {
      out += ",\"v\":";
      append_number(out, b.v);
    }
    out += '}';
  }
  out += "],\"interval\":\"" + c.interval + "\"}";
  return out;
}

// Gives null unless present holds and v is finite, so quotients such as price / eps with a zero
// divisor never reach the answer as inf or NaN.
Json nullable(double v, bool present) {
  return present && std::isfinite(v) ? Json(v) : Json(nullptr);
}

// Net margin per sector name; any other or empty sector, including non-shares, gets 0.1.
// accounts_of scales it into a net margin, and income_values turns it into a gross margin.
double sector_margin(const std::string& sector) {
  if (sector == "Technology") return 0.22;
  if (sector == "Healthcare") return 0.17;
  if (sector == "Financial Services") return 0.21;
  if (sector == "Consumer Defensive") return 0.1;
  if (sector == "Consumer Cyclical") return 0.08;
  if (sector == "Energy") return 0.09;
  if (sector == "Communication Services") return 0.15;
  if (sector == "Utilities") return 0.12;
  if (sector == "Real Estate") return 0.27;
  return 0.1;
}

// The yearly and quarterly accounts of a share, consistent with its earnings per share and
// its dividends: last fiscal year's net income is EPS × shares.
struct Period {
  std::string date;
  double revenue, net_income, equity, assets, dividends, buyback;
  // Per-period key that cashflow_values feeds to uniform for the financing term. accounts_of
  // derives it from the year or from the quarter's month index.
  std::uint64_t seed;
};

// Works backwards from revenue and net income. Pretax is net income grossed up for a 20 % tax,
// with no tax in loss years. Operating adds back 1 % interest, and SG&A fills the gap between
// gross profit minus R&D and operating income. Example, Technology with revenue 1000 and net
// income 220: gross margin 0.584, pretax 275, interest 10, operating 285, gross 584, R&D 120, SG&A
// 179. Each line is rounded separately, so sums can be off by one.
Json income_values(const Period& p, const Instrument& inst) {
  const double rev = p.revenue, ni = p.net_income;
  const bool research = inst.sector == "Technology" || inst.sector == "Healthcare";
  // The clamp keeps the gross margin between 25 % and 80 % whatever the sector margin is.
  const double gross_margin = std::clamp(sector_margin(inst.sector) * 2.2 + 0.1, 0.25, 0.8);
  const double interest = rev * 0.01;
  const double pretax = ni > 0 ? ni / 0.8 : ni;
  const double operating = pretax + interest;
  const double gross = rev * gross_margin;
  const double rnd = research ? rev * 0.12 : rev * 0.015;
  const double sga = gross - rnd - operating;
  Json v;
  v["totalRevenue"] = std::round(rev);
  v["costOfRevenue"] = std::round(rev - gross);
  v["grossProfit"] = std::round(gross);
  v["researchDevelopment"] = std::round(rnd);
  v["sellingGeneralAdministrative"] = std::round(sga);
  v["operatingIncome"] = std::round(operating);
  v["ebitda"] = std::round(operating + rev * 0.05);
  v["interestExpense"] = std::round(interest);
  v["incomeBeforeTax"] = std::round(pretax);
  v["incomeTaxExpense"] = std::round(pretax - ni);
  v["netIncome"] = std::round(ni);
  return v;
}

// Liabilities are assets minus equity, and every other line is a fixed share of assets or of
// liabilities. fundamentals uses the same 48 % debt and 9 % cash shares for enterprise value.
Json balance_values(const Period& p) {
  const double assets = p.assets, equity = p.equity, liab = assets - equity;
  Json v;
  v["totalAssets"] = std::round(assets);
  v["totalCurrentAssets"] = std::round(assets * 0.34);
  v["cash"] = std::round(assets * 0.09);
  v["netReceivables"] = std::round(assets * 0.1);
  v["inventory"] = std::round(assets * 0.06);
  v["totalLiab"] = std::round(liab);
  v["totalCurrentLiabilities"] = std::round(liab * 0.35);
  v["longTermDebt"] = std::round(liab * 0.38);
  v["shortLongTermDebtTotal"] = std::round(liab * 0.48);
  v["totalStockholderEquity"] = std::round(equity);
  v["retainedEarnings"] = std::round(equity * 0.7);
  return v;
}

// Operating cash flow is 1.2 × net income plus 5 % of revenue, capex is −5 % of revenue and
// investing is 1.3 × capex. Financing pays out dividends and buybacks and adds 1 % of revenue
// times (uniform(seed) − 0.5). changeInCash sums the unrounded flows.
Json cashflow_values(const Period& p) {
  const double operating = p.net_income * 1.2 + p.revenue * 0.05;
  const double capex = -p.revenue * 0.05;
  const double investing = capex * 1.3;
  const double financing = -p.dividends - p.buyback + p.revenue * 0.01 * (uniform(p.seed) - 0.5);
  Json v;
  v["totalCashFromOperatingActivities"] = std::round(operating);
  v["capitalExpenditures"] = std::round(capex);
  v["freeCashFlow"] = std::round(operating + capex);
  v["dividendsPaid"] = std::round(-p.dividends);
  v["salePurchaseOfStock"] = std::round(-p.buyback);
  v["totalCashflowsFromInvestingActivities"] = std::round(investing);
  v["totalCashFromFinancingActivities"] = std::round(financing);
  v["changeInCash"] = std::round(operating + investing + financing);
  return v;
}

// Both lists are in chronological order, four fiscal years and eight quarters, with the most
// recent period last.
struct Accounts {
  std::vector<Period> yearly, quarterly;
  double growth;  // revenue growth per year
};

// Fits the accounts to the instrument so that the last fiscal year's net income is exactly eps ×
// shares, and revenue follows from the margin. Equity comes from market value divided by a
// price-to-book draw, and assets from a leverage factor. The price passed in sets equity, so the
// accounts move with it.
Accounts accounts_of(const Instrument& inst, std::int64_t today, double price, double dps12) {
  Accounts a;
  const CivilDate now = civil_from_days(today);
  // Accounts for a fiscal year count as published from March on: on 2025-02-10 the last year is
  // 2023, and from 2025-03-01 it is 2024.
  const int last_fy = now.month >= 3 ? now.year - 1 : now.year - 2;
  // Loss makers get a fixed −5 % margin, so a negative net income still gives a positive revenue:
  // eps −1 and 1 000 000 shares give revenue 20 000 000.
  const double margin =
      inst.eps > 0 ? sector_margin(inst.sector) * (0.7 + 0.6 * uniform(key(inst.seed, 40))) : -0.05;
  const double ni_last = inst.eps * inst.shares;
  const double rev_last = ni_last / margin;
  a.growth = 0.01 + 0.12 * uniform(key(inst.seed, 41));
  // Financial Services get a lower price-to-book draw and a fixed leverage of 12; other sectors
  // get 2 + uniform.
  const double pb = inst.sector == "Financial Services" ? 1.2 + uniform(key(inst.seed, 42))
                                                        : 2 + 6 * uniform(key(inst.seed, 42));
  const double equity_last = price * inst.shares / pb;
  const double leverage =
      inst.sector == "Financial Services" ? 12 : 2 + uniform(key(inst.seed, 43));
  // k counts years back from last_fy, so the oldest year is pushed first. Revenue shrinks by the
  // growth rate for each year back, with noise.
  for (int k = 3; k >= 0; --k) {
    int year = last_fy - k;
    double f = std::pow(1 + a.growth, -k) * (1 + 0.03 * normal(key(inst.seed, year, 44)));
    Period p;
    p.date = date_text(days_from_civil(year, 12, 31));
    p.seed = key(inst.seed, year, 45);
    p.revenue = rev_last * f;
    // Only the last year is pinned to ni_last; earlier years use margin × revenue with noise.
    p.net_income =
        k == 0 ? ni_last : p.revenue * margin * (1 + 0.1 * normal(key(inst.seed, year, 46)));
    p.equity = equity_last * std::pow(1.05, -k);
    p.assets = std::max(p.equity * leverage, p.revenue * 1.2);
    p.dividends = dps12 * inst.shares * std::pow(1.05, -k);
    // Years whose draw is below 0.5 get a buyback of 20 % of net income.
    p.buyback = uniform(key(inst.seed, year, 47)) < 0.5 ? p.net_income * 0.2 : 0;
    a.yearly.push_back(p);
  }
  // Eight quarters up to the last one reported (45 days after its end).
  int qy = now.year, qm = ((now.month - 1) / 3) * 3;  // end month of the previous quarter
  // Months 1..3 give qm 0, which stands for December of the previous year; May gives March of this
  // year.
  if (qm == 0) {
    qm = 12;
    --qy;
  }
  // Only quarter-end months are passed in: March and December have 31 days, June and September 30.
  auto quarter_end = [](int y, int m) {
    int d = (m == 3 || m == 12) ? 31 : 30;
    return days_from_civil(y, m, d);
  };
  // A quarter counts as reported only 45 days after its end. On 2025-05-10 the March quarter,
  // reported from 15 May, is too recent, so the December 2024 quarter is the last one.
  if (quarter_end(qy, qm) + 45 > today) {
    qm -= 3;
    if (qm <= 0) {
      qm += 12;
      --qy;
    }
  }
  std::vector<Period> quarters;
  for (int k = 0; k < 8; ++k) {
    Period p;
    p.date = date_text(quarter_end(qy, qm));
    p.seed = key(inst.seed, qy * 12 + qm, 48);
    // The exponent places the quarter relative to December of last_fy: the September quarter of
    // last_fy gives −0.25, and the March quarter one year later gives 0.25.
    double f = std::pow(1 + a.growth, (qy - last_fy) + (qm - 12) / 12.0) *
               (1 + 0.04 * normal(key(inst.seed, qy * 12 + qm, 49)));
    p.revenue = rev_last / 4 * f;
    p.net_income = p.revenue * margin * (1 + 0.12 * normal(key(inst.seed, qy * 12 + qm, 50)));
    // Equity follows the same factor, noise included. The asset floor of 4.8 × quarterly revenue
    // equals 1.2 × the annualised revenue.
    p.equity = equity_last * f;
    p.assets = std::max(p.equity * leverage, p.revenue * 4.8);
    p.dividends = dps12 * inst.shares / 4;
    p.buyback = 0;
    quarters.push_back(p);
    qm -= 3;
    if (qm <= 0) {
      qm += 12;
      --qy;
    }
  }
  // Quarters were collected newest first; reversing them gives the chronological order the yearly
  // list also has.
  std::reverse(quarters.begin(), quarters.end());
  a.quarterly = quarters;
  return a;
}

// Turns periods into [{date, values}] using the given function. The income statement is built in
// company instead, because income_values also needs the instrument.
Json statement(const std::vector<Period>& periods, Json (*values)(const Period&)) {
  Json list = Json::array();
  for (const Period& p : periods) list.push_back({{"date", p.date}, {"values", values(p)}});
  return list;
}

// fundamentals picks names modulo 12, 10 and 6, so these counts must match the array lengths.
const char* kInstitutions[] = {"Vanguard Group Inc",
                               "BlackRock Inc",
                               "State Street Corp",
                               "UBS Asset Management",
                               "Norges Bank Investment Management",
                               "Capital Research Global Investors",
                               "Fidelity Management & Research",
                               "Geode Capital Management",
                               "T. Rowe Price Associates",
                               "Swisscanto Fondsleitung AG",
                               "Pictet Asset Management",
                               "Amundi Asset Management"};
const char* kFunds[] = {"Vanguard Total Stock Market Index Fund",
                        "iShares Core MSCI World ETF",
                        "Vanguard 500 Index Fund",
                        "SPDR S&P 500 ETF Trust",
                        "iShares Core SPI ETF",
                        "UBS (CH) Equity Fund - Swiss Blue Chips",
                        "Fidelity 500 Index Fund",
                        "Invesco QQQ Trust",
                        "Swisscanto Equity Fund Switzerland",
                        "Pictet - Global Megatrend Selection"};
const char* kInsiders[] = {"M. Keller (CEO)",           "S. Brunner (CFO)",
                           "A. Meier (Verwaltungsrat)", "L. Fischer (COO)",
                           "R. Weber (Verwaltungsrat)", "C. Schmid (CTO)"};

}  // namespace

// Folds and trims the query, then scores every instrument: 0 for an exact symbol or ticker, 1 for
// a symbol prefix, 2 for a name prefix, 3 when a later word of the name starts with the query, 4
// for any substring of name or symbol. Ties go by the order of Kind, then by universe order, which
// stable_sort keeps. At most 20 hits are returned. Example: 'abc' scores 0 for ABC.SW through its
// ticker.
Answer MarketData::search(const std::string& query) {
  std::string q = fold(query);
  while (!q.empty() && q.back() == ' ') q.pop_back();
  while (!q.empty() && q.front() == ' ') q.erase(q.begin());
  Json out = Json::array();
  // An empty or all-space query returns an empty list rather than the whole universe.
  if (q.empty()) return Answer::ok(out);
  struct Hit {
    int score;
    const Instrument* inst;
  };
  std::vector<Hit> hits;
  for (const Instrument& i : universe()) {
    std::string sym = fold(i.symbol);
    // Without a dot, rfind gives npos and substr keeps the whole symbol.
    std::string ticker = sym.substr(0, sym.rfind('.'));
    std::string name = fold(i.name);
    int score = -1;
    if (sym == q || ticker == q)
      score = 0;
    else if (sym.rfind(q, 0) == 0)
      score = 1;
    else if (name.rfind(q, 0) == 0)
      score = 2;
    else if (name.find(" " + q) != std::string::npos)
      score = 3;
    else if (name.find(q) != std::string::npos || sym.find(q) != std::string::npos)
      score = 4;
    if (score >= 0) hits.push_back({score, &i});
  }
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
    if (a.score != b.score) return a.score < b.score;
    return static_cast<int>(a.inst->kind) < static_cast<int>(b.inst->kind);
  });
  for (std::size_t k = 0; k < hits.size() && k < 20; ++k) {
    const Instrument& i = *hits[k].inst;
    out.push_back({{"symbol", i.symbol},
                   {"name", i.name},
                   {"type", i.type},
                   {"exchange", i.exchange},
                   {"currency", i.currency}});
  }
  return Answer::ok(out);
}

// Keeps the order of the request and skips unknown symbols, instruments without a quote, and
// repeats. Repeats are detected on the instrument's own symbol, so two spellings that
// find_instrument resolves to one instrument give one entry.
Answer MarketData::quotes(const std::vector<std::string>& symbols, std::int64_t now_ms) {
  Json out = Json::array();
  std::set<std::string> seen;
  for (const std::string& s : symbols) {
    const Instrument* inst = find_instrument(s);
    if (!inst || !seen.insert(inst->symbol).second) continue;
    auto q = prices_.quote(*inst, now_ms);
    if (!q) continue;
    // change is rounded through sig6 before changePct uses it. A zero previous close gives 0.0
    // instead of a division by zero.
    double change = sig6(q->price - q->prev_close);
    out.push_back({{"symbol", inst->symbol},
                   {"name", inst->name},
                   {"price", q->price},
                   {"change", change},
                   {"changePct", q->prev_close ? round_to(change / q->prev_close * 100, 4) : 0.0},
                   {"prevClose", q->prev_close},
                   {"currency", inst->currency},
                   {"time", q->time}});
  }
  return Answer::ok(out);
}

// Checks symbol, range and interval in that order, so each problem gets its own message. An empty
// interval is passed on to prices_.history unchanged. A range that passes known_range but still
// yields no candles is also reported as unknown.
Answer MarketData::history(const std::string& symbol, const std::string& range,
                           const std::string& interval, std::int64_t now_ms) {
  const Instrument* inst = find_instrument(symbol);
  if (!inst) return Answer::fail(404, unknown_symbol(symbol));
  if (!known_range(range)) return Answer::fail(400, "Unbekannter Zeitraum: " + range);
  if (!interval.empty() && interval_minutes(interval) < 0)
    return Answer::fail(400, "Unbekanntes Intervall: " + interval);
  auto c = prices_.history(*inst, range, interval, now_ms);
  if (!c) return Answer::fail(400, "Unbekannter Zeitraum: " + range);
  return Answer::text(candles_text(*c, inst->turnover > 0));
}

// Builds the dividend record from the price history. It covers the years from start_year + 1 (not
// before 2000) to the current year, each with payments_per_year payments spaced 12 /
// payments_per_year months apart. Payments fall on a seed-chosen day 5..24, moved forward over
// weekends. Each amount is the previous calendar year's mean close × dividend_yield /
// payments_per_year, rounded to four decimals: a mean of 100, yield 0.03 and 4 payments give 0.75.
// A payment after today ends that year's list.
std::vector<MarketData::Payment> MarketData::payments(const Instrument& inst, std::int64_t now_ms) {
  std::vector<Payment> out;
  if (inst.payments_per_year <= 0 || inst.dividend_yield <= 0) return out;
  const std::int64_t today = day_of(now_ms);
  const int first_year = std::max(inst.start_year + 1, 2000);
  const int last_year = civil_from_days(today).year;
  const bool gaps = key(inst.seed, 60) % 5 == 0;  // some companies suspended their dividend
  const int step = 12 / inst.payments_per_year;
  // With four payments step is 3 and the first month falls in 2..4.
  const int first_month =
      2 + static_cast<int>(key(inst.seed, 61) % static_cast<std::uint64_t>(step));
  const int day_in_month = 5 + static_cast<int>(key(inst.seed, 62) % 20);
  // Closes are fetched once, from the start of the year before first_year. The cursor only moves
  // forward as the years ascend, which needs the closes in time order.
  auto closes = prices_.daily(inst, now_ms, days_from_civil(first_year - 1, 1, 1));
  std::size_t cursor = 0;
  for (int y = first_year; y <= last_year; ++y) {
    if (gaps && (y == 2020 || y == 2021)) continue;
    // The year's dividend follows the previous year's average price, so the yield stays steady.
    double sum = 0;
    int n = 0;
    const std::int64_t from = days_from_civil(y - 1, 1, 1) * kDayMs,
                       to = days_from_civil(y, 1, 1) * kDayMs;
    while (cursor < closes.size() && closes[cursor].t < from) ++cursor;
    for (std::size_t k = cursor; k < closes.size() && closes[k].t < to; ++k) {
      sum += closes[k].c;
      ++n;
    }
    // Years with no closes in the year before, such as years before listing, pay nothing.
    if (n == 0) continue;
    const double per_payment = round_to(sum / n * inst.dividend_yield / inst.payments_per_year, 4);
    for (int k = 0; k < inst.payments_per_year; ++k) {
      std::int64_t d = days_from_civil(y, first_month + k * step, day_in_month);
      while (weekday(d) >= 5) ++d;
      if (d > today) break;
      out.push_back({d, per_payment});
    }
  }
  return out;
}

// Collects the figures that profile, fundamentals and screener share. Without a quote the price is
// 0, which makes price, market cap, P/E and dividend yield null. The 52-week range comes from the
// 1y daily history, and dps12 sums the payments of the last 365 days. With full false, or for
// anything but a share, the answer stops before the accounts.
Json MarketData::company(const Instrument& inst, std::int64_t now_ms, bool full) {
  const std::int64_t today = day_of(now_ms);
  auto q = prices_.quote(inst, now_ms);
  const double price = q ? q->price : 0;
  auto year = prices_.history(inst, "1y", "1d", now_ms);
  double low52 = 0, high52 = 0;
  if (year && !year->bars.empty()) {
    low52 = year->bars.front().l;
    high52 = year->bars.front().h;
    for (const Bar& b : year->bars) {
      low52 = std::min(low52, b.l);
      high52 = std::max(high52, b.h);
    }
  }
  auto pays = payments(inst, now_ms);
  double dps12 = 0;
  for (const Payment& p : pays)
    if (p.day > today - 365) dps12 += p.amount;
  const bool share = inst.kind == Kind::Share;
  const double market_cap = inst.shares > 0 && price > 0 ? std::round(inst.shares * price) : 0;
  // Crypto gets 1.8 + uniform, and other kinds scale with volatility. Currencies and indices show
  // no beta.
  const double beta = inst.kind == Kind::Crypto
                          ? 1.8 + uniform(key(inst.seed, 70))
                          : round_to(0.5 + inst.volatility * 3 * uniform(key(inst.seed, 70)), 2);
  Json c;
  c["symbol"] = inst.symbol;
  c["price"] = nullable(price, price > 0);
  c["marketCap"] = nullable(market_cap, market_cap > 0);
  // The quotient is computed even when eps is 0; the present condition keeps it out of the answer.
  c["pe"] = nullable(round_to(price / inst.eps, 2), share && inst.eps > 0 && price > 0);
  c["eps"] = nullable(round_to(inst.eps, 4), share);
  c["dividendYield"] =
      nullable(round_to(dps12 / price, 6), price > 0 && (share || inst.kind == Kind::Etf));
  // Always a number, unlike the nullable figures, because fundamentals reads it as a double.
  c["dividendsPerShare12m"] = round_to(dps12, 4);
  c["beta"] = nullable(round_to(beta, 2), inst.kind != Kind::Currency && inst.kind != Kind::Index);
  c["low52"] = nullable(low52, low52 > 0);
  c["high52"] = nullable(high52, high52 > 0);
  if (!share || !full) return c;
  // Falls back to anchor_price, so equity in the accounts stays positive when there is no quote.
  Accounts acc = accounts_of(inst, today, price > 0 ? price : inst.anchor_price, dps12);
  c["growth"] = acc.growth;
  Json y = Json::array();
  for (const Period& p : acc.yearly)
    y.push_back({{"year", std::stoi(p.date.substr(0, 4))},
                 {"revenue", std::round(p.revenue)},
                 {"netIncome", std::round(p.net_income)}});
  c["financials"] = y;
  Json inc_y = Json::array(), inc_q = Json::array();
  for (const Period& p : acc.yearly)
    inc_y.push_back({{"date", p.date}, {"values", income_values(p, inst)}});
  for (const Period& p : acc.quarterly)
    inc_q.push_back({{"date", p.date}, {"values", income_values(p, inst)}});
  c["statements"] = {{"income", {{"yearly", inc_y}, {"quarterly", inc_q}}},
                     {"balance",
                      {{"yearly", statement(acc.yearly, balance_values)},
                       {"quarterly", statement(acc.quarterly, balance_values)}}},
                     {"cashflow",
                      {{"yearly", statement(acc.yearly, cashflow_values)},
                       {"quarterly", statement(acc.quarterly, cashflow_values)}}}};
  // yearly holds four years, so index 2 is the year before the last. fundamentals reads these
  // values for its growth and return ratios.
  c["accounts_last"] = {
      {"revenue", acc.yearly.back().revenue}, {"netIncome", acc.yearly.back().net_income},
      {"prevRevenue", acc.yearly[2].revenue}, {"prevNetIncome", acc.yearly[2].net_income},
      {"equity", acc.yearly.back().equity},   {"assets", acc.yearly.back().assets}};
  return c;
}

// Combines instrument data, a German description by kind and seven figures from company; empty
// text fields become null. Shares also get analyst ratings: 5..40 analysts split by mood, with
// hold taking what is left. Example: 20 analysts at mood 0.5 give 4 strong buy, 5 buy, 1 sell, 1
// strong sell and 9 hold, since std::round rounds halves away from zero.
Answer MarketData::profile(const std::string& symbol, std::int64_t now_ms) {
  const Instrument* inst = find_instrument(symbol);
  if (!inst) return Answer::fail(404, unknown_symbol(symbol));
  Json c = company(*inst, now_ms, true);
  Json p;
  p["symbol"] = inst->symbol;
  p["name"] = inst->name;
  p["type"] = inst->type;
  p["exchange"] = inst->exchange;
  p["currency"] = inst->currency;
  p["sector"] = inst->sector.empty() ? Json(nullptr) : Json(inst->sector);
  p["industry"] = inst->industry.empty() ? Json(nullptr) : Json(inst->industry);
  p["country"] = inst->country.empty() ? Json(nullptr) : Json(inst->country);
  p["website"] = inst->website.empty() ? Json(nullptr) : Json(inst->website);
  std::string desc;
  switch (inst->kind) {
    case Kind::Share:
      desc = inst->name + " gehört zum Sektor " + inst->sector + " (" + inst->industry +
             ") und ist an der Börse " + exchange_name(inst->exchange) +
             " kotiert. Gehandelt wird in " + inst->currency + ".";
      break;
    case Kind::Etf:
      desc = inst->name + " ist ein börsengehandelter Indexfonds in " + inst->currency +
             ", kotiert an der Börse " + exchange_name(inst->exchange) + ".";
      break;
    case Kind::Crypto:
      desc = inst->name +
             " ist eine Kryptowährung, die rund um die Uhr gegen US-Dollar gehandelt wird.";
      break;
    case Kind::Currency:
      desc = "Wechselkurs: Preis eines " + inst->base_ccy + " in " + inst->quote_ccy + ".";
      break;
    case Kind::Index:
      desc = inst->name + ": Kursindex in " + inst->currency + ".";
      break;
    default:
      desc = inst->name + ": Preis in " + inst->currency +
             " am Terminmarkt beziehungsweise Kassamarkt.";
  }
  // Every description ends with the notice that the data are synthetic.
  p["description"] = desc + " Demodaten: Kurse und Kennzahlen sind synthetisch.";
  for (const char* k : {"marketCap", "pe", "eps", "dividendYield", "beta", "low52", "high52"})
    p[k] = c[k];
  if (inst->kind == Kind::Share) {
    const std::uint64_t s = inst->seed;
    int analysts = 5 + static_cast<int>(key(s, 80) % 36);
    double mood = uniform(key(s, 81));  // 0 bearish … 1 bullish
    int strong_buy = static_cast<int>(std::round(analysts * 0.35 * mood));
    int buy = static_cast<int>(std::round(analysts * 0.35 * (0.4 + mood * 0.6)));
    int sell = static_cast<int>(std::round(analysts * 0.12 * (1 - mood)));
    int strong_sell = static_cast<int>(std::round(analysts * 0.05 * (1 - mood)));
    int hold = std::max(0, analysts - strong_buy - buy - sell - strong_sell);
    // The target price runs from 0.92 × price at mood 0 to 1.22 × price at mood 1. Without a
    // quote, anchor_price is used as the price.
    double price = c["price"].is_number() ? c["price"].get<double>() : inst->anchor_price;
    p["ratings"] = {{"targetPrice", sig6(price * (0.92 + 0.3 * mood))},
                    {"strongBuy", strong_buy},
                    {"buy", buy},
                    {"hold", hold},
                    {"sell", sell},
                    {"strongSell", strong_sell}};
    p["financials"] = c["financials"];
  } else {
    p["ratings"] = nullptr;
    p["financials"] = Json::array();
  }
  return Answer::ok(p);
}

// Non-shares get only a valuation block with market figures and moving averages. Shares add ratios
// from company's accounts, the statements, dividends, ESG scores, estimates, earnings history,
// holders, insider trades and short interest.
Answer MarketData::fundamentals(const std::string& symbol, std::int64_t now_ms) {
  const Instrument* inst = find_instrument(symbol);
  if (!inst) return Answer::fail(404, unknown_symbol(symbol));
  Json c = company(*inst, now_ms, true);
  Json f;
  f["symbol"] = inst->symbol;
  f["type"] = inst->type;
  const double price = c["price"].is_number() ? c["price"].get<double>() : 0;
  // Moving averages from the same daily closes that the charts show.
  auto closes = prices_.daily(*inst, now_ms, day_of(now_ms) - 320);
  // Gives null when fewer than n closes exist; otherwise the mean of the last n closes.
  auto average = [&](std::size_t n) -> Json {
    if (closes.size() < n) return nullptr;
    double s = 0;
    for (std::size_t k = closes.size() - n; k < closes.size(); ++k) s += closes[k].c;
    return sig6(s / static_cast<double>(n));
  };
  Json val;
  val["marketCap"] = c["marketCap"];
  val["pe"] = c["pe"];
  val["dividendYield"] = c["dividendYield"];
  val["beta"] = c["beta"];
  val["low52"] = c["low52"];
  val["high52"] = c["high52"];
  val["ma50"] = average(50);
  val["ma200"] = average(200);
  if (inst->kind != Kind::Share) {
    f["valuation"] = val;
    return Answer::ok(f);
  }
  const std::uint64_t s = inst->seed;
  const Json& last = c["accounts_last"];
  // These keys exist for every share, because company was called with full true.
  const double revenue = last["revenue"], ni = last["netIncome"], equity = last["equity"],
               assets = last["assets"];
  const double mcap = c["marketCap"].is_number() ? c["marketCap"].get<double>() : 0;
  const double growth = c["growth"];
  // Uses the same 48 % debt and 9 % cash shares as balance_values, so EV matches the balance sheet
  // shown.
  const double debt = (assets - equity) * 0.48, cash = assets * 0.09;
  const double ev = mcap + debt - cash;
  const Json income = c["statements"]["income"]["yearly"].back()["values"];
  const double ebitda = income["ebitda"];
  const double dps12 = c["dividendsPerShare12m"];
  val["enterpriseValue"] = std::round(ev);
  val["sharesOutstanding"] = inst->shares;
  // Example: price 100, eps 5 and growth 0.05 give a forward P/E of 100 / 5.25 = 19.05 and a PEG
  // of 20 / 5 = 4.
  val["forwardPe"] = inst->eps > 0 && price > 0
                         ? Json(round_to(price / (inst->eps * (1 + growth)), 2))
                         : Json(nullptr);
  val["peg"] = inst->eps > 0 && price > 0 ? Json(round_to(price / inst->eps / (growth * 100), 2))
                                          : Json(nullptr);
  val["bookValuePerShare"] = round_to(equity / inst->shares, 4);
  val["pb"] = price > 0 ? Json(round_to(price / (equity / inst->shares), 2)) : Json(nullptr);
  val["ps"] = revenue > 0 ? Json(round_to(mcap / revenue, 2)) : Json(nullptr);
  val["evEbitda"] = ebitda > 0 ? Json(round_to(ev / ebitda, 2)) : Json(nullptr);
  val["payoutRatio"] = inst->eps > 0 ? Json(round_to(dps12 / inst->eps, 4)) : Json(nullptr);
  f["valuation"] = val;
  // Margins use the rounded income figures of the last year, and growth compares with yearly[2],
  // the year before.
  f["profitability"] = {
      {"grossMargin", round_to(income["grossProfit"].get<double>() / revenue, 4)},
      {"operatingMargin", round_to(income["operatingIncome"].get<double>() / revenue, 4)},
      {"profitMargin", round_to(ni / revenue, 4)},
      {"roe", round_to(ni / equity, 4)},
      {"roa", round_to(ni / assets, 4)},
      {"revenueGrowthYoy", round_to(revenue / last["prevRevenue"].get<double>() - 1, 4)},
      {"epsGrowthYoy", round_to(ni / last["prevNetIncome"].get<double>() - 1, 4)}};
  f["statements"] = c["statements"];
  // Dividends: the forward rate repeats the last year's payments.
  auto pays = payments(*inst, now_ms);
  Json div = {{"forwardRate", nullptr},
              {"forwardYield", nullptr},
              {"payoutRatio", val["payoutRatio"]},
              {"exDate", nullptr}};
  // Only a payment within the last 400 days counts as a running dividend. The forward rate repeats
  // it payments_per_year times.
  if (!pays.empty() && pays.back().day > day_of(now_ms) - 400) {
    double forward = pays.back().amount * inst->payments_per_year;
    div["forwardRate"] = round_to(forward, 4);
    div["forwardYield"] = price > 0 ? Json(round_to(forward / price, 6)) : Json(nullptr);
    // Adds steps of 365 / payments_per_year days until the date lies after today; the division is
    // integer, so four payments give 91-day steps.
    std::int64_t next = pays.back().day + 365 / inst->payments_per_year;
    while (next <= day_of(now_ms)) next += 365 / inst->payments_per_year;
    div["exDate"] = date_text(next);
  }
  f["dividends"] = div;
  double env = round_to(2 + 10 * uniform(key(s, 90)), 1),
         soc = round_to(3 + 10 * uniform(key(s, 91)), 1),
         gov = round_to(2 + 6 * uniform(key(s, 92)), 1);
  f["esg"] = {{"total", round_to(env + soc + gov, 1)}, {"env", env}, {"social", soc}, {"gov", gov}};
  // Rating 1..5.
  f["morningstar"] = {{"rating", 1 + static_cast<int>(key(s, 93) % 5)}};
  // Estimates and the record of reported against expected earnings.
  const double eps = inst->eps;
  const double quarter_rev = revenue / 4;
  struct Est {
    const char* period;
    const char* label;
    double eps_f;
    double rev_f;
  };
  // Quarter rows take a quarter of annual EPS, grown by a quarter or half of the yearly growth;
  // year rows grow by one or two years of growth. revenueAvg is the last year's revenue times
  // rev_f, so for the current quarter it is 0.25 × (1 + growth / 4) of that revenue.
  const Est ests[] = {
      {"0q", "Laufendes Quartal", 0.25 * (1 + growth / 4), 0.25 * (1 + growth / 4)},
      {"+1q", "Nächstes Quartal", 0.25 * (1 + growth / 2), 0.25 * (1 + growth / 2)},
      {"0y", "Laufendes Jahr", 1 + growth, 1 + growth},
      {"+1y", "Nächstes Jahr", (1 + growth) * (1 + growth), (1 + growth) * (1 + growth)}};
  Json estimates = Json::array();
  int k = 0;
  for (const Est& e : ests) {
    double avg = eps * e.eps_f;
    // Using |avg| keeps the spread's size independent of the sign of EPS.
    double spread = std::fabs(avg) * (0.05 + 0.1 * uniform(key(s, 94, k)));
    estimates.push_back({{"period", e.period},
                         {"label", e.label},
                         {"epsAvg", round_to(avg, 4)},
                         {"epsLow", round_to(avg - spread, 4)},
                         {"epsHigh", round_to(avg + spread, 4)},
                         {"revenueAvg", std::round(quarter_rev * 4 * e.rev_f)},
                         {"growth", round_to(growth, 4)},
                         {"analysts", 3 + static_cast<int>(key(s, 95, k) % 25)}});
    ++k;
  }
  // One row per quarterly income statement. Actual EPS is net income / shares, and the estimate is
  // derived so that actual = estimate × (1 + surprise / 100): actual 1.10 with surprise 10 gives
  // estimate 1.0. The surprise is keyed by a hash of the quarter date.
  Json history = Json::array();
  for (const auto& q : c["statements"]["income"]["quarterly"]) {
    double actual = q["values"]["netIncome"].get<double>() / inst->shares;
    double surprise =
        8 * normal(key(s, 96, std::hash<std::string>{}(q["date"].get<std::string>()) % 100000));
    double expected = actual / (1 + surprise / 100);
    history.push_back({{"date", q["date"]},
                       {"epsActual", round_to(actual, 4)},
                       {"epsEstimate", round_to(expected, 4)},
                       {"surprisePct", round_to(surprise, 2)}});
  }
  f["earnings"] = {{"estimates", estimates}, {"history", history}};
  // Holders, insiders and short interest.
  Json inst_holders = Json::array(), funds = Json::array();
  double pct = 4 + 5 * uniform(key(s, 97));
  for (int i = 0; i < 10; ++i) {
    inst_holders.push_back({{"name", kInstitutions[(key(s, 98) + i) % 12]},
                            {"pct", round_to(pct, 2)},
                            {"change", round_to(4 * normal(key(s, 99, i)), 2)}});
    pct *= 0.72;
  }
  pct = 2 + 2 * uniform(key(s, 100));
  for (int i = 0; i < 10; ++i) {
    funds.push_back({{"name", kFunds[(key(s, 101) + i) % 10]},
                     {"pct", round_to(pct, 2)},
                     {"change", round_to(3 * normal(key(s, 102, i)), 2)}});
    pct *= 0.75;
  }
  f["holders"] = {{"institutions", inst_holders}, {"funds", funds}};
  // Makes up to eight trades on closes picked from the last year, at that close's price, and none
  // when there are no bars. The same bar can be picked twice.
  Json insiders = Json::array();
  auto year_bars = prices_.daily(*inst, now_ms, day_of(now_ms) - 365);
  for (int i = 0; i < 8 && !year_bars.empty(); ++i) {
    const Bar& b = year_bars[static_cast<std::size_t>(key(s, 103, i) % year_bars.size())];
    bool buy = uniform(key(s, 104, i)) < 0.4;
    insiders.push_back({{"date", date_text(day_of(b.t))},
                        {"name", kInsiders[key(s, 105, i) % 6]},
                        {"type", buy ? "Kauf" : "Verkauf"},
                        {"shares", 500 + static_cast<int>(key(s, 106, i) % 40000)},
                        {"price", b.c}});
  }
  // Compares the date strings; yyyy-MM-dd text sorts like the dates, so the newest trade comes
  // first.
  std::sort(insiders.begin(), insiders.end(),
            [](const Json& a, const Json& b) { return a["date"] > b["date"]; });
  f["insiders"] = insiders;
  // percentInsiders is the part of the shares outside this float.
  const double float_shares = std::round(inst->shares * (0.85 + 0.14 * uniform(key(s, 107))));
  const double short_pct = 0.005 + 0.12 * std::pow(uniform(key(s, 108)), 2);
  const double short_shares = std::round(float_shares * short_pct);
  // shortRatio divides the short shares by a day's volume (shares × turnover), with a divisor of
  // at least 1, so zero turnover does not divide by zero.
  f["shares"] = {
      {"sharesShort", short_shares},
      {"sharesShortPriorMonth", std::round(short_shares * (0.85 + 0.3 * uniform(key(s, 109))))},
      {"shortPercentFloat", round_to(short_pct, 4)},
      {"shortRatio", round_to(short_shares / std::max(1.0, inst->shares * inst->turnover), 2)},
      {"sharesFloat", float_shares},
      {"percentInsiders", round_to(1 - float_shares / inst->shares, 4)},
      {"percentInstitutions", round_to(0.4 + 0.45 * uniform(key(s, 110)), 4)}};
  return Answer::ok(f);
}

// Lists every payment from payments in year order, as date text and amount.
Answer MarketData::dividends(const std::string& symbol, std::int64_t now_ms) {
  const Instrument* inst = find_instrument(symbol);
  if (!inst) return Answer::fail(404, unknown_symbol(symbol));
  Json out = Json::array();
  for (const Payment& p : payments(*inst, now_ms))
    out.push_back({{"date", date_text(p.day)}, {"amount", p.amount}});
  return Answer::ok(out);
}

// Works on the requested instruments, or a fixed list when none are given, dropping unknown and
// repeated ones. It makes 2 to 4 items per instrument and day over the last 31 days, each timed
// between 06:00 and 19:59 UTC. Items later than now_ms are skipped, so today's list grows through
// the day. The newest limit items are returned, with limit clamped to 1..200.
Answer MarketData::news(const std::vector<std::string>& symbols_in, int limit,
                        std::int64_t now_ms) {
  std::vector<const Instrument*> list;
  std::set<std::string> seen;
  std::vector<std::string> symbols = symbols_in;
  if (symbols.empty())
    symbols = {"NESN.SW", "NOVN.SW", "ROG.SW", "UBSG.SW", "AAPL.US", "MSFT.US", "NVDA.US"};
  for (const std::string& s : symbols) {
    const Instrument* i = find_instrument(s);
    if (i && seen.insert(i->symbol).second) list.push_back(i);
  }
  limit = std::clamp(limit, 1, 200);
  const std::int64_t today = day_of(now_ms);
  struct Item {
    std::int64_t t;
    Json j;
  };
  std::vector<Item> items;
  static const char* kSources[] = {"Kestrel Demo-Ticker", "Marktbericht (Demo)",
                                   "Finanzdienst (Demo)"};
  for (const Instrument* i : list) {
    const std::string name = short_name(i->name);
    // Bars start two days before the window, so the first day can still have a previous bar.
    auto bars = prices_.daily(*i, now_ms, today - 32);
    for (std::int64_t d = today - 30; d <= today; ++d) {
      const int count = 2 + static_cast<int>(key(i->seed, d, 120) % 3);
      // The day's move, when the instrument traded that day.
      const Bar* bar = nullptr;
      const Bar* prev = nullptr;
      // Scans all bars for each day. prev is the bar before the match, that is, the previous
      // trading day.
      for (std::size_t k = 0; k < bars.size(); ++k)
        if (day_of(bars[k].t) == d) {
          bar = &bars[k];
          prev = k > 0 ? &bars[k - 1] : nullptr;
        }
      for (int n = 0; n < count; ++n) {
        const std::uint64_t kk = key(i->seed, d, 121 + n);
        const std::int64_t t =
            d * kDayMs + (6 * 60 + static_cast<std::int64_t>(kk % (14 * 60))) * kMinuteMs;
        if (t > now_ms) continue;
        std::string title, summary;
        // The first item of a traded day reports the close-to-close move: closes of 100 then 102.5
        // give '+2.5 %'.
        if (n == 0 && bar && prev) {
          double pct = (bar->c / prev->c - 1) * 100;
          title = name + (pct >= 0 ? " legt zu: +" : " gibt nach: −") +
                  fmt("%.1f", std::fabs(pct)) + " %";
          summary = name + " schliesst bei " + fmt("%.2f", bar->c) + " " + i->currency + ".";
        } else {
          static const char* kTemplates[][2] = {
              {"{0}: Analysten heben das Kursziel an",
               "Mehrere Häuser sehen bei {0} weiteres Potenzial."},
              {"{0} bestätigt die Jahresziele",
               "Das Management von {0} hält an der Prognose fest."},
              {"{0} im Fokus der Anleger",
               "Das Handelsvolumen in {0} liegt über dem Durchschnitt."},
              {"{0}: Neue Strategie vorgestellt",
               "{0} will in den nächsten Jahren stärker wachsen."},
              {"Händler: Gewinnmitnahmen bei {0}",
               "Nach der jüngsten Entwicklung sichern Anleger Gewinne."},
              {"{0}: Einschätzung der Analysten gemischt",
               "Die Meinungen zu {0} gehen auseinander."},
              {"{0} an Investorenkonferenz", "{0} präsentiert sich institutionellen Anlegern."},
              {"Charttechnik: {0} testet wichtige Marke",
               "Technische Analysten beobachten {0} genau."}};
          const auto& tpl = kTemplates[kk % 8];
          // Replaces every {0} with the short name, resuming after the inserted text, so a name
          // that itself contains '{0}' does not loop.
          auto fill = [&](std::string s) {
            auto at = s.find("{0}");
            while (at != std::string::npos) {
              s.replace(at, 3, name);
              at = s.find("{0}", at + name.size());
            }
            return s;
          };
          title = fill(tpl[0]);
          summary = fill(tpl[1]);
        }
        std::string slug = fold(i->symbol);
        for (char& ch : slug)
          if (ch == '.') ch = '-';
        char id[32];
        // Date plus item number is unique per instrument and day, which makes each link unique.
        std::snprintf(id, sizeof id, "%s-%d", date_text(d).c_str(), n);
        Json j = {{"title", title},
                  {"summary", summary},
                  {"link", "https://news.example.com/kestrel-demo/" + slug + "/" + id},
                  {"date", instant_text(t)},
                  {"source", kSources[kk % 3]},
                  {"symbols", Json::array({i->symbol})}};
        items.push_back({t, std::move(j)});
      }
    }
  }
  // Newest first; stable_sort keeps instrument and creation order for items with equal times.
  std::stable_sort(items.begin(), items.end(),
                   [](const Item& a, const Item& b) { return a.t > b.t; });
  Json out = Json::array();
  for (std::size_t k = 0; k < items.size() && static_cast<int>(k) < limit; ++k)
    out.push_back(items[k].j);
  return Answer::ok(out);
}

// Only crypto instruments get a book; other kinds get available false and empty sides. The book is
// built around the quote as mid: 25 levels per side, with the top level 1 + 3 × uniform ticks of
// 0.005 % of mid away and each further level 1 + 4 × uniform ticks further out. Volumes are in
// lots worth 50000 at mid and grow with depth.
Answer MarketData::orderbook(const std::string& symbol, std::int64_t now_ms) {
  const Instrument* inst = find_instrument(symbol);
  if (!inst) return Answer::fail(404, unknown_symbol(symbol));
  Json out;
  // The pair is the symbol up to its first '-', followed by /USD.
  const std::string pair =
      inst->kind == Kind::Crypto ? inst->symbol.substr(0, inst->symbol.find('-')) + "/USD" : "";
  if (inst->kind != Kind::Crypto) {
    out = {
        {"available", false},    {"reason", "Ein Orderbuch gibt es hier nur für Kryptowährungen."},
        {"bids", Json::array()}, {"asks", Json::array()},
        {"spread", nullptr},     {"source", nullptr},
        {"pair", nullptr}};
    return Answer::ok(out);
  }
  auto q = prices_.quote(*inst, now_ms);
  if (!q) return Answer::fail(404, unknown_symbol(symbol));
  const double mid = q->price;
  const std::int64_t slot = now_ms / 2000;  // the book changes every two seconds
  // All draws come from one Stream seeded by instrument and slot and are taken in a fixed order:
  // half spread, then per level bid volume, ask volume, bid step and ask step. Adding or moving a
  // draw changes every later value.
  Stream s(key(inst->seed, slot, 130));
  const double tick = mid * 0.00005;
  const double half_spread = tick * (1 + 3 * s.uniform());
  Json bids = Json::array(), asks = Json::array();
  double bid = mid - half_spread, ask = mid + half_spread;
  // A mid of 25000 gives a lot of 2 units.
  const double lot = 50000.0 / mid;  // typical order of some ten thousand dollars
  for (int level = 0; level < 25; ++level) {
    bids.push_back({{"price", sig6(bid)},
                    {"volume", round_to(lot * (0.1 + 2 * s.uniform() * (1 + level * 0.15)), 4)}});
    asks.push_back({{"price", sig6(ask)},
                    {"volume", round_to(lot * (0.1 + 2 * s.uniform() * (1 + level * 0.15)), 4)}});
    bid -= tick * (1 + 4 * s.uniform());
    ask += tick * (1 + 4 * s.uniform());
  }
  // spread is taken from the rounded top prices, so it matches the prices shown.
  out = {{"available", true},
         {"reason", nullptr},
         {"bids", bids},
         {"asks", asks},
         {"spread", sig6(asks[0]["price"].get<double>() - bids[0]["price"].get<double>())},
         {"source", "Kestrel Demo-Börse"},
         {"pair", pair}};
  return Answer::ok(out);
}

namespace {
// Both texts must parse, the end may not come before the start, and the span may be at most 366
// days, which allows a leap year. The error messages are German.
bool read_window(const std::string& from, const std::string& to, std::int64_t& a, std::int64_t& b,
                 std::string& error) {
  if (!parse_date(from, a) || !parse_date(to, b)) {
    error = "Ungültiges Datum: bitte als JJJJ-MM-TT angeben.";
    return false;
  }
  if (b < a) {
    error = "Das Enddatum liegt vor dem Anfangsdatum.";
    return false;
  }
  if (b - a > 366) {
    error = "Der Zeitraum darf höchstens ein Jahr umfassen.";
    return false;
  }
  return true;
}
}  // namespace

// Lists the report dates of shares whose day falls in [a, b]. US listings report every quarter,
// other listings only for June and December. A report lands 18..45 days after the quarter end, 20
// more for December, and is pushed past weekends. Estimates are eps × 0.25 or 0.5 with noise, and
// actual EPS and surprise appear only for days before today. Rows sort by day, then symbol.
Answer MarketData::earnings_calendar(const std::string& from, const std::string& to,
                                     std::int64_t now_ms) {
  std::int64_t a = 0, b = 0;
  std::string error;
  if (!read_window(from, to, a, b, error)) return Answer::fail(400, error);
  const std::int64_t today = day_of(now_ms);
  struct Row {
    std::int64_t day;
    std::string symbol;
    Json j;
  };
  std::vector<Row> rows;
  for (const Instrument& i : universe()) {
    if (i.kind != Kind::Share) continue;
    const bool half_yearly = i.exchange != "US";
    const int offset = 18 + static_cast<int>(key(i.seed, 140) % 28);
    // The year loop starts from the year of a − 60, so quarters of the previous year whose reports
    // fall in the window are generated too.
    const CivilDate ca = civil_from_days(a - 60), cb = civil_from_days(b);
    for (int y = ca.year; y <= cb.year; ++y) {
      for (int m : {3, 6, 9, 12}) {
        if (half_yearly && (m == 3 || m == 9)) continue;
        std::int64_t d =
            days_from_civil(y, m, m == 6 || m == 9 ? 30 : 31) + offset + (m == 12 ? 20 : 0);
        while (weekday(d) >= 5) ++d;
        if (d < a || d > b) continue;
        // k also decides whether the report comes before the open or after the close.
        const std::uint64_t k = key(i.seed, d, 141);
        const double per = half_yearly ? 0.5 : 0.25;
        const double estimate = round_to(i.eps * per * (1 + 0.05 * normal(k)), 4);
        const double surprise = round_to(7 * normal(key(k, 1)), 2);
        Json j = {{"symbol", i.symbol},
                  {"name", i.name},
                  {"date", date_text(d)},
                  {"time", k % 2 ? "vor Börseneröffnung" : "nach Börsenschluss"},
                  {"epsEstimate", estimate},
                  {"epsActual",
                   d < today ? Json(round_to(estimate * (1 + surprise / 100), 4)) : Json(nullptr)},
                  {"surprisePct", d < today ? Json(surprise) : Json(nullptr)}};
        rows.push_back({d, i.symbol, std::move(j)});
      }
    }
  }
  std::sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) {
    return x.day != y.day ? x.day < y.day : x.symbol < y.symbol;
  });
  Json out = Json::array();
  for (Row& r : rows) out.push_back(std::move(r.j));
  return Answer::ok(out);
}

// Places each event of the table in every month of the window that its months string names and
// finds its day by rule. It gives previous and estimate values, and actual values once the release
// time has passed. Rows sort by release time; stable_sort keeps table order for equal times.
Answer MarketData::economic_calendar(const std::string& from, const std::string& to,
                                     std::int64_t now_ms) {
  std::int64_t a = 0, b = 0;
  std::string error;
  if (!read_window(from, to, a, b, error)) return Answer::fail(400, error);
  struct Event {
    const char* country;
    const char* event;
    int importance;
    int minute_utc;  // release time
    int rule;        // 0: day-of-month; 1: n-th weekday; 2: last business day; 3: quarterly meeting
    int day;         // day of month, or n for the n-th weekday
    int weekday;     // for rule 1 and 3
    double level;    // typical value
    double spread;
    const char* months;  // for meetings: the months with a decision, as letters a..l
  };
  // In months, 'a' is January and 'l' December. weekday uses 0 for Monday, as weekday() does, so
  // rule 1 with day 1 and weekday 4 means the first Friday of the month.
  static const Event kEvents[] = {
      {"CH", "Konsumentenpreise (Jahr, %)", 3, 450, 0, 3, 0, 1.0, 0.3, "abcdefghijkl"},
      {"CH", "SNB-Zinsentscheid (%)", 3, 510, 3, 3, 3, 1.0, 0.25, "cfil"},
      {"CH", "Arbeitslosenquote (%)", 2, 405, 0, 6, 0, 2.4, 0.1, "abcdefghijkl"},
      {"CH", "KOF-Konjunkturbarometer", 2, 540, 2, 0, 0, 101, 3, "abcdefghijkl"},
      {"CH", "Einkaufsmanagerindex Industrie", 2, 510, 1, 1, 0, 49, 2, "abcdefghijkl"},
      {"US", "Arbeitsmarktbericht (Stellen, Tsd.)", 3, 810, 1, 1, 4, 180, 60, "abcdefghijkl"},
      {"US", "Konsumentenpreise (Jahr, %)", 3, 810, 0, 12, 0, 2.9, 0.3, "abcdefghijkl"},
      {"US", "Fed-Zinsentscheid (%)", 3, 1140, 3, 3, 2, 4.4, 0.25, "acdfgikl"},
      {"US", "Einzelhandelsumsätze (Monat, %)", 2, 810, 0, 15, 0, 0.3, 0.5, "abcdefghijkl"},
      {"US", "BIP (Quartal, annualisiert, %)", 3, 810, 0, 28, 0, 2.3, 0.8, "adgj"},
      {"EU", "EZB-Zinsentscheid (%)", 3, 735, 3, 2, 3, 2.5, 0.25, "acdfgjkl"},
      {"EU", "Inflation Eurozone (Schätzung, %)", 3, 600, 1, 1, 1, 2.2, 0.3, "abcdefghijkl"},
      {"DE", "Ifo-Geschäftsklima", 2, 540, 0, 24, 0, 86, 2, "abcdefghijkl"},
      {"DE", "ZEW-Konjunkturerwartungen", 2, 600, 0, 17, 0, 10, 8, "abcdefghijkl"},
      {"CN", "Einkaufsmanagerindex (NBS)", 2, 90, 2, 0, 0, 49.8, 0.7, "abcdefghijkl"},
      {"JP", "BoJ-Zinsentscheid (%)", 2, 180, 3, 3, 4, 0.5, 0.1, "acdfgikl"},
      {"GB", "BoE-Zinsentscheid (%)", 3, 720, 3, 2, 3, 4.25, 0.25, "bcefhikl"},
      {"FR", "Konsumentenpreise (Jahr, %)", 1, 465, 0, 14, 0, 1.6, 0.3, "abcdefghijkl"},
  };
  const std::int64_t now_day = day_of(now_ms);
  (void)now_day;
  struct Row {
    std::int64_t t;
    Json j;
  };
  std::vector<Row> rows;
  // A sine over the month index, with a phase from the event's hash, plus monthly noise. It takes
  // only event, year and month as inputs, so previous recomputes the prior month the same way.
  auto value_for = [](const Event& e, int y, int m) {
    std::uint64_t seed = hash_text(std::string(e.country) + e.event);
    // A slowly moving level with a monthly wobble.
    double slow = std::sin((y * 12 + m) / 9.0 + uniform(seed) * 6.28) * e.spread * 1.5;
    return e.level + slow + e.spread * 0.5 * normal(key(seed, y * 12 + m));
  };
  const CivilDate ca = civil_from_days(a), cb = civil_from_days(b);
  for (int y = ca.year; y <= cb.year; ++y) {
    for (int m = 1; m <= 12; ++m) {
      // Skips months that lie wholly outside the window, with 31 days of slack at the start.
      if (days_from_civil(y, m, 1) > b || days_from_civil(y, m, 1) + 31 < a) continue;
      for (const Event& e : kEvents) {
        if (std::string(e.months).find(static_cast<char>('a' + m - 1)) == std::string::npos)
          continue;
        std::int64_t d = 0;
        // Rule 0 takes a fixed day and moves it forward over weekends, so a 3rd that falls on a
        // Saturday becomes Monday the 5th.
        if (e.rule == 0) {
          d = days_from_civil(y, m, e.day);
          while (weekday(d) >= 5) ++d;
        } else if (e.rule == 1 || e.rule == 3) {
          // Rules 1 and 3 take the first matching weekday of the month and add day − 1 weeks.
          d = days_from_civil(y, m, 1);
          while (weekday(d) != e.weekday) ++d;
          d += 7 * (e.day - 1);
        } else {
          // Rule 2 takes the day before the first of the next month and steps back over weekends.
          d = days_from_civil(m == 12 ? y + 1 : y, m == 12 ? 1 : m + 1, 1) - 1;
          while (weekday(d) >= 5) --d;
        }
        if (d < a || d > b) continue;
        const std::int64_t t = d * kDayMs + static_cast<std::int64_t>(e.minute_utc) * kMinuteMs;
        const bool rate = e.rule == 3;
        // Rate decisions round to quarter points; everything else rounds to one decimal.
        auto round_value = [&](double v) { return rate ? std::round(v * 4) / 4 : round_to(v, 1); };
        const double actual = round_value(value_for(e, y, m));
        // previous is the prior calendar month, even for events that occur less often.
        const double previous = round_value(value_for(e, m == 1 ? y - 1 : y, m == 1 ? 12 : m - 1));
        const double estimate =
            round_value(actual + e.spread * 0.3 * normal(key(hash_text(e.event), y * 12 + m, 2)));
        rows.push_back({t,
                        {{"date", instant_text(t)},
                         {"country", e.country},
                         {"event", e.event},
                         {"previous", previous},
                         {"estimate", estimate},
                         {"actual", t <= now_ms ? Json(actual) : Json(nullptr)},
                         {"importance", e.importance}}});
      }
    }
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) { return x.t < y.t; });
  Json out = Json::array();
  for (Row& r : rows) out.push_back(std::move(r.j));
  return Answer::ok(out);
}

// Filters shares and ETFs by exact type, exchange and sector and by the optional minCap, maxPe and
// minYield. It then sorts and cuts to limit, which defaults to 50 and is clamped to 1..500. Price
// and the one- and five-day changes come from the daily closes of the last 14 days; P/E and yield
// come from company without accounts.
Answer MarketData::screener(const std::map<std::string, std::string>& params, std::int64_t now_ms) {
  auto get = [&](const char* k) {
    auto it = params.find(k);
    return it == params.end() ? std::string() : it->second;
  };
  auto number = [&](const char* k, double& out) -> bool {
    std::string v = get(k);
    if (v.empty()) return false;
    try {
      std::size_t used = 0;
      out = std::stod(v, &used);
      return used == v.size() && std::isfinite(out);
    } catch (...) {
      return false;
    }
  };
  // All numeric parameters are checked before any work, so a bad one gives 400 with its name. A
  // number counts only if std::stod consumes the whole text and the result is finite.
  for (const char* k : {"minCap", "maxPe", "minYield", "limit"}) {
    double ignored;
    if (!get(k).empty() && !number(k, ignored))
      return Answer::fail(400, std::string("Ungültige Zahl für ") + k + ".");
  }
  const std::string exchange = get("exchange"), sector = get("sector"), type = get("type");
  double min_cap = 0, max_pe = 0, min_yield = 0, limit_d = 50;
  const bool has_cap = number("minCap", min_cap), has_pe = number("maxPe", max_pe),
             has_yield = number("minYield", min_yield);
  number("limit", limit_d);
  // Fractional limits are truncated, so 7.9 gives 7.
  const std::size_t limit = static_cast<std::size_t>(std::clamp(limit_d, 1.0, 500.0));
  std::string sort = get("sort");
  if (sort.empty()) sort = "marketCap.desc";
  // A sort without a dot is all field and sorts descending. Any suffix other than 'asc' also sorts
  // descending, so 'pe.asc' is ascending and 'price' is descending.
  const auto dot = sort.rfind('.');
  const std::string field = sort.substr(0, dot);
  const bool desc = dot == std::string::npos || sort.substr(dot + 1) != "asc";
  static const std::set<std::string> kSortable = {
      "marketCap", "change1d", "change5d", "dividendYield", "pe", "price", "name"};
  if (!kSortable.count(field)) return Answer::fail(400, "Unbekannte Sortierung: " + sort);

  std::vector<Json> rows;
  for (const Instrument& i : universe()) {
    if (i.kind != Kind::Share && i.kind != Kind::Etf) continue;
    if (!type.empty() && i.type != type) continue;
    if (!exchange.empty() && i.exchange != exchange) continue;
    if (!sector.empty() && i.sector != sector) continue;
    auto bars = prices_.daily(i, now_ms, day_of(now_ms) - 14);
    // Instruments with fewer than two closes in the window are left out.
    if (bars.size() < 2) continue;
    const double price = bars.back().c;
    const double c1 = (price / bars[bars.size() - 2].c - 1) * 100;
    // With six or more closes, the five-day change compares with the close five bars back;
    // otherwise it repeats the one-day change.
    const double c5 = bars.size() > 5 ? (price / bars[bars.size() - 6].c - 1) * 100 : c1;
    // marketCap uses the last close rather than the quote, so it can differ from the figure in
    // company.
    const double cap = std::round(i.shares * price);
    Json c = company(i, now_ms, false);
    const Json pe = c["pe"], yield = c["dividendYield"];
    if (has_cap && cap < min_cap) continue;
    // A filter on P/E or yield drops rows where that figure is null.
    if (has_pe && !(pe.is_number() && pe.get<double>() <= max_pe)) continue;
    if (has_yield && !(yield.is_number() && yield.get<double>() >= min_yield)) continue;
    rows.push_back({{"symbol", i.symbol},
                    {"name", i.name},
                    {"currency", i.currency},
                    {"exchange", i.exchange},
                    {"type", i.type},
                    {"sector", i.sector.empty() ? Json(nullptr) : Json(i.sector)},
                    {"industry", i.industry.empty() ? Json(nullptr) : Json(i.industry)},
                    {"price", price},
                    {"change1d", round_to(c1, 4)},
                    {"change5d", round_to(c5, 4)},
                    {"marketCap", cap},
                    {"pe", pe},
                    {"dividendYield", yield}});
  }
  // Rows whose field is null sort last in either direction. Json comparison orders numbers
  // numerically and names as strings.
  std::stable_sort(rows.begin(), rows.end(), [&](const Json& x, const Json& y) {
    const Json &a = x[field], &b = y[field];
    if (a.is_null() != b.is_null()) return b.is_null();  // rows without the figure go last
    if (a.is_null()) return false;
    return desc ? b < a : a < b;
  });
  if (rows.size() > limit) rows.resize(limit);
  Json out = Json::array();
  for (Json& r : rows) out.push_back(std::move(r));
  return Answer::ok(out);
}

// Only US shares get filings; other instruments get available false. A ten-digit CIK is drawn from
// the seed (1000..1900999). Per year, from two years back, it generates a 10-K in February, a 10-Q
// and an 8-K for each of the first three quarters, a proxy statement in March and four Form 4
// filings on seed-chosen days. Only the last 730 days up to today are kept, newest first.
Answer MarketData::filings(const std::string& symbol, std::int64_t now_ms) {
  const Instrument* inst = find_instrument(symbol);
  if (!inst) return Answer::fail(404, unknown_symbol(symbol));
  if (inst->kind != Kind::Share || inst->exchange != "US") {
    return Answer::ok(
        {{"available", false},
         {"reason", "Pflichtmeldungen bei der US-Börsenaufsicht SEC gibt es nur für US-Aktien."},
         {"link", nullptr},
         {"company", inst->name},
         {"cik", nullptr},
         {"items", Json::array()}});
  }
  char cik[16];
  std::snprintf(cik, sizeof cik, "%010llu",
                static_cast<unsigned long long>(key(inst->seed, 150) % 1900000 + 1000));
  const std::string base =
      "https://www.sec.gov/cgi-bin/browse-edgar?action=getcompany&CIK=" + std::string(cik);
  const std::int64_t today = day_of(now_ms);
  struct Row {
    std::int64_t day;
    Json j;
  };
  std::vector<Row> rows;
  const CivilDate now = civil_from_days(today);
  int serial = 0;
  auto add = [&](std::int64_t d, const char* form, const std::string& description,
                 const std::string& report) {
    // Filings in the future or older than 730 days are dropped before serial moves on, so serial
    // counts only kept filings.
    if (d > today || d < today - 730) return;
    char acc[40];
    // The accession number is the CIK without its first four digits, the two-digit year and a
    // six-digit keyed number. The URL path uses the CIK as a plain integer, without leading zeros.
    std::snprintf(acc, sizeof acc, "%s-%02d-%06d", std::string(cik).substr(4).c_str(),
                  civil_from_days(d).year % 100,
                  static_cast<int>(key(inst->seed, d, 151 + serial++) % 1000000));
    rows.push_back({d,
                    {{"date", date_text(d)},
                     {"form", form},
                     {"description", description},
                     {"reportDate", report.empty() ? Json(nullptr) : Json(report)},
                     {"url", "https://www.sec.gov/Archives/edgar/data/" +
                                 std::to_string(std::stoll(cik)) + "/" + acc + ".htm"}}});
  };
  for (int y = now.year - 2; y <= now.year; ++y) {
    // Uses the same seed tag as earnings_calendar, so each 8-K falls on that quarter's report day
    // before the weekend shift.
    const int offset = 18 + static_cast<int>(key(inst->seed, 140) % 28);
    // offset % 15 keeps the 10-K between 10 and 24 February.
    add(days_from_civil(y, 2, 10) + offset % 15, "10-K", "Jahresbericht",
        date_text(days_from_civil(y - 1, 12, 31)));
    for (int m : {3, 6, 9}) {
      std::int64_t end = days_from_civil(y, m, m == 3 ? 31 : 30);
      // The 10-Q follows the 8-K by two days.
      add(end + offset + 2, "10-Q", "Quartalsbericht", date_text(end));
      add(end + offset, "8-K", "Ad-hoc-Meldung: Quartalsergebnis", date_text(end + offset));
    }
    add(days_from_civil(y, 3, 20) + offset % 10, "DEF 14A",
        "Einladung zur Generalversammlung (Proxy Statement)", "");
    for (int k = 0; k < 4; ++k)
      add(days_from_civil(y, 1, 1) + static_cast<std::int64_t>(key(inst->seed, y, 160 + k) % 365),
          "4", "Meldung über Insidertransaktion", "");
  }
  std::sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) { return x.day > y.day; });
  Json items = Json::array();
  for (Row& r : rows) items.push_back(std::move(r.j));
  return Answer::ok({{"available", true},
                     {"reason", nullptr},
                     {"link", base},
                     {"company", inst->name},
                     {"cik", cik},
                     {"items", items}});
}

}  // namespace kestrel::market
