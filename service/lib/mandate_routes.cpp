/*
 * Registers the HTTP routes for mandates: listing, creating, updating content, granting access,
 * replacing the key and deleting. Each handler validates the path id and the body fields in a
 * fixed order and answers with the first failure. Only then does it call one MandateStore method,
 * which does the permission and version checks against the database. A malformed mandate id gets
 * the same answer as an unknown one.
 */
#include "mandate_routes.h"

#include <set>

#include "http_util.h"
#include "key_grants.h"
#include "messages.h"

namespace kestrel {

using nlohmann::json;

namespace {

// Decoded bytes (tag included) of a mandate's sealed name and data; the data holds every
// position with its transactions.
constexpr std::size_t kMaxMandateNameBytes = 1024;
constexpr std::size_t kMaxMandateDataBytes = 4 * 1024 * 1024;

// The three roles accepted here are the same three that the mandate_access table's CHECK
// constraint allows.
bool valid_right(const std::string& role) {
  return role == "viewer" || role == "editor" || role == "manager";
}

// Each ciphertext needs from 16 decoded bytes up to its limit, and each iv exactly 12. The checks
// run in field order, so a body that is bad in several fields reports nameCt first.
Result<SealedMandate> sealed_mandate(const BodyObject& body) {
  auto name_ct = base64_field(body, "nameCt", 16, kMaxMandateNameBytes);
  if (!name_ct) return name_ct.failure();
  auto name_iv = base64_field(body, "nameIv", 12, 12);
  if (!name_iv) return name_iv.failure();
  auto data_ct = base64_field(body, "dataCt", 16, kMaxMandateDataBytes);
  if (!data_ct) return data_ct.failure();
  auto data_iv = base64_field(body, "dataIv", 12, 12);
  if (!data_iv) return data_iv.failure();
  return SealedMandate{std::string(*name_ct), std::string(*name_iv), std::string(*data_ct),
                       std::string(*data_iv)};
}

// Every entry must be an object with an id-shaped userId and a valid role. A person listed twice
// fails the whole field as bad_field("access"), unlike grant lists, which report kDuplicateGrant.
// The creator may be left out, since MandateStore::create adds them.
Result<std::vector<AccessEntry>> access_field(const BodyObject& body) {
  auto list = body.structured("access");
  if (!list || !list->is_array() || list->size() > kMaxMembers) return bad_field("access");
  std::vector<AccessEntry> out;
  std::set<std::string> seen;
  for (const json& e : *list) {
    const json user = e.is_object() ? e.value("userId", json()) : json();
    const json role = e.is_object() ? e.value("role", json()) : json();
    if (!user.is_string() || !plausible_id(user.get<std::string>()) || !role.is_string() ||
        !valid_right(role.get<std::string>()) || !seen.insert(user.get<std::string>()).second)
      return bad_field("access");
    out.push_back({user.get<std::string>(), role.get<std::string>()});
  }
  return out;
}

// A capture that is not UUID text gets 404 kUnknownMandate, the same answer as an id that names
// nothing, before any database work.
Result<std::string> mandate_id(const httplib::Request& req) {
  std::string id = req.matches[1];
  if (!plausible_id(id)) return fail(404, msg::kUnknownMandate);
  return id;
}

}  // namespace

void register_mandate_routes(httplib::Server& server, const RouteContext& ctx,
                             MandateStore& mandates) {
  // The store's array is sent inside an object under "data".
  server.Get("/mandates", signed_in(ctx, [&mandates](const httplib::Request&,
                                                     httplib::Response& res,
                                                     const std::string& uid) {
               auto list = mandates.list(uid);
               if (!list) return send_failure(res, list.failure());
               send_json(res, 200, json{{"data", std::move(*list)}});
             }));

  server.Post("/mandates", signed_in_with_body(ctx, [&ctx, &mandates](const httplib::Request&,
                                                                      httplib::Response& res,
                                                                      const std::string& uid,
                                                                      const BodyObject& body) {
                auto content = sealed_mandate(body);
                if (!content) return send_failure(res, content.failure());
                // Grants on create are tagged with key version 1, the key_version that
                // MandateStore::create writes for a new mandate.
                auto grants = key_grants_field(body, "keys", 1);
                if (!grants) return send_failure(res, grants.failure());
                auto access = access_field(body);
                if (!access) return send_failure(res, access.failure());
                auto id = mandates.create(uid, *content, *grants, std::move(*access), ctx.now());
                if (!id) return send_failure(res, id.failure());
                send_json(res, 200, json{{"id", *id}});
              }));

  const std::string mandate = R"(/mandates/([^/]+))";

  server.Put(mandate, signed_in_with_body(ctx, [&ctx, &mandates](const httplib::Request& req,
                                                                 httplib::Response& res,
                                                                 const std::string& uid,
                                                                 const BodyObject& body) {
               auto id = mandate_id(req);
               if (!id) return send_failure(res, id.failure());
               // baseVersion is the content version the client edited, and keyVersion is the key
               // it sealed with. The store answers 409 when either differs from the stored value,
               // so a stale edit is not applied.
               auto base = integer_field(body, "baseVersion", 1, INT64_MAX);
               if (!base) return send_failure(res, base.failure());
               auto key_version = integer_field(body, "keyVersion", 1, INT64_MAX);
               if (!key_version) return send_failure(res, key_version.failure());
               auto content = sealed_mandate(body);
               if (!content) return send_failure(res, content.failure());
               answer_done(res,
                           mandates.update(uid, *id, *base, *key_version, *content, ctx.now()));
             }));

  server.Post(mandate + "/access",
              signed_in_with_body(ctx, [&ctx, &mandates](const httplib::Request& req,
                                                         httplib::Response& res,
                                                         const std::string& uid,
                                                         const BodyObject& body) {
                auto id = mandate_id(req);
                if (!id) return send_failure(res, id.failure());
                const auto person = body.text("userId");
                // userId and role are required; a missing, null or non-string value fails like a
                // malformed one.
                if (!person || !plausible_id(*person)) return send_failure(res, bad_field("userId"));
                const auto role = body.text("role");
                if (!role || !valid_right(*role)) return send_failure(res, bad_field("role"));
                std::optional<KeyGrant> grant;
                // A grant is read only when either key field is present, and then both must be
                // valid. It carries version 0, which set_access replaces with the mandate's
                // current key version. The store requires a grant only when the person has no
                // access yet.
                if (body.has("wrappedKey") || body.has("wrapIv")) {
                  auto given = single_grant_fields(body, *person, 0);
                  if (!given) return send_failure(res, given.failure());
                  grant = *given;
                }
                answer_done(res, mandates.set_access(uid, *id, AccessEntry{*person, *role}, grant,
                                                     ctx.now()));
              }));

  server.Post(mandate + "/rekey",
              signed_in_with_body(ctx, [&ctx, &mandates](const httplib::Request& req,
                                                         httplib::Response& res,
                                                         const std::string& uid,
                                                         const BodyObject& body) {
                auto id = mandate_id(req);
                if (!id) return send_failure(res, id.failure());
                std::optional<std::string> revoke;
                // revoke is optional, but once named it must be id text; a null or numeric value
                // fails as bad_field("revoke").
                if (body.has("revoke")) {
                  revoke = body.text("revoke");
                  if (!revoke || !plausible_id(*revoke))
                    return send_failure(res, bad_field("revoke"));
                }
                auto base = integer_field(body, "baseVersion", 1, INT64_MAX);
                if (!base) return send_failure(res, base.failure());
                auto key_version = integer_field(body, "keyVersion", 1, INT64_MAX);
                if (!key_version) return send_failure(res, key_version.failure());
                // The new grants are tagged with the requested keyVersion, which the store accepts
                // only as current + 1: from key version 2, the client must send 3.
                auto grants = key_grants_field(body, "keys", *key_version);
                if (!grants) return send_failure(res, grants.failure());
                auto content = sealed_mandate(body);
                if (!content) return send_failure(res, content.failure());
                answer_done(res, mandates.rekey(uid, *id, revoke, *base, *key_version, *grants,
                                                *content, ctx.now()));
              }));

  // Only managers may delete; the store's managed() check enforces this.
  server.Delete(mandate, signed_in(ctx, [&mandates](const httplib::Request& req,
                                                    httplib::Response& res,
                                                    const std::string& uid) {
                  auto id = mandate_id(req);
                  if (!id) return send_failure(res, id.failure());
                  answer_done(res, mandates.remove(uid, *id));
                }));
}

}  // namespace kestrel
