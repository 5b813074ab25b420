/*
 * Registers the HTTP routes for the caller's organisation: reading it, creating, renaming,
 * leaving, inviting, changing roles, removing members and rotating its key. Each handler is
 * wrapped by signed_in or signed_in_with_body, which hand it the caller's uid and, for the latter,
 * the parsed body. The handler checks the shape of the fields here, then passes them to OrgStore,
 * which decides who may do what and which key version applies; answer_done writes the store's
 * result. The handlers capture org and ctx by reference, so both must outlive the server.
 */
#include "org_routes.h"

#include "http_util.h"
#include "messages.h"
#include "text.h"

namespace kestrel {

using nlohmann::json;

namespace {

// The organisation's name: one line of at most this many characters, blanks around removed.
constexpr std::size_t kMaxOrgName = 100;

// Trims blanks and tabs at both ends, then checks the rest as one line within kMaxOrgName. For
// example "  Acme \t" gives first 2 and last 5, so substr(2, 4) is "Acme".
Result<std::string> org_name(const BodyObject& body) {
  auto name = body.text("name");
  if (!name) return bad_field("name");
  const auto first = name->find_first_not_of(" \t");
  // A missing, empty or all-blank name stops here, before npos could enter the length arithmetic
  // below.
  if (first == std::string::npos) return bad_field("name");
  std::string trimmed = name->substr(first, name->find_last_not_of(" \t") - first + 1);
  if (!valid_one_line(trimmed, kMaxOrgName)) return bad_field("name");
  return trimmed;
}

// Only "admin" and "member" are accepted, so no route can hand out "owner". Ownership comes only
// from create or from the deletion trigger in the store.
Result<std::string> member_role(const BodyObject& body) {
  auto role = body.text("role");
  if (!role || (*role != "admin" && *role != "member")) return bad_field("role");
  return *role;
}

// Takes the single path segment captured by the route's regex. An implausible id answers the same
// 404 as an unknown member.
Result<std::string> person_in_path(const httplib::Request& req) {
  std::string id = req.matches[1];
  if (!plausible_id(id)) return fail(404, msg::kNotAMember);
  return id;
}

}  // namespace

void register_org_routes(httplib::Server& server, const RouteContext& ctx, OrgStore& org) {
  // When the caller belongs to no organisation, get returns null and the answer is {"org": null}
  // with status 200.
  server.Get("/org", signed_in(ctx, [&org](const httplib::Request&, httplib::Response& res,
                                           const std::string& uid) {
               send_json(res, 200, json{{"org", org.get(uid)}});
             }));

  server.Post("/org", signed_in_with_body(ctx, [&ctx, &org](const httplib::Request&,
                                                            httplib::Response& res,
                                                            const std::string& uid,
                                                            const BodyObject& body) {
                auto name = org_name(body);
                if (!name) return send_failure(res, name.failure());
                auto key = body.structured("key");
                if (!key || !key->is_object()) return send_failure(res, bad_field("key"));
                // The key object is serialised again because single_grant_fields takes a
                // BodyObject. The string must stay alive as long as inner.
                const std::string text = key->dump();  // the parsed fields refer into it
                auto inner = BodyObject::parse(text);
                if (!inner) return send_failure(res, bad_field("key"));
                // Version 1 matches the key_version that OrgStore::create writes for a new
                // organisation.
                auto grant = single_grant_fields(*inner, uid, 1);
                if (!grant) return send_failure(res, bad_field("key"));
                answer_done(res, org.create(uid, *name, *grant, ctx.now()));
              }));

  server.Put("/org/name", signed_in_with_body(ctx, [&org](const httplib::Request&,
                                                          httplib::Response& res,
                                                          const std::string& uid,
                                                          const BodyObject& body) {
               auto name = org_name(body);
               if (!name) return send_failure(res, name.failure());
               answer_done(res, org.rename(uid, *name));
             }));

  server.Post("/org/leave", signed_in(ctx, [&org](const httplib::Request&, httplib::Response& res,
                                                  const std::string& uid) {
                answer_done(res, org.leave(uid));
              }));

  server.Post("/org/members", signed_in_with_body(ctx, [&ctx, &org](const httplib::Request&,
                                                                    httplib::Response& res,
                                                                    const std::string& uid,
                                                                    const BodyObject& body) {
                // Only the id's form is checked here. Whether the person has a public key and
                // belongs to no organisation is checked by the store.
                const auto person = body.text("userId");
                if (!person || !plausible_id(*person)) return send_failure(res, bad_field("userId"));
                auto role = member_role(body);
                if (!role) return send_failure(res, role.failure());
                // The grants are checked against the organisation's current key version inside
                // OrgStore::invite.
                auto grants = versioned_grants_field(body, "keys", *person);
                if (!grants) return send_failure(res, grants.failure());
                answer_done(res, org.invite(uid, *person, *role, *grants, ctx.now()));
              }));

  server.Post(R"(/org/members/([^/]+)/role)",
              signed_in_with_body(ctx, [&org](const httplib::Request& req, httplib::Response& res,
                                              const std::string& uid, const BodyObject& body) {
                auto person = person_in_path(req);
                if (!person) return send_failure(res, person.failure());
                auto role = member_role(body);
                if (!role) return send_failure(res, role.failure());
                answer_done(res, org.set_role(uid, *person, *role));
              }));

  server.Post(R"(/org/members/([^/]+)/remove)",
              signed_in_with_body(ctx, [&org](const httplib::Request& req, httplib::Response& res,
                                              const std::string& uid, const BodyObject& body) {
                auto person = person_in_path(req);
                if (!person) return send_failure(res, person.failure());
                // This range only rejects versions below 1. The store also requires exactly the
                // current version plus one and answers 409 otherwise.
                auto version = integer_field(body, "version", 1, INT64_MAX);
                if (!version) return send_failure(res, version.failure());
                auto grants = key_grants_field(body, "keys", *version);
                if (!grants) return send_failure(res, grants.failure());
                answer_done(res, org.remove_member(uid, *person, *version, *grants));
              }));

  // The caller must send grants for the next version; the store checks that they cover every
  // member who holds a chat key.
  server.Post("/org/rotate", signed_in_with_body(ctx, [&org](const httplib::Request&,
                                                             httplib::Response& res,
                                                             const std::string& uid,
                                                             const BodyObject& body) {
                auto version = integer_field(body, "version", 1, INT64_MAX);
                if (!version) return send_failure(res, version.failure());
                auto grants = key_grants_field(body, "keys", *version);
                if (!grants) return send_failure(res, grants.failure());
                answer_done(res, org.rotate(uid, *version, *grants));
              }));
}

}  // namespace kestrel
