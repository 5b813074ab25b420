// The encrypted vault: one ciphertext per account with a version that only grows.
#pragma once

#include <httplib.h>

#include <cstddef>

#include "routes.h"

namespace kestrel {

// The largest request body the service reads (the vault upload is the big one).
inline constexpr std::size_t kMaxBodyBytes = 64u * 1024 * 1024;

void register_vault_routes(httplib::Server& server, const RouteContext& ctx);

}  // namespace kestrel
