#pragma once
// Payloads keep their fields in the order written: statement line items are shown in it.
#include <nlohmann/json.hpp>

namespace kestrel::market {
using Json = nlohmann::ordered_json;
}
