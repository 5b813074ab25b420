/*
 * Registers the HTTP routes for organisation notes: list, create, replace and delete. Each handler
 * is wrapped in signed_in or signed_in_with_body, which give it the caller's uid and, for writes,
 * the parsed body object. The handler checks the path id and the sealed body here, then calls
 * NoteStore and sends any failure with the status that failure carries. Membership, permission and
 * key-version checks are done by the store.
 */
#include "note_routes.h"

#include "http_util.h"
#include "key_grants.h"
#include "messages.h"

namespace kestrel {

using nlohmann::json;

namespace {

// Decoded bytes of a note's ciphertext (tag included): a long thesis fits several times over.
constexpr std::size_t kMaxNoteBytes = 32 * 1024;

// Checks the fields in this order and returns the first failure. keyVersion must be at least 1. ct
// must decode to between 16 and kMaxNoteBytes bytes. iv must decode to exactly 12 bytes.
Result<SealedNote> sealed_note(const BodyObject& body) {
  auto version = integer_field(body, "keyVersion", 1, INT64_MAX);
  if (!version) return version.failure();
  auto ct = base64_field(body, "ct", 16, kMaxNoteBytes);
  if (!ct) return ct.failure();
  auto iv = base64_field(body, "iv", 12, 12);
  if (!iv) return iv.failure();
  return SealedNote{*version, std::string(*ct), std::string(*iv)};
}

// A malformed id gets the same 404 and text as an unknown note, so a bad id and a missing note
// answer alike without a database read.
Result<std::string> note_id(const httplib::Request& req) {
  std::string id = req.matches[1];
  if (!plausible_id(id)) return fail(404, msg::kUnknownNote);
  return id;
}

}  // namespace

void register_note_routes(httplib::Server& server, const RouteContext& ctx, NoteStore& notes) {
  server.Get("/notes", signed_in(ctx, [&notes](const httplib::Request&, httplib::Response& res,
                                               const std::string& uid) {
               auto list = notes.list(uid);
               if (!list) return send_failure(res, list.failure());
               // The list goes under "data", not as a bare array.
               send_json(res, 200, json{{"data", std::move(*list)}});
             }));

  server.Post("/notes", signed_in_with_body(ctx, [&ctx, &notes](const httplib::Request&,
                                                                httplib::Response& res,
                                                                const std::string& uid,
                                                                const BodyObject& body) {
                auto note = sealed_note(body);
                if (!note) return send_failure(res, note.failure());
                // The time comes from the route context and is passed in, so the store never reads
                // a clock itself.
                auto id = notes.create(uid, *note, ctx.now());
                if (!id) return send_failure(res, id.failure());
                send_json(res, 200, json{{"id", *id}});
              }));

  server.Put(R"(/notes/([^/]+))",
             signed_in_with_body(ctx, [&ctx, &notes](const httplib::Request& req,
                                                     httplib::Response& res,
                                                     const std::string& uid,
                                                     const BodyObject& body) {
               // The id is checked before the body, so a bad id answers 404 even when the body is
               // invalid too.
               auto id = note_id(req);
               if (!id) return send_failure(res, id.failure());
               auto note = sealed_note(body);
               if (!note) return send_failure(res, note.failure());
               answer_done(res, notes.update(uid, *id, *note, ctx.now()));
             }));

  server.Delete(R"(/notes/([^/]+))",
                signed_in(ctx, [&notes](const httplib::Request& req, httplib::Response& res,
                                        const std::string& uid) {
                  // Delete has no body; only the path id is checked before the store decides.
                  auto id = note_id(req);
                  if (!id) return send_failure(res, id.failure());
                  answer_done(res, notes.remove(uid, *id));
                }));
}

}  // namespace kestrel
