// The service: wires the route modules (accounts, vault, chat, organisation, notes, mandates
// and, when built in, the market) onto the server, with what every route shares: CORS for the
// interface's origins, JSON error bodies and error logging without secrets.
#pragma once

#include <httplib.h>

#include <memory>
#include <string>

#include "account_store.h"
#include "chat_store.h"
#include "mandate_store.h"
#include "note_store.h"
#include "org_store.h"
#include "clock.h"
#include "outbox.h"
#include "routes.h"
#include "vault_routes.h"

namespace kestrel {

// Whether a browser page from `origin` may call the service: the host's app origin and
// loopback previews on any port.
bool allowed_origin(const std::string& origin);

class Service {
 public:
  // Opens the tables of every area in the account store's database.
  static Result<std::unique_ptr<Service>> open(AccountStore& store, Outbox& outbox, Clock clock,
                                               LogSink log);

  // Registers every route (including the market routes when they are built in) and the shared
  // handlers on `server`.
  void install(httplib::Server& server);

 private:
  Service(AccountStore& store, Outbox& outbox, Clock clock, LogSink log)
      : ctx_{store, clock, std::move(log)}, outbox_(outbox) {}
  void shared_handlers(httplib::Server& server);

  RouteContext ctx_;
  Outbox& outbox_;
  std::unique_ptr<ChatStore> chat_;
  std::unique_ptr<OrgStore> org_;
  std::unique_ptr<NoteStore> notes_;
  std::unique_ptr<MandateStore> mandates_;
};

}  // namespace kestrel
