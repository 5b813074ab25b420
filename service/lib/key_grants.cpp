/*
 * Checks the key grants a client sends, compares them with the people and versions on record, and
 * reads and writes grant and member rows. grant_list does the shape checks shared by both list
 * forms. key_grants_field and versioned_grants_field add a per-entry id or version and reject
 * repeats. Callers then apply grants_cover or grants_reach before store_grants writes the rows.
 */
#include "key_grants.h"

#include "messages.h"
#include "routes.h"

namespace kestrel {

using nlohmann::json;

namespace {

// Passes `bytes` as both bounds of is_base64_of; a value that is not a JSON string fails before
// any decoding.
bool base64_text(const json& v, std::size_t bytes) {
  return v.is_string() && is_base64_of(v.get_ref<const std::string&>(), bytes, bytes);
}

// Any bad entry fails the whole field with bad_field naming the field, not the entry; a list
// longer than kMaxMembers fails the same way.
Result<std::vector<json>> grant_list(const BodyObject& body, const std::string& field) {
  auto list = body.structured(field);
  if (!list || !list->is_array() || list->size() > kMaxMembers) return bad_field(field);
  std::vector<json> out;
  for (auto& entry : *list) {
    // value() throws on a non-object, so is_object is tested first; a missing key gives the null
    // default, which base64_text rejects.
    if (!entry.is_object() || !base64_text(entry.value("wrappedKey", json()), 48) ||
        !base64_text(entry.value("wrapIv", json()), 12))
      return bad_field(field);
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace

// Only 36-character lowercase UUID text passes: dashes at 8, 13, 18 and 23, hex digits elsewhere.
// So 123e4567-e89b-12d3-a456-426614174000 passes, and the same text in capitals fails.
bool plausible_id(const std::string& id) {
  if (id.size() != 36) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

Result<std::vector<KeyGrant>> key_grants_field(const BodyObject& body, const std::string& field,
                                               std::int64_t version) {
  auto list = grant_list(body, field);
  if (!list) return list.failure();
  std::vector<KeyGrant> out;
  std::set<std::string> seen;
  for (const json& e : *list) {
    const json user = e.value("userId", json());
    if (!user.is_string() || !plausible_id(user.get<std::string>())) return bad_field(field);
    // A repeated person is a 400 of its own (kDuplicateGrant), not a bad field.
    if (!seen.insert(user.get<std::string>()).second) return fail(400, msg::kDuplicateGrant);
    out.push_back({user.get<std::string>(), version, e["wrappedKey"], e["wrapIv"]});
  }
  return out;
}

Result<std::vector<KeyGrant>> versioned_grants_field(const BodyObject& body,
                                                     const std::string& field,
                                                     const std::string& recipient) {
  auto list = grant_list(body, field);
  if (!list) return list.failure();
  std::vector<KeyGrant> out;
  std::set<std::int64_t> seen;
  for (const json& e : *list) {
    const json version = e.value("version", json());
    // Versions start at 1 and may appear at most once.
    if (!version.is_number_integer() || version.get<std::int64_t>() < 1) return bad_field(field);
    if (!seen.insert(version.get<std::int64_t>()).second) return fail(400, msg::kDuplicateGrant);
    out.push_back({recipient, version.get<std::int64_t>(), e["wrappedKey"], e["wrapIv"]});
  }
  // An empty list is refused here, while key_grants_field accepts one.
  if (out.empty()) return bad_field(field);
  return out;
}

// With current = 3, versions {1, 2, 3} pass; {1, 2} lacks 3 and {2, 4} exceeds it, and both give
// 409 kKeyVersionStale.
Result<Done> grants_reach(const std::vector<KeyGrant>& grants, std::int64_t current) {
  bool has_current = false;
  for (const auto& g : grants) {
    if (g.version > current) return fail(409, msg::kKeyVersionStale);
    has_current = has_current || g.version == current;
  }
  if (!has_current) return fail(409, msg::kKeyVersionStale);
  return Done{};
}

Result<KeyGrant> single_grant_fields(const BodyObject& body, const std::string& recipient,
                                     std::int64_t version) {
  auto wrapped = base64_field(body, "wrappedKey", 48, 48);
  if (!wrapped) return wrapped.failure();
  auto iv = base64_field(body, "wrapIv", 12, 12);
  if (!iv) return iv.failure();
  return KeyGrant{recipient, version, std::string(*wrapped), std::string(*iv)};
}

// Compares sets: for recipients {a, b}, grants to {a} or to {a, b, c} both give 409
// kGrantsMismatch.
Result<Done> grants_cover(const std::vector<KeyGrant>& grants,
                          const std::set<std::string>& recipients) {
  std::set<std::string> given;
  for (const auto& g : grants) given.insert(g.user_id);
  if (given != recipients) return fail(409, msg::kGrantsMismatch);
  return Done{};
}

// The LEFT JOIN keeps a row for any existing user: no row means no account (404), and a row with a
// null key means no chat keys (409).
Result<std::string> public_key_of(sql::Connection& conn, const std::string& user_id, bool self) {
  auto st = conn.prepare(
      "SELECT k.public_key FROM users u LEFT JOIN chat_keys k ON k.user_id = u.id WHERE u.id = ?");
  st.bind(1, user_id);
  if (!st.step()) return fail(404, msg::kUnknownUser);
  if (st.is_null(0)) return fail(409, self ? msg::kNoChatSetUp : msg::kPersonWithoutChat);
  return st.text(0);
}

void store_grants(sql::Connection& conn, const GrantTable& t, const std::string& owner_id,
                  const std::vector<KeyGrant>& grants, const std::string& granter,
                  const std::string& granter_public_key) {
  // INSERT OR REPLACE overwrites an earlier row with the same primary key; for mandate_keys that
  // key is the (mandate, user, version) triple.
  const std::string sql = std::string("INSERT OR REPLACE INTO ") + t.table + " (" + t.owner +
                          ", version, user_id, wrapped_key, wrap_iv, wrapped_by,"
                          " wrapped_by_public_key) VALUES (?, ?, ?, ?, ?, ?, ?)";
  for (const auto& g : grants) {
    conn.prepare(sql)
        .bind(1, owner_id)
        .bind(2, g.version)
        .bind(3, g.user_id)
        .bind(4, g.wrapped_key)
        .bind(5, g.wrap_iv)
        .bind(6, granter)
        .bind(7, granter_public_key)
        .run();
  }
}

json grants_for(sql::Connection& conn, const GrantTable& t, const std::string& owner_id,
                const std::string& user) {
  auto st = conn.prepare(std::string("SELECT version, wrapped_key, wrap_iv, wrapped_by_public_key"
                                     " FROM ") +
                         t.table + " WHERE " + t.owner + " = ? AND user_id = ? ORDER BY version");
  st.bind(1, owner_id).bind(2, user);
  json out = json::array();
  while (st.step())
    out.push_back(json{{"version", st.int64(0)},
                       {"wrappedKey", st.text(1)},
                       {"wrapIv", st.text(2)},
                       {"wrappedByPublicKey", st.text(3)}});
  return out;
}

json members_json(sql::Connection& conn, const char* members_table, const char* owner,
                  const std::string& owner_id) {
  // Members without chat keys still appear through the LEFT JOIN, with publicKey "". Rowid order
  // follows insertion into the members table.
  auto st = conn.prepare(std::string("SELECT u.id, u.email, u.display_name, m.role, k.public_key FROM ") +
                         members_table +
                         " m JOIN users u ON u.id = m.user_id LEFT JOIN chat_keys k ON k.user_id = "
                         "m.user_id WHERE m." +
                         owner + " = ? ORDER BY m.rowid");
  st.bind(1, owner_id);
  json out = json::array();
  while (st.step())
    out.push_back(json{{"id", st.text(0)},
                       {"email", st.text(1)},
                       {"displayName", st.text(2)},
                       {"role", st.text(3)},
                       {"publicKey", st.is_null(4) ? std::string() : st.text(4)}});
  return out;
}

}  // namespace kestrel
