/*
 * Shared plumbing for the route modules. A bearer token in the Authorization header is checked for
 * shape and then resolved to a user id by the account store, and the signed_in wrappers run that
 * check before any handler, so handlers only ever receive a session's user id. Failures travel as
 * Failure values inside Result and send_failure turns them into JSON error answers, while the
 * field readers turn a missing or out-of-range value into a 400 naming the field.
 */
#include "routes.h"

#include "crypto.h"
#include "http_util.h"
#include "messages.h"

namespace kestrel {

std::optional<std::string> RouteContext::session_user(const httplib::Request& req) const {
  const std::string header = req.get_header_value("Authorization");
  constexpr std::string_view scheme = "Bearer ";
  // The prefix comparison is case-sensitive, and a header of exactly "Bearer " with nothing after
  // it is refused here.
  if (header.size() <= scheme.size() || header.compare(0, scheme.size(), scheme) != 0)
    return std::nullopt;
  const std::string token = header.substr(scheme.size());
  // Only a 64-character lower-case hex token reaches the account store, so a malformed token costs
  // no lookup.
  if (!is_lower_hex(token, 64)) return std::nullopt;
  return accounts.authorise(token, clock.now_ms());
}

httplib::Server::Handler signed_in(const RouteContext& ctx, UserHandler handler) {
  // The context is captured by reference, so it must outlive the server that holds this handler.
  return [&ctx, handler = std::move(handler)](const httplib::Request& req,
                                              httplib::Response& res) {
    auto uid = ctx.session_user(req);
    if (!uid) return send_error(res, 401, error_unauthorised());
    handler(req, res, *uid);
  };
}

httplib::Server::Handler signed_in_with_body(const RouteContext& ctx, UserBodyHandler handler) {
  return [&ctx, handler = std::move(handler)](const httplib::Request& req,
                                              httplib::Response& res) {
    auto uid = ctx.session_user(req);
    if (!uid) return send_error(res, 401, error_unauthorised());
    // The session is checked before the body is parsed, so a request without a session gets 401
    // even when its body is malformed.
    auto body = BodyObject::parse(req.body);
    if (!body) return send_failure(res, body.failure());
    handler(req, res, *uid, *body);
  };
}

void send_failure(httplib::Response& res, const Failure& f) {
  nlohmann::json body = f.extra.is_object() ? f.extra : nlohmann::json::object();
  // Set after the extra fields are copied, so an "error" key in extra is overwritten by the
  // message.
  body["error"] = f.message;
  send_json(res, f.status, body);
}

void answer_done(httplib::Response& res, const Result<Done>& done) {
  if (!done) return send_failure(res, done.failure());
  send_json(res, 200, nlohmann::json::object());
}

Failure bad_field(const std::string& name) { return fail(400, msg::fill(msg::kBadField, name)); }

bool is_lower_hex(const std::string& s, std::size_t length) {
  if (s.size() != length) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

Result<std::string> auth_key_field(const BodyObject& body) {
  auto key = body.text("authKey");
  if (!key || !is_lower_hex(*key, 64)) return bad_field("authKey");
  return *key;
}

bool is_base64_of(std::string_view text, std::size_t min, std::size_t max) {
  const auto size = crypto::base64_decoded_size(text);
  return size && *size >= min && *size <= max;
}

Result<std::string_view> base64_field(const BodyObject& body, const std::string& name,
                                      std::size_t min, std::size_t max) {
  auto value = body.text_view(name);
  if (!value || !is_base64_of(*value, min, max)) return bad_field(name);
  return *value;
}

Result<std::int64_t> integer_field(const BodyObject& body, const std::string& name,
                                   std::int64_t min, std::int64_t max) {
  auto value = body.integer(name);
  // Both bounds are inclusive; an absent or non-integer field gets the same 400 as one outside
  // [min, max].
  if (!value || *value < min || *value > max) return bad_field(name);
  return *value;
}

}  // namespace kestrel
