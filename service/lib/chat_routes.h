// Chat keys, profiles and looking people up; conversations with their members, keys and
// messages.
#pragma once

#include <httplib.h>

#include "chat_store.h"
#include "routes.h"

namespace kestrel {

void register_chat_routes(httplib::Server& server, const RouteContext& ctx, ChatStore& chat);

}  // namespace kestrel
