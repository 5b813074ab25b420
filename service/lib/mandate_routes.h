// Client mandates: their encrypted content, who has which right, and their key versions.
#pragma once

#include <httplib.h>

#include "mandate_store.h"
#include "routes.h"

namespace kestrel {

void register_mandate_routes(httplib::Server& server, const RouteContext& ctx,
                             MandateStore& mandates);

}  // namespace kestrel
