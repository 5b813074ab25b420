// Sign-up and sign-in with e-mail codes, sessions, the account itself and its deletion.
#pragma once

#include <httplib.h>

#include "outbox.h"
#include "routes.h"

namespace kestrel {

void register_account_routes(httplib::Server& server, const RouteContext& ctx, Outbox& outbox);

}  // namespace kestrel
