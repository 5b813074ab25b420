/*
 * Wires the account endpoints into an httplib server: each handler parses a JSON body, checks its
 * fields, calls the AccountStore and turns failures into error replies. Registration and login
 * share one handler that starts a challenge and mails its code through the Outbox; /auth/verify
 * trades a challenge id and a code for a session token. Handlers capture ctx, outbox and the store
 * by reference, so all three must outlive the server.
 */
#include "account_routes.h"

#include "http_util.h"
#include "messages.h"
#include "text.h"

namespace kestrel {

using nlohmann::json;

namespace {

// The JSON shape of a user in the replies of /auth/verify and /me.
json user_json(const User& u) {
  return json{{"id", u.id},
              {"email", u.email},
              {"displayName", u.display_name},
              {"createdAt", iso_instant(u.created_at)}};
}

// A false return means a 500 reply has already been written, so the caller must send nothing more;
// the code itself goes only into the mail, never into a response.
bool send_code(const RouteContext& ctx, Outbox& outbox, const IssuedCode& issued,
               httplib::Response& res) {
  const CodeMail mail = code_mail(issued.code, issued.registration);
  auto path = outbox.deliver(issued.email, mail.subject, mail.body);
  if (!path) {
    ctx.log("outbox: " + path.failure().message);
    send_error(res, 500, msg::kMailFailed);
    return false;
  }
  ctx.log("outbox: code mail to " + issued.email + " written to " + *path);
  return true;
}

}  // namespace

void register_account_routes(httplib::Server& server, const RouteContext& ctx, Outbox& outbox) {
  AccountStore& store = ctx.accounts;

  // One handler per flag: registration calls start_registration, which also stores the address as
  // typed, while login needs only the key derived from it.
  auto start = [&ctx, &outbox, &store](bool registration) {
    return [&ctx, &outbox, &store, registration](const httplib::Request& req,
                                                 httplib::Response& res) {
      auto body = BodyObject::parse(req.body);
      if (!body) return send_failure(res, body.failure());
      auto typed = body->text("email");
      // A missing or non-text email and one that trimmed_email refuses both end in the same 400
      // reply.
      auto email = typed ? trimmed_email(*typed) : std::nullopt;
      if (!email) return send_error(res, 400, msg::kBadEmail);
      auto key = auth_key_field(*body);
      if (!key) return send_failure(res, key.failure());
      const std::int64_t now = ctx.now();
      auto issued = registration ? store.start_registration(email_key(*email), *email, *key, now)
                                 : store.start_login(email_key(*email), *key, now);
      if (!issued) return send_failure(res, issued.failure());
      // The reply holds only the challenge id, which the client sends back with the mailed code to
      // /auth/verify.
      if (send_code(ctx, outbox, *issued, res))
        send_json(res, 200, json{{"challengeId", issued->challenge_id}});
    };
  };
  server.Post("/auth/register", start(true));
  server.Post("/auth/login", start(false));

  server.Post("/auth/verify", [&ctx, &store](const httplib::Request& req, httplib::Response& res) {
    auto body = BodyObject::parse(req.body);
    if (!body) return send_failure(res, body.failure());
    auto id = body->text("challengeId");
    // Challenge ids must be 1 to 64 characters long before any database lookup.
    if (!id || id->empty() || id->size() > 64) return send_failure(res, bad_field("challengeId"));
    auto code = body->text("code");
    // The code must be exactly six ASCII digits, as in "012345"; "12345" or "12a456" are refused
    // as a bad field.
    if (!code || code->size() != 6 || code->find_first_not_of("0123456789") != std::string::npos)
      return send_failure(res, bad_field("code"));
    auto signed_in = store.verify(*id, *code, ctx.now());
    if (!signed_in) return send_failure(res, signed_in.failure());
    send_json(res, 200, json{{"token", signed_in->token}, {"user", user_json(signed_in->user)}});
  });

  server.Post("/auth/resend",
              [&ctx, &outbox, &store](const httplib::Request& req, httplib::Response& res) {
                auto body = BodyObject::parse(req.body);
                if (!body) return send_failure(res, body.failure());
                auto id = body->text("challengeId");
                if (!id || id->empty() || id->size() > 64)
                  return send_failure(res, bad_field("challengeId"));
                auto issued = store.resend(*id, ctx.now());
                if (!issued) return send_failure(res, issued.failure());
                // The new code replaces the old one and goes out by mail; the reply is an empty
                // object.
                if (send_code(ctx, outbox, *issued, res)) send_json(res, 200, json::object());
              });

  server.Post("/auth/logout", signed_in(ctx, [&store](const httplib::Request& req,
                                                      httplib::Response& res, const std::string&) {
                // The token is the header after its first seven characters; logout deletes the
                // session with that token's hash and does nothing for an unknown one.
                store.logout(req.get_header_value("Authorization").substr(7));
                send_json(res, 200, json::object());
              }));

  server.Get("/me", signed_in(ctx, [&store](const httplib::Request&, httplib::Response& res,
                                            const std::string& uid) {
               auto user = store.user(uid);
               if (!user) return send_failure(res, user.failure());
               json out = user_json(*user);
               const auto meta = store.vault_meta(uid);
               // vault is null when the account has no stored vault.
               out["vault"] = meta ? json{{"version", meta->version},
                                          {"updatedAt", iso_instant(meta->updated_at)}}
                                   : json(nullptr);
               send_json(res, 200, out);
             }));

  server.Post("/me/delete",
              signed_in_with_body(ctx, [&ctx, &store](const httplib::Request&,
                                                      httplib::Response& res,
                                                      const std::string& uid,
                                                      const BodyObject& body) {
                // Deleting the account asks for the auth key again, even inside a valid session; a
                // wrong key gives 403.
                auto key = auth_key_field(body);
                if (!key) return send_failure(res, key.failure());
                auto done = store.delete_account(uid, *key);
                if (!done) return send_failure(res, done.failure());
                ctx.log("account " + uid + " deleted");
                send_json(res, 200, json::object());
              }));
}

}  // namespace kestrel
