/*
 * Registers the HTTP routes for chat. Key pairs, the profile, the password check and member lookup
 * go to the AccountStore, while conversations and messages go to the ChatStore. Each handler first
 * resolves the signed-in user, either inline through ctx.session_user or through the signed_in
 * wrappers. It then checks the path, query and body fields it uses, one at a time, before a single
 * store call. The first failed step becomes the response at once. Handlers capture ctx, store and
 * chat by reference, so all three must outlive the server.
 */
#include "chat_routes.h"

#include <charconv>

#include "crypto.h"
#include "http_util.h"
#include "messages.h"
#include "text.h"

namespace kestrel {

using nlohmann::json;

namespace {

// Sizes of what a conversation stores (decoded bytes of the base64 fields, tag included).
constexpr std::size_t kMaxNameBytes = 1024;
// 32 KiB caps one message's decoded ciphertext. A larger upload to /messages fails with
// base64_field's own failure for "ciphertext".
constexpr std::size_t kMaxMessageBytes = 32 * 1024;

// A query parameter that must be a whole number within [min, max]; `fallback` when absent.
Result<std::int64_t> query_integer(const httplib::Request& req, const std::string& name,
                                   std::int64_t fallback, std::int64_t min, std::int64_t max) {
  // An absent parameter returns the fallback without the range check. A present but empty one,
  // such as "after=", is an error.
  if (!req.has_param(name)) return fallback;
  const std::string text = req.get_param_value(name);
  std::int64_t v = 0;
  // from_chars takes only an optional minus sign and digits. So "5x" stops at 'x' and end differs
  // from the text's end, " 5" and "+5" give an error code, and a 20-digit value sets
  // result_out_of_range. With min 1, "limit=0" parses but fails the range, and the reply is
  // bad_field naming the parameter.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < min || v > max)
    return bad_field(name);
  return v;
}

// A sealed name needs at least 16 decoded bytes of ciphertext (the tag alone) and at most
// kMaxNameBytes, plus an IV of exactly 12 bytes. The first bad field's failure is returned.
Result<SealedName> sealed_name(const BodyObject& body) {
  auto ct = base64_field(body, "nameCt", 16, kMaxNameBytes);
  if (!ct) return ct.failure();
  auto iv = base64_field(body, "nameIv", 12, 12);
  if (!iv) return iv.failure();
  return SealedName{std::string(*ct), std::string(*iv)};
}

// The conversation id of the path; an id this service cannot have given names nothing.
Result<std::string> conversation_id(const httplib::Request& req) {
  // matches[1] is the regex capture of the id segment in the path. An id that fails plausible_id
  // answers 404 with the unknown-conversation message, not a field error.
  std::string id = req.matches[1];
  if (!plausible_id(id)) return fail(404, msg::kUnknownConversation);
  return id;
}

}  // namespace

void register_chat_routes(httplib::Server& server, const RouteContext& ctx, ChatStore& chat) {
  AccountStore& store = ctx.accounts;
  // Returns the caller's five stored chat key fields under their JSON names. A failure from
  // chat_keys is sent on unchanged.
  server.Get("/chat/keys/me", [&ctx, &store](const httplib::Request& req, httplib::Response& res) {
    auto uid = ctx.session_user(req);
    if (!uid) return send_error(res, 401, error_unauthorised());
    auto keys = store.chat_keys(*uid);
    if (!keys) return send_failure(res, keys.failure());
    send_json(res, 200,
              json{{"publicKey", keys->public_key},
                   {"wrappedPrivate", keys->wrapped_private},
                   {"wrapIv", keys->wrap_iv},
                   {"kdfSalt", keys->kdf_salt},
                   {"kdfIterations", keys->kdf_iterations}});
  });

  server.Put("/chat/keys", [&ctx, &store](const httplib::Request& req, httplib::Response& res) {
    auto uid = ctx.session_user(req);
    if (!uid) return send_error(res, 401, error_unauthorised());
    auto body = BodyObject::parse(req.body);
    if (!body) return send_failure(res, body.failure());
    // Any failure here, including a malformed or oversized base64 field, answers
    // bad_field("publicKey") rather than base64_field's own failure. The decode for the P-256
    // check runs only when pub succeeded, because || short-circuits.
    auto pub = base64_field(*body, "publicKey", 1, 512);
    if (!pub || !crypto::is_p256_public_key(*crypto::base64_decode(*pub)))
      return send_failure(res, bad_field("publicKey"));
    // PKCS#8 of a P-256 key plus the 16-byte tag; generous bounds for optional fields.
    auto wrapped = base64_field(*body, "wrappedPrivate", 48, 1024);
    if (!wrapped) return send_failure(res, wrapped.failure());
    // The IV and salt have fixed decoded lengths of 12 and 16 bytes, and the iteration count must
    // lie in 1..kMaxKdfIterations.
    auto wrap_iv = base64_field(*body, "wrapIv", 12, 12);
    if (!wrap_iv) return send_failure(res, wrap_iv.failure());
    auto salt = base64_field(*body, "kdfSalt", 16, 16);
    if (!salt) return send_failure(res, salt.failure());
    auto iterations = integer_field(*body, "kdfIterations", 1, kMaxKdfIterations);
    if (!iterations) return send_failure(res, iterations.failure());
    // All five checked values reach put_chat_keys together, stamped with ctx.now(). On success the
    // reply is an empty object.
    auto done =
        store.put_chat_keys(*uid,
                             ChatKeys{std::string(*pub), std::string(*wrapped),
                                      std::string(*wrap_iv), std::string(*salt), *iterations},
                             ctx.now());
    if (!done) return send_failure(res, done.failure());
    send_json(res, 200, json::object());
  });

  server.Get("/chat/profile", [&ctx, &store](const httplib::Request& req, httplib::Response& res) {
    auto uid = ctx.session_user(req);
    if (!uid) return send_error(res, 401, error_unauthorised());
    auto user = store.user(*uid);
    if (!user) return send_failure(res, user.failure());
    // email is the address as typed at registration, not the lower-cased key used for lookups.
    send_json(res, 200,
              json{{"id", user->id}, {"email", user->email}, {"displayName", user->display_name}});
  });

  server.Put("/chat/profile", [&ctx, &store](const httplib::Request& req, httplib::Response& res) {
    auto uid = ctx.session_user(req);
    if (!uid) return send_error(res, 401, error_unauthorised());
    auto body = BodyObject::parse(req.body);
    if (!body) return send_failure(res, body.failure());
    auto name = body->text("displayName");
    // A missing or non-text field, or a name that valid_one_line rejects with its bound of 100,
    // gets the same bad_field("displayName").
    if (!name || !valid_one_line(*name, 100)) return send_failure(res, bad_field("displayName"));
    store.set_display_name(*uid, *name);
    send_json(res, 200, json::object());
  });

  server.Post("/chat/verify-password", [&ctx, &store](const httplib::Request& req, httplib::Response& res) {
    auto uid = ctx.session_user(req);
    if (!uid) return send_error(res, 401, error_unauthorised());
    auto body = BodyObject::parse(req.body);
    if (!body) return send_failure(res, body.failure());
    auto key = auth_key_field(*body);
    if (!key) return send_failure(res, key.failure());
    // Success is an empty object. Any failure from check_password is sent as the store reports it.
    auto ok = store.check_password(*uid, *key);
    if (!ok) return send_failure(res, ok.failure());
    send_json(res, 200, json::object());
  });

  server.Get("/chat/lookup", [&ctx, &store](const httplib::Request& req, httplib::Response& res) {
    auto uid = ctx.session_user(req);
    if (!uid) return send_error(res, 401, error_unauthorised());
    auto email = trimmed_email(req.get_param_value("email"));
    if (!email) return send_error(res, 400, msg::kBadEmail);
    auto member = store.lookup(email_key(*email));
    if (!member) return send_failure(res, member.failure());
    // publicKey is empty for a member who has not set up chat, and the reply still succeeds with
    // 200.
    send_json(res, 200,
              json{{"id", member->user.id},
                   {"email", member->user.email},
                   {"displayName", member->user.display_name},
                   {"publicKey", member->public_key}});
  });

  server.Get("/chat/conversations",
             signed_in(ctx, [&chat](const httplib::Request&, httplib::Response& res,
                                    const std::string& uid) {
               // The list is wrapped under "data", as in the message page below.
               send_json(res, 200, json{{"data", chat.conversations(uid)}});
             }));

  server.Get("/chat/summary", signed_in(ctx, [&chat](const httplib::Request&,
                                                      httplib::Response& res,
                                                      const std::string& uid) {
               // Reports the caller's unread total as a single number.
               send_json(res, 200, json{{"unread", chat.unread_total(uid)}});
             }));

  server.Post("/chat/conversations",
              signed_in_with_body(ctx, [&ctx, &chat](const httplib::Request&,
                                                     httplib::Response& res,
                                                     const std::string& uid,
                                                     const BodyObject& body) {
                // kind must equal "team" or "direct" exactly, so the comparison is case-sensitive.
                const auto kind = body.text("kind");
                if (!kind || (*kind != "team" && *kind != "direct"))
                  return send_failure(res, bad_field("kind"));
                auto name = sealed_name(body);
                if (!name) return send_failure(res, name.failure());
                // The initial grants are read with 1 as the third argument, the slot where remove
                // and rotate pass their requested key version.
                auto grants = key_grants_field(body, "keys", 1);
                if (!grants) return send_failure(res, grants.failure());
                // create receives the caller as creator and ctx.now(), and its new id is the whole
                // reply.
                auto id = chat.create(uid, *kind, *name, *grants, ctx.now());
                if (!id) return send_failure(res, id.failure());
                send_json(res, 200, json{{"id", *id}});
              }));

  // A raw-string regex whose only capture group, one path segment without '/', is what
  // conversation_id reads as matches[1]. Each sub-route appends its own suffix.
  const std::string conversation = R"(/chat/conversations/([^/]+))";

  server.Delete(conversation, signed_in(ctx, [&chat](const httplib::Request& req,
                                                      httplib::Response& res,
                                                      const std::string& uid) {
                  auto id = conversation_id(req);
                  if (!id) return send_failure(res, id.failure());
                  answer_done(res, chat.remove(*id, uid));
                }));

  server.Get(conversation + "/messages",
             signed_in(ctx, [&chat](const httplib::Request& req, httplib::Response& res,
                                    const std::string& uid) {
               auto id = conversation_id(req);
               if (!id) return send_failure(res, id.failure());
               // after defaults to 0 and may be any non-negative value. limit defaults to
               // kMessagePage and is capped there, so "limit=0" or a value above the page size is
               // rejected, not clamped.
               auto after = query_integer(req, "after", 0, 0, INT64_MAX);
               if (!after) return send_failure(res, after.failure());
               auto limit = query_integer(req, "limit", kMessagePage, 1, kMessagePage);
               if (!limit) return send_failure(res, limit.failure());
               auto list = chat.messages(*id, uid, *after, *limit);
               if (!list) return send_failure(res, list.failure());
               // The page is moved into the JSON rather than copied.
               send_json(res, 200, json{{"data", std::move(*list)}});
             }));

  server.Post(conversation + "/messages",
              signed_in_with_body(ctx, [&ctx, &chat](const httplib::Request& req,
                                                     httplib::Response& res,
                                                     const std::string& uid,
                                                     const BodyObject& body) {
                auto id = conversation_id(req);
                if (!id) return send_failure(res, id.failure());
                // keyVersion starts at 1. The ciphertext must be 16 bytes to 32 KiB decoded and
                // the IV exactly 12, checked in this order so the first bad field is the one
                // named.
                auto version = integer_field(body, "keyVersion", 1, INT64_MAX);
                if (!version) return send_failure(res, version.failure());
                auto ct = base64_field(body, "ciphertext", 16, kMaxMessageBytes);
                if (!ct) return send_failure(res, ct.failure());
                auto iv = base64_field(body, "iv", 12, 12);
                if (!iv) return send_failure(res, iv.failure());
                auto sent = chat.send(*id, uid, NewMessage{*version, std::string(*ct),
                                                           std::string(*iv)},
                                      ctx.now());
                if (!sent) return send_failure(res, sent.failure());
                send_json(res, 200, json{{"id", *sent}});
              }));

  server.Post(conversation + "/read",
              signed_in_with_body(ctx, [&chat](const httplib::Request& req,
                                               httplib::Response& res, const std::string& uid,
                                               const BodyObject& body) {
                auto id = conversation_id(req);
                if (!id) return send_failure(res, id.failure());
                // lastId may be 0, the lower end of its range.
                auto last = integer_field(body, "lastId", 0, INT64_MAX);
                if (!last) return send_failure(res, last.failure());
                answer_done(res, chat.mark_read(*id, uid, *last));
              }));

  server.Post(conversation + "/leave",
              signed_in(ctx, [&chat](const httplib::Request& req, httplib::Response& res,
                                     const std::string& uid) {
                // Leaving reads no body, so it uses signed_in rather than signed_in_with_body.
                auto id = conversation_id(req);
                if (!id) return send_failure(res, id.failure());
                answer_done(res, chat.leave(*id, uid));
              }));

  server.Put(conversation + "/name",
             signed_in_with_body(ctx, [&chat](const httplib::Request& req,
                                              httplib::Response& res, const std::string& uid,
                                              const BodyObject& body) {
               auto id = conversation_id(req);
               if (!id) return send_failure(res, id.failure());
               auto name = sealed_name(body);
               if (!name) return send_failure(res, name.failure());
               answer_done(res, chat.rename(*id, uid, *name));
             }));

  server.Post(conversation + "/members",
              signed_in_with_body(ctx, [&ctx, &chat](const httplib::Request& req,
                                                     httplib::Response& res,
                                                     const std::string& uid,
                                                     const BodyObject& body) {
                auto id = conversation_id(req);
                if (!id) return send_failure(res, id.failure());
                const auto person = body.text("userId");
                // The target user's id must pass the same plausible_id test as conversation ids,
                // or the reply names "userId".
                if (!person || !plausible_id(*person)) return send_failure(res, bad_field("userId"));
                // versioned_grants_field is given the added person's id. Unlike remove and rotate,
                // no separate version field is read here.
                auto grants = versioned_grants_field(body, "keys", *person);
                if (!grants) return send_failure(res, grants.failure());
                answer_done(res, chat.add_member(*id, uid, *person, *grants, ctx.now()));
              }));

  server.Post(conversation + "/remove",
              signed_in_with_body(ctx, [&chat](const httplib::Request& req,
                                               httplib::Response& res, const std::string& uid,
                                               const BodyObject& body) {
                auto id = conversation_id(req);
                if (!id) return send_failure(res, id.failure());
                const auto person = body.text("userId");
                if (!person || !plausible_id(*person)) return send_failure(res, bad_field("userId"));
                // Removal requires an explicit key version of at least 1, and the grants are read
                // for that version before the store sees them.
                auto version = integer_field(body, "version", 1, INT64_MAX);
                if (!version) return send_failure(res, version.failure());
                auto grants = key_grants_field(body, "keys", *version);
                if (!grants) return send_failure(res, grants.failure());
                answer_done(res, chat.remove_member(*id, uid, *person, *version, *grants));
              }));

  server.Post(conversation + "/rotate",
              signed_in_with_body(ctx, [&chat](const httplib::Request& req,
                                               httplib::Response& res, const std::string& uid,
                                               const BodyObject& body) {
                auto id = conversation_id(req);
                if (!id) return send_failure(res, id.failure());
                // Rotation follows the same version-then-grants order as removal, without naming a
                // member.
                auto version = integer_field(body, "version", 1, INT64_MAX);
                if (!version) return send_failure(res, version.failure());
                auto grants = key_grants_field(body, "keys", *version);
                if (!grants) return send_failure(res, grants.failure());
                answer_done(res, chat.rotate(*id, uid, *version, *grants));
              }));
}

}  // namespace kestrel
