#pragma once
// Macro-economic figures for every country of the world map: fifteen indicators with
// 25-year yearly series, synthesised per country from its income group and a few known levels.
#include <optional>
#include <string>

#include "json.h"

namespace kestrel::market {

Json macro_indicators();
/// None for an unknown indicator key.
std::optional<Json> macro_world(const std::string& indicator);
/// None for an unknown country code.
std::optional<Json> macro_country(const std::string& iso3);

}  // namespace kestrel::market
