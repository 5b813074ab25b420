// The organisation: its record, name, members with roles and its key versions.
#pragma once

#include <httplib.h>

#include "org_store.h"
#include "routes.h"

namespace kestrel {

void register_org_routes(httplib::Server& server, const RouteContext& ctx, OrgStore& org);

}  // namespace kestrel
