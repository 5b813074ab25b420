// What every request meets before its route runs: how large a body its route takes, in which
// framing, and that ranges are not served. Only the vault upload needs a large body; every
// other route gets a small one, so no route can be made to hold more than that in memory.
#pragma once

#include <httplib.h>

#include <cstddef>
#include <string>

namespace kestrel {

// The largest request body the service reads (the vault upload).
inline constexpr std::size_t kMaxBodyBytes = 64u * 1024 * 1024;
// The largest body of a mandate's creation, update or new key: its sealed data holds every
// position with its transactions.
inline constexpr std::size_t kMaxMandateBodyBytes = 8u * 1024 * 1024;
// The largest body of every other route.
inline constexpr std::size_t kMaxSmallBodyBytes = 64u * 1024;

// The largest body the route `method path` takes.
std::size_t body_limit(const std::string& method, const std::string& path);

// Checks how the request's body comes (length, transfer and content coding) against its
// route's limit before the body is read. When the request is refused, the answer (status and
// German text) is set, the connection is to be closed, and the result is true.
bool refuse_request(const httplib::Request& req, httplib::Response& res);

}  // namespace kestrel
