// The encrypted vault: one ciphertext per account with a version that only grows.
#pragma once

#include <httplib.h>

#include "request_limits.h"
#include "routes.h"

namespace kestrel {

void register_vault_routes(httplib::Server& server, const RouteContext& ctx);

}  // namespace kestrel
