// What the route modules share: the request's session, body parsing through the one JSON body
// reader, field checks with German errors, and the answer of a failed operation.
#pragma once

#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "account_store.h"
#include "clock.h"
#include "json_body.h"
#include "result.h"

namespace kestrel {

// Where log lines go (the console in production, a capture in tests).
using LogSink = std::function<void(const std::string&)>;

// The most PBKDF2 iterations a wrapped key may ask for (the interface uses 600 000).
inline constexpr std::int64_t kMaxKdfIterations = 10'000'000;

// What every route module is given: the account store (sessions and the shared database), the
// clock and the log.
struct RouteContext {
  AccountStore& accounts;
  Clock clock;
  LogSink log;

  // The user id behind the request's bearer token, when it is valid and unexpired.
  std::optional<std::string> session_user(const httplib::Request& req) const;
  std::int64_t now() const { return clock.now_ms(); }
};

// A handler for a signed-in user: the user id comes from the session, never from the request.
using UserHandler =
    std::function<void(const httplib::Request&, httplib::Response&, const std::string& user)>;
// The same with the parsed JSON body.
using UserBodyHandler = std::function<void(const httplib::Request&, httplib::Response&,
                                           const std::string& user, const BodyObject& body)>;

// Wraps a handler so that a request without a valid session gets 401 and never reaches it.
httplib::Server::Handler signed_in(const RouteContext& ctx, UserHandler handler);
// The same, and the body must be one JSON object (400 otherwise).
httplib::Server::Handler signed_in_with_body(const RouteContext& ctx, UserBodyHandler handler);

void send_failure(httplib::Response& res, const Failure& f);

// {} for an operation that only succeeds, the failure otherwise.
void answer_done(httplib::Response& res, const Result<Done>& done);

// 400 with the text naming the field.
Failure bad_field(const std::string& name);

bool is_lower_hex(const std::string& s, std::size_t length);

// The login key of the account (64 lower-case hex characters).
Result<std::string> auth_key_field(const BodyObject& body);

// A base64 field whose decoded length lies within [min, max]; it refers into the body.
Result<std::string_view> base64_field(const BodyObject& body, const std::string& name,
                                      std::size_t min, std::size_t max);

Result<std::int64_t> integer_field(const BodyObject& body, const std::string& name,
                                   std::int64_t min, std::int64_t max);

// A base64 text whose decoded length lies within [min, max].
bool is_base64_of(std::string_view text, std::size_t min, std::size_t max);

}  // namespace kestrel
