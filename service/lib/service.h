// The account, vault, chat-key and profile endpoints, plus what every route shares: CORS for
// the interface's origins, JSON error bodies and error logging without secrets.
#pragma once

#include <httplib.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "account_store.h"
#include "clock.h"
#include "outbox.h"
#include "rate_limits.h"
#include "request_limits.h"

namespace kestrel {

// Whether a browser page from `origin` may call the service: the host's app origin and
// loopback previews on any port.
bool allowed_origin(const std::string& origin);

// Where log lines go (the console in production, a capture in tests).
using LogSink = std::function<void(const std::string&)>;

class Service {
 public:
  Service(AccountStore& store, Outbox& outbox, Clock clock, LogSink log);

  // Registers every route (including the market routes when they are built in) and the shared
  // handlers on `server`.
  void install(httplib::Server& server);

  // The user id behind the request's bearer token, when it is valid and unexpired.
  std::optional<std::string> session_user(const httplib::Request& req);

 private:
  void auth_routes(httplib::Server& server);
  void account_routes(httplib::Server& server);
  void vault_routes(httplib::Server& server);
  void chat_routes(httplib::Server& server);
  void shared_handlers(httplib::Server& server);
  bool send_code(const IssuedCode& issued, httplib::Response& res);

  AccountStore& store_;
  Outbox& outbox_;
  Clock clock_;
  LogSink log_;
  SignInLimits limits_;
};

}  // namespace kestrel
