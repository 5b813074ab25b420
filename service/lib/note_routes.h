// Research notes shared in the organisation.
#pragma once

#include <httplib.h>

#include "note_store.h"
#include "routes.h"

namespace kestrel {

void register_note_routes(httplib::Server& server, const RouteContext& ctx, NoteStore& notes);

}  // namespace kestrel
