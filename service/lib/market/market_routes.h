#pragma once
#include <httplib.h>

#include <cstdint>
#include <functional>

namespace kestrel::market {
// Registers every /market, /research and /macro endpoint. `authorised` says whether the request
// carries a valid, unexpired session token; when it does not, handlers answer 401 with the
// service's German error text. `now_ms` is the service clock (honours --fixed-clock).
void register_routes(httplib::Server& server,
                     std::function<bool(const httplib::Request&)> authorised,
                     std::function<std::int64_t()> now_ms);
}  // namespace kestrel::market
