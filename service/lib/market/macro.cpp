/*
 * Builds synthetic macro-economic series for each country code without storing anything. series_of
 * hashes "macro:" plus the code into a seed. levels_of turns that seed into latest-year levels
 * drawn from the country's income group, replaced by kKnown figures where a country is listed
 * there. wander and grow then walk backwards from those levels year by year down to kFirstYear.
 * Every call recomputes its series: macro_world does it for each listed country and macro_country
 * for one.
 */
#include "macro.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "random.h"

namespace kestrel::market {

namespace {

// Pairs a three-letter code with its display name; codes compare by string content in find_country
// and by string_view in the region, income and kKnown lookups.
struct CountryName {
  const char* iso3;
  const char* name;
};

// The order of these entries is the order of the macro_world array.
const CountryName kCountries[] = {
#include "countries.inc"
};

// key must equal a key that series_of puts into its SeriesMap, since both macro_world and
// macro_country look series up by it.
struct Indicator {
  const char* key;
  const char* label;
  const char* unit;
};

// This order sets the macro_indicators list and, because Json keeps insertion order, the field
// order of the series object in macro_country.
const Indicator kIndicators[] = {
    {"inflation", "Inflation", "%"},
    {"lendingRate", "Kreditzins", "%"},
    {"realRate", "Realzins", "%"},
    {"gdpGrowth", "BIP-Wachstum", "%"},
    {"budget", "Haushaltssaldo", "% BIP"},
    {"debt", "Staatsschulden", "% BIP"},
    {"unemployment", "Arbeitslosigkeit", "%"},
    {"currentAccount", "Leistungsbilanz", "% BIP"},
    {"tradeBalance", "Handelsbilanz", "% BIP"},
    {"exports", "Exporte", "% BIP"},
    {"fdi", "Direktinvestitionen", "% BIP"},
    {"reserves", "Währungsreserven", "USD"},
    {"gdpPerCapita", "BIP pro Kopf", "USD"},
    {"gdp", "BIP", "USD"},
    {"population", "Bevölkerung", ""},
};

// Both ends are inclusive, so each series holds 2024 - 2000 + 1 = 25 yearly values.
constexpr int kFirstYear = 2000;
constexpr int kLastYear = 2024;

// Territories without statistics of their own.
const std::set<std::string_view> kNoData = {"ATA", "BVT", "HMD", "SGS", "UMI", "ATF", "IOT", "CCK",
                                            "CXR", "NFK", "PCN", "TKL", "NIU", "SHN", "SJM", "ALA"};

// Looks the code up as a substring of space-separated lists; a three-letter code without spaces
// can only match a whole three-letter token, and any code found in no list falls through to East
// Asia & Pacific.
const char* region_of(std::string_view c) {
  static const std::map<std::string_view, std::string_view> lists = {
      {"Europe & Central Asia",
       "ALA ALB AND ARM AUT AZE BEL BGR BIH BLR CHE CYP CZE DEU DNK ESP EST FIN FRA FRO GBR GEO "
       "GGY "
       "GIB GRC GRL HRV HUN IMN IRL ISL ITA JEY KAZ KGZ LIE LTU LUX LVA MCO MDA MKD MNE NLD NOR "
       "POL "
       "PRT ROU RUS SJM SMR SRB SVK SVN SWE TJK TKM TUR UKR UZB VAT XKK"},
      {"North America", "BMU CAN USA SPM"},
      {"Latin America & Caribbean",
       "ABW AIA ARG ATG BES BHS BLM BLZ BOL BRA BRB CHL COL CRI CUB CUW CYM DMA DOM ECU FLK GLP "
       "GRD "
       "GTM GUF GUY HND HTI JAM KNA LCA MAF MEX MSR MTQ NIC PAN PER PRI PRY SLV SUR SXM TCA TTO "
       "URY "
       "VCT VEN VGB VIR"},
      {"Middle East & North Africa",
       "ARE BHR DJI DZA EGY IRN IRQ ISR JOR KWT LBN LBY MAR MLT OMN PSE QAT SAU SYR TUN YEM ESH"},
      {"South Asia", "AFG BGD BTN IND LKA MDV NPL PAK"},
      {"Sub-Saharan Africa",
       "AGO BDI BEN BFA BWA CAF CIV CMR COD COG COM CPV ERI ETH GAB GHA GIN GMB GNB GNQ KEN LBR "
       "LSO "
       "MDG MLI MOZ MRT MUS MWI MYT NAM NER NGA REU RWA SDN SEN SHN SLE SOM SSD STP SWZ SYC TCD "
       "TGO "
       "TZA UGA ZAF ZMB ZWE"},
  };
  // The map is walked in alphabetical order of region name, so that order decides if a code ever
  // appears in two lists.
  for (const auto& [region, codes] : lists)
    if (codes.find(c) != std::string_view::npos) return region.data();
  return "East Asia & Pacific";
}

// Same substring lookup as region_of; the lists are tried high, low, upper middle, and anything
// unlisted counts as lower middle income.
const char* income_of(std::string_view c) {
  static constexpr std::string_view high =
      "ABW AND ARE ATG AUS AUT BEL BHR BHS BMU BRB BRN CAN CHE CHL CUW CYM CYP CZE DEU DNK ESP EST "
      "FIN FRA FRO GBR GIB GRC GRL GUM GUY HKG HRV HUN IMN IRL ISL ISR ITA JPN KNA KOR KWT LIE LTU "
      "LUX LVA MAC MAF MCO MLT NCL NLD NOR NRU NZL OMN PAN POL PRI PRT PYF QAT ROU SAU SGP SMR SVK "
      "SVN SWE SXM SYC TCA TTO TWN URY USA VGB VIR";
  static constexpr std::string_view low =
      "AFG BDI BFA CAF COD ERI ETH GMB GNB LBR MDG MLI MOZ MWI NER PRK RWA SDN SLE SOM SSD SYR TCD "
      "TGO UGA YEM";
  static constexpr std::string_view upper =
      "ALB ARG ARM AZE BGR BIH BLR BLZ BRA BWA CHN COL CRI CUB DOM ECU FJI GAB GEO GNQ GTM IDN IRQ "
      "JAM JOR KAZ LBY LCA MDA MDV MEX MHL MKD MNE MUS MYS NAM PER PRY RUS SRB SUR THA TKM TON TUR "
      "TUV UKR VCT ZAF XKK";
  if (high.find(c) != std::string_view::npos) return "High income";
  if (low.find(c) != std::string_view::npos) return "Low income";
  if (upper.find(c) != std::string_view::npos) return "Upper middle income";
  return "Lower middle income";
}

const std::map<std::string_view, std::string_view> kCapitals = {
    {"CHE", "Bern"},
    {"USA", "Washington D.C."},
    {"DEU", "Berlin"},
    {"FRA", "Paris"},
    {"ITA", "Rom"},
    {"GBR", "London"},
    {"JPN", "Tokio"},
    {"CHN", "Peking"},
    {"IND", "Neu-Delhi"},
    {"BRA", "Brasília"},
    {"AUT", "Wien"},
    {"LIE", "Vaduz"},
    {"ESP", "Madrid"},
    {"PRT", "Lissabon"},
    {"NLD", "Amsterdam"},
    {"BEL", "Brüssel"},
    {"LUX", "Luxemburg"},
    {"IRL", "Dublin"},
    {"DNK", "Kopenhagen"},
    {"SWE", "Stockholm"},
    {"NOR", "Oslo"},
    {"FIN", "Helsinki"},
    {"POL", "Warschau"},
    {"CZE", "Prag"},
    {"HUN", "Budapest"},
    {"GRC", "Athen"},
    {"TUR", "Ankara"},
    {"RUS", "Moskau"},
    {"UKR", "Kiew"},
    {"CAN", "Ottawa"},
    {"MEX", "Mexiko-Stadt"},
    {"ARG", "Buenos Aires"},
    {"CHL", "Santiago de Chile"},
    {"COL", "Bogotá"},
    {"PER", "Lima"},
    {"AUS", "Canberra"},
    {"NZL", "Wellington"},
    {"KOR", "Seoul"},
    {"IDN", "Jakarta"},
    {"THA", "Bangkok"},
    {"VNM", "Hanoi"},
    {"SGP", "Singapur"},
    {"MYS", "Kuala Lumpur"},
    {"PHL", "Manila"},
    {"SAU", "Riad"},
    {"ARE", "Abu Dhabi"},
    {"ISR", "Jerusalem"},
    {"EGY", "Kairo"},
    {"ZAF", "Pretoria"},
    {"NGA", "Abuja"},
    {"KEN", "Nairobi"},
    {"MAR", "Rabat"},
    {"PAK", "Islamabad"},
    {"BGD", "Dhaka"},
    {"ISL", "Reykjavík"},
    {"HRV", "Zagreb"},
    {"SVN", "Ljubljana"},
    {"SVK", "Bratislava"},
    {"ROU", "Bukarest"},
    {"BGR", "Sofia"},
    {"SRB", "Belgrad"},
    {"EST", "Tallinn"},
    {"LVA", "Riga"},
    {"LTU", "Vilnius"},
};

// Latest levels of well-known economies; the rest derive from the income group.
struct Known {
  double gdp_per_capita, population, inflation, lending, growth, budget, debt, unemployment,
      current;
};
// Fixed latest levels that replace the income-group draws for these codes; the fields follow the
// order declared in Known.
const std::map<std::string_view, Known> kKnown = {
    {"CHE", {99000, 8.9e6, 1.1, 2.9, 1.3, 0.3, 38, 2.3, 8.5}},
    {"USA", {85000, 335e6, 2.9, 8.2, 2.8, -6.3, 121, 4.0, -3.3}},
    {"DEU", {54000, 84e6, 2.3, 4.6, -0.2, -2.6, 63, 3.4, 6.0}},
    {"FRA", {46000, 68e6, 2.0, 4.3, 1.1, -5.8, 112, 7.4, -0.8}},
    {"ITA", {39000, 59e6, 1.1, 5.1, 0.7, -3.4, 135, 6.5, 1.1}},
    {"GBR", {52000, 68e6, 2.5, 5.9, 0.9, -4.4, 101, 4.3, -2.7}},
    {"JPN", {33000, 124e6, 2.7, 1.4, 0.1, -5.5, 250, 2.5, 4.8}},
    {"CHN", {13000, 1410e6, 0.2, 3.5, 5.0, -7.0, 88, 5.1, 1.4}},
    {"IND", {2700, 1440e6, 4.9, 9.4, 6.5, -7.8, 83, 4.2, -0.7}},
    {"BRA", {10300, 212e6, 4.4, 42.0, 3.4, -6.6, 87, 6.9, -2.8}},
};

struct Levels {
  double gdp_per_capita, population, inflation, lending, growth, budget, debt, unemployment,
      current, trade, exports, fdi;
};

// Each u(slot) is a uniform draw keyed by the country seed and a fixed slot number, so every field
// has its own stream; for a high-income country with u(1) = 0.5, GDP per capita is 30000 + 50000 *
// 0.5 = 55000.
Levels levels_of(std::string_view c, std::uint64_t seed) {
  std::string_view income = income_of(c);
  auto u = [&](int slot) { return uniform(key(seed, slot)); };
  // The branches fill fields in Levels declaration order; the zeros for population, current,
  // trade, exports and fdi are overwritten after the branches.
  Levels l{};
  if (income == "High income") {
    l = {30000 + 50000 * u(1),
         0,
         1.5 + 2 * u(2),
         4 + 3 * u(3),
         0.5 + 2.5 * u(4),
         -5 + 6 * u(5),
         40 + 80 * u(6),
         3 + 5 * u(7),
         0,
         0,
         0,
         0};
  } else if (income == "Upper middle income") {
    l = {6000 + 9000 * u(1),
         0,
         3 + 6 * u(2),
         7 + 8 * u(3),
         1.5 + 3.5 * u(4),
         -6 + 5 * u(5),
         35 + 50 * u(6),
         4 + 9 * u(7),
         0,
         0,
         0,
         0};
  } else if (income == "Lower middle income") {
    l = {1500 + 3500 * u(1),
         0,
         4 + 9 * u(2),
         9 + 10 * u(3),
         2.5 + 4 * u(4),
         -7 + 5 * u(5),
         30 + 60 * u(6),
         3 + 10 * u(7),
         0,
         0,
         0,
         0};
  } else {
    // income_of returns only four strings, so this branch is the low-income group.
    l = {400 + 900 * u(1),
         0,
         6 + 18 * u(2),
         12 + 14 * u(3),
         2 + 5 * u(4),
         -8 + 6 * u(5),
         35 + 45 * u(6),
         4 + 12 * u(7),
         0,
         0,
         0,
         0};
  }
  // Log-normal population centred on 8 million: a normal draw of 1 gives 8e6 * e^1.6, about 39.6
  // million.
  l.population = std::exp(std::log(8e6) + 1.6 * normal(key(seed, 8)));
  l.current = -6 + 12 * u(9);
  // The trade balance stays within one point of the current account.
  l.trade = l.current - 1 + 2 * u(10);
  l.exports = 15 + 50 * u(11);
  l.fdi = 0.5 + 4 * u(12);
  auto known = kKnown.find(c);
  // Known countries keep their random exports and fdi but take every other level from the table,
  // with the trade balance pinned 0.5 above the current account.
  if (known != kKnown.end()) {
    const Known& k = known->second;
    l.gdp_per_capita = k.gdp_per_capita;
    l.population = k.population;
    l.inflation = k.inflation;
    l.lending = k.lending;
    l.growth = k.growth;
    l.budget = k.budget;
    l.debt = k.debt;
    l.unemployment = k.unemployment;
    l.current = k.current;
    l.trade = k.current + 0.5;
  }
  return l;
}

// The seed is ignored: every country ends on kLastYear.
int last_year_of(std::uint64_t) { return kLastYear; }

/// Yearly series: a mean-reverting path that ends on the latest level.
std::vector<double> wander(double latest, double spread, int n, std::uint64_t seed) {
  // Fills from the newest year backwards, so back[n-1] is exactly latest. Each earlier value keeps
  // 60% of the gap to latest plus fresh noise; with latest 2, a value of 3 and zero noise, the
  // year before gets 2 + 1 * 0.6 = 2.6.
  std::vector<double> back(static_cast<std::size_t>(n));
  double v = latest;
  for (int i = n - 1; i >= 0; --i) {
    back[i] = v;
    // The noise keyed by year i is added after back[i] is stored, so it shapes year i-1. The extra
    // key part 3 keeps these draws apart from grow's.
    v = latest + (v - latest) * 0.6 + spread * normal(key(seed, i, 3));
  }
  return back;
}

/// Grows backwards from the latest level by a yearly growth with noise.
std::vector<double> grow(double latest, double rate, int n, std::uint64_t seed) {
  std::vector<double> out(static_cast<std::size_t>(n));
  double v = latest;
  for (int i = n - 1; i >= 0; --i) {
    out[i] = v;
    // Undoes one year of growth: with latest 100, rate 0.03 and zero noise, the year before is 100
    // / 1.03, about 97.09. Noise of 0.02 per standard draw makes the yearly rate vary.
    v = v / (1 + rate + 0.02 * normal(key(seed, i, 4)));
  }
  return out;
}

using SeriesMap = std::map<std::string, std::vector<double>>;

// last_year is an out parameter set from last_year_of. Each series has n entries, index 0 being
// kFirstYear.
SeriesMap series_of(std::string_view c, int& last_year) {
  const std::uint64_t seed = hash_text(std::string("macro:") + std::string(c));
  const Levels l = levels_of(c, seed);
  last_year = last_year_of(seed);
  const int n = last_year - kFirstYear + 1;
  auto s = [&](int slot) { return key(seed, slot); };
  SeriesMap m;
  // The spread has a floor so that low levels still move: an inflation of 1.1 gives max(0.8,
  // 0.385) = 0.8.
  m["inflation"] = wander(l.inflation, std::max(0.8, l.inflation * 0.35), n, s(101));
  m["lendingRate"] = wander(l.lending, std::max(0.6, l.lending * 0.15), n, s(102));
  std::vector<double> real(static_cast<std::size_t>(n));
  // The real rate is taken from the unrounded lending and inflation series, and all three are
  // rounded later, so the shown values can differ by 0.01 from the difference of the shown lending
  // and inflation figures.
  for (int i = 0; i < n; ++i) real[i] = m["lendingRate"][i] - m["inflation"][i];
  m["realRate"] = real;
  m["gdpGrowth"] = wander(l.growth, 1.6, n, s(103));
  m["budget"] = wander(l.budget, 1.5, n, s(104));
  m["debt"] = wander(l.debt, l.debt * 0.08, n, s(105));
  m["unemployment"] = wander(l.unemployment, 1.0, n, s(106));
  m["currentAccount"] = wander(l.current, 1.5, n, s(107));
  m["tradeBalance"] = wander(l.trade, 1.8, n, s(108));
  m["exports"] = wander(l.exports, 3, n, s(109));
  m["fdi"] = wander(l.fdi, 1.0, n, s(110));
  m["population"] = grow(l.population, 0.009, n, s(111));
  m["gdpPerCapita"] = grow(l.gdp_per_capita, 0.03, n, s(112));
  std::vector<double> gdp(static_cast<std::size_t>(n)), reserves(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    gdp[i] = m["gdpPerCapita"][i] * m["population"][i];
    // The reserve share uses one key for all years, so it is the same fraction of GDP, between
    // 0.08 and 0.2 of it, in each year if uniform stays within [0, 1].
    reserves[i] = gdp[i] * (0.08 + 0.12 * uniform(key(seed, 113)));
  }
  if (c == "CHE")
    for (double& r : reserves) r *= 6;  // the franc's large reserves
  m["gdp"] = gdp;
  m["reserves"] = reserves;
  // USD amounts and population are rounded to whole numbers; percentages and ratios keep two
  // decimals.
  for (auto& [k, values] : m) {
    bool whole = k == "population" || k == "gdp" || k == "reserves" || k == "gdpPerCapita";
    for (double& v : values) v = whole ? std::round(v) : round_to(v, 2);
  }
  return m;
}

// Linear scan over kCountries with an exact, case-sensitive match; callers must uppercase first.
const CountryName* find_country(const std::string& iso3) {
  for (const CountryName& c : kCountries)
    if (iso3 == c.iso3) return &c;
  return nullptr;
}

bool known_indicator(const std::string& k) {
  for (const Indicator& i : kIndicators)
    if (k == i.key) return true;
  return false;
}

}  // namespace

// Lists every indicator with its German label and unit, in kIndicators order.
Json macro_indicators() {
  Json out = Json::array();
  for (const Indicator& i : kIndicators)
    out.push_back({{"key", i.key}, {"label", i.label}, {"unit", i.unit}});
  return out;
}

std::optional<Json> macro_world(const std::string& indicator) {
  // An unknown key returns no value, which the route turns into a 404.
  if (!known_indicator(indicator)) return std::nullopt;
  Json out = Json::array();
  for (const CountryName& c : kCountries) {
    // Territories in kNoData are left out of the world array entirely rather than given empty
    // values.
    if (kNoData.count(c.iso3)) continue;
    int last = 0;
    SeriesMap m = series_of(c.iso3, last);
    // Only the newest value and its year are sent, although the full 25-year series is generated
    // for each country.
    out.push_back(
        {{"iso3", c.iso3}, {"name", c.name}, {"value", m[indicator].back()}, {"year", last}});
  }
  return out;
}

std::optional<Json> macro_country(const std::string& iso3_in) {
  std::string iso3 = iso3_in;
  // Uppercases the code so that lower-case requests find the entry.
  for (char& ch : iso3) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const CountryName* c = find_country(iso3);
  if (!c) return std::nullopt;
  // Region and income are reported even for kNoData territories, which otherwise get an empty
  // series object.
  Json out = {{"iso3", c->iso3},
              {"name", c->name},
              {"region", region_of(c->iso3)},
              {"income", income_of(c->iso3)}};
  auto cap = kCapitals.find(c->iso3);
  // capital is null for codes missing from kCapitals.
  out["capital"] = cap == kCapitals.end() ? Json(nullptr) : Json(std::string(cap->second));
  Json series = Json::object();
  if (!kNoData.count(c->iso3)) {
    int last = 0;
    SeriesMap m = series_of(c->iso3, last);
    for (const Indicator& ind : kIndicators) {
      Json points = Json::array();
      const auto& values = m[ind.key];
      for (std::size_t i = 0; i < values.size(); ++i)
        points.push_back({{"year", kFirstYear + static_cast<int>(i)}, {"value", values[i]}});
      series[ind.key] = points;
    }
  }
  out["series"] = series;
  return out;
}

}  // namespace kestrel::market
