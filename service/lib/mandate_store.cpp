/*
 * Keeps mandates in SQLite: sealed content with a content version and a key version, a role for
 * each person, and a wrapped copy of each key version for each person. open creates the tables and
 * a trigger that runs when someone leaves an organisation. The trigger drops their access and keys
 * there, flags the affected mandates for a new key, promotes a successor where no manager remains
 * and deletes mandates nobody can open. Each write method takes the writer, opens a transaction,
 * checks the caller's right through access_of or managed, validates versions and grants, writes,
 * and commits only at the end, so an early return commits nothing.
 */
#include "mandate_store.h"

#include <map>
#include <set>

#include "clock.h"
#include "crypto.h"
#include "messages.h"
#include "org_store.h"

namespace kestrel {

using nlohmann::json;

namespace {

// Access ends with membership of the organisation (leaving, removal, a deleted account): the
// person still knows the key, so the mandate is flagged for a new one; a mandate whose last
// manager went is managed by the next person with access (editors first); one that nobody can
// open any more is removed.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS mandates (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
  name_ct TEXT NOT NULL,
  name_iv TEXT NOT NULL,
  data_ct TEXT NOT NULL,
  data_iv TEXT NOT NULL,
  version INTEGER NOT NULL,
  key_version INTEGER NOT NULL,
  needs_rotation INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS mandates_org ON mandates(org_id);
CREATE TABLE IF NOT EXISTS mandate_access (
  mandate_id TEXT NOT NULL REFERENCES mandates(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL,
  role TEXT NOT NULL CHECK (role IN ('viewer', 'editor', 'manager')),
  PRIMARY KEY (mandate_id, user_id)
);
CREATE INDEX IF NOT EXISTS mandate_access_user ON mandate_access(user_id);
CREATE TABLE IF NOT EXISTS mandate_keys (
  mandate_id TEXT NOT NULL REFERENCES mandates(id) ON DELETE CASCADE,
  version INTEGER NOT NULL,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  wrapped_key TEXT NOT NULL,
  wrap_iv TEXT NOT NULL,
  wrapped_by TEXT NOT NULL,
  wrapped_by_public_key TEXT NOT NULL,
  PRIMARY KEY (mandate_id, user_id, version)
) WITHOUT ROWID;
CREATE TRIGGER IF NOT EXISTS mandate_access_ends_with_membership AFTER DELETE ON org_members
BEGIN
  UPDATE mandates SET needs_rotation = 1 WHERE org_id = OLD.org_id
    AND id IN (SELECT mandate_id FROM mandate_access WHERE user_id = OLD.user_id);
  DELETE FROM mandate_keys WHERE user_id = OLD.user_id
    AND mandate_id IN (SELECT id FROM mandates WHERE org_id = OLD.org_id);
  DELETE FROM mandate_access WHERE user_id = OLD.user_id
    AND mandate_id IN (SELECT id FROM mandates WHERE org_id = OLD.org_id);
  UPDATE mandate_access SET role = 'manager' WHERE rowid IN (
    SELECT (SELECT a.rowid FROM mandate_access a WHERE a.mandate_id = m.id
            ORDER BY a.role = 'editor' DESC, a.rowid LIMIT 1)
    FROM mandates m WHERE m.org_id = OLD.org_id AND NOT EXISTS (
      SELECT 1 FROM mandate_access x WHERE x.mandate_id = m.id AND x.role = 'manager'));
  DELETE FROM mandates WHERE org_id = OLD.org_id AND NOT EXISTS (
    SELECT 1 FROM mandate_access a WHERE a.mandate_id = mandates.id);
END;
)sql";

// The grant rows of mandates: mandate_keys, keyed by mandate_id, as used by store_grants.
const GrantTable kGrants{"mandate_keys", "mandate_id"};

// The caller's row for one mandate: the role plus the mandate's current content and key versions,
// read together inside the caller's transaction.
struct MandateAccess {
  std::string org_id;
  std::string role;
  std::int64_t version = 0;
  std::int64_t key_version = 0;
  bool edits() const { return role == "editor" || role == "manager"; }
  bool manages() const { return role == "manager"; }
};

// The caller's right on a mandate of their organisation; a mandate they have no access to does
// not exist for them (404).
Result<MandateAccess> access_of(sql::Connection& conn, const std::string& user,
                                const std::string& id) {
  // The caller's organisation is looked up first and the mandate must belong to it, so an id from
  // another organisation is also 404.
  auto org = org_membership(conn, user);
  if (!org) return org.failure();
  auto st = conn.prepare(
      "SELECT a.role, m.version, m.key_version FROM mandates m"
      " JOIN mandate_access a ON a.mandate_id = m.id AND a.user_id = ?"
      " WHERE m.id = ? AND m.org_id = ?");
  st.bind(1, user).bind(2, id).bind(3, org->org_id);
  if (!st.step()) return fail(404, msg::kUnknownMandate);
  return MandateAccess{org->org_id, st.text(0), st.int64(1), st.int64(2)};
}

// access_of's failure passes through unchanged, so having no access stays 404, while access
// without the manager role is 403.
Result<MandateAccess> managed(sql::Connection& conn, const std::string& user,
                              const std::string& id) {
  auto a = access_of(conn, user, id);
  if (a && !a->manages()) return fail(403, msg::kMandateManagersOnly);
  return a;
}

// The 409 carries the stored content version in `extra`: baseVersion 4 against stored version 5
// yields version 5 in the failure.
Failure conflict(std::int64_t current) {
  Failure f = fail(409, msg::kMandateConflict);
  f.extra["version"] = current;
  return f;
}

// COUNT(*) always returns one row, so a single step() is enough. Callers use it after a change to
// find a mandate left without a manager.
std::int64_t managers(sql::Connection& conn, const std::string& id) {
  auto st =
      conn.prepare("SELECT COUNT(*) FROM mandate_access WHERE mandate_id = ? AND role = 'manager'");
  st.bind(1, id);
  st.step();
  return st.int64(0);
}

// Whether `person` is in the organisation `org`.
bool in_org(sql::Connection& conn, const std::string& org, const std::string& person) {
  auto st = conn.prepare("SELECT 1 FROM org_members WHERE org_id = ? AND user_id = ?");
  st.bind(1, org).bind(2, person);
  return st.step();
}

// Overwrites all four sealed fields and both versions at once; callers pass the incremented
// content version and the key version to keep.
void store_content(sql::Connection& conn, const std::string& id, const SealedMandate& c,
                   std::int64_t version, std::int64_t key_version, std::int64_t now) {
  conn.prepare(
          "UPDATE mandates SET name_ct = ?, name_iv = ?, data_ct = ?, data_iv = ?, version = ?,"
          " key_version = ?, updated_at = ? WHERE id = ?")
      .bind(1, c.name_ct)
      .bind(2, c.name_iv)
      .bind(3, c.data_ct)
      .bind(4, c.data_iv)
      .bind(5, version)
      .bind(6, key_version)
      .bind(7, now)
      .bind(8, id)
      .run();
}

}  // namespace

// The schema, trigger included, runs on the writer connection each time the store opens; IF NOT
// EXISTS lets it run again, and any exception becomes a 500.
Result<std::unique_ptr<MandateStore>> MandateStore::open(sql::Database& db) {
  try {
    db.writer()->exec(kSchema);
  } catch (const std::exception& e) {
    return fail(500, e.what());
  }
  return std::unique_ptr<MandateStore>(new MandateStore(db));
}

Result<json> MandateStore::list(const std::string& user) {
  auto r = db_.reader();
  auto org = org_membership(*r, user);
  if (!org) return org.failure();
  // Three queries for the whole list (not three per mandate): the records, everybody's access
  // and the caller's keys, put together by mandate id.
  json out = json::array();
  // Maps each mandate id to its position in `out`, so the access and key rows of the later queries
  // land in the right record.
  std::map<std::string, std::size_t> index;
  {
    auto st = r->prepare(
        "SELECT m.id, m.name_ct, m.name_iv, m.data_ct, m.data_iv, m.version, m.key_version,"
        " m.needs_rotation, a.role, m.updated_at FROM mandates m"
        " JOIN mandate_access a ON a.mandate_id = m.id AND a.user_id = ?"
        " WHERE m.org_id = ? ORDER BY m.created_at, m.id");
    st.bind(1, user).bind(2, org->org_id);
    while (st.step()) {
      index[st.text(0)] = out.size();
      out.push_back(json{{"id", st.text(0)},
                         {"nameCt", st.text(1)},
                         {"nameIv", st.text(2)},
                         {"dataCt", st.text(3)},
                         {"dataIv", st.text(4)},
                         {"version", st.int64(5)},
                         {"keyVersion", st.int64(6)},
                         {"needsRotation", st.int64(7) != 0},
                         {"role", st.text(8)},
                         {"updatedAt", iso_instant(st.int64(9))},
                         {"access", json::array()},
                         {"keys", json::array()}});
    }
  }
  {
    // Self-join: `mine` picks the mandates the caller can open, and `x` returns every person's
    // role on them, so each record lists everyone with access.
    auto st = r->prepare(
        "SELECT x.mandate_id, x.user_id, x.role FROM mandate_access mine"
        " JOIN mandate_access x ON x.mandate_id = mine.mandate_id"
        " JOIN mandates m ON m.id = mine.mandate_id"
        " WHERE mine.user_id = ? AND m.org_id = ? ORDER BY x.rowid");
    st.bind(1, user).bind(2, org->org_id);
    while (st.step()) {
      const auto it = index.find(std::string(st.view(0)));
      if (it != index.end())
        out[it->second]["access"].push_back(json{{"userId", st.text(1)}, {"role", st.text(2)}});
    }
  }
  {
    // Only the caller's own grants are read, so wrapped keys addressed to others are not sent.
    auto st = r->prepare(
        "SELECT k.mandate_id, k.version, k.wrapped_key, k.wrap_iv, k.wrapped_by_public_key"
        " FROM mandate_keys k JOIN mandates m ON m.id = k.mandate_id"
        " WHERE k.user_id = ? AND m.org_id = ? ORDER BY k.mandate_id, k.version");
    st.bind(1, user).bind(2, org->org_id);
    while (st.step()) {
      const auto it = index.find(std::string(st.view(0)));
      if (it != index.end())
        out[it->second]["keys"].push_back(json{{"version", st.int64(1)},
                                               {"wrappedKey", st.text(2)},
                                               {"wrapIv", st.text(3)},
                                               {"wrappedByPublicKey", st.text(4)}});
    }
  }
  return out;
}

Result<std::string> MandateStore::create(const std::string& user, const SealedMandate& content,
                                         const std::vector<KeyGrant>& grants,
                                         std::vector<AccessEntry> access, std::int64_t now) {
  auto w = db_.writer();
  sql::Transaction tx(*w);
  auto org = org_membership(*w, user);
  if (!org) return org.failure();
  // The creator must have chat keys of their own; their public key is stored with every grant as
  // the granter's.
  auto own_key = public_key_of(*w, user, true);
  if (!own_key) return own_key.failure();
  // The creator manages the mandate, whatever the list says about them.
  bool creator_listed = false;
  // Any listed role for the creator is overwritten with manager. An unlisted creator is inserted
  // first, which gives them the lowest rowid among the mandate's access rows.
  for (auto& entry : access)
    if (entry.user_id == user) {
      entry.role = "manager";
      creator_listed = true;
    }
  if (!creator_listed) access.insert(access.begin(), AccessEntry{user, "manager"});
  std::set<std::string> people;
  for (const auto& entry : access) {
    // Every person must be in the caller's organisation and have chat keys. A non-member is 409
    // kGrantsMismatch, and a missing key gives public_key_of's 409 with the text for self or for
    // another person.
    if (!in_org(*w, org->org_id, entry.user_id)) return fail(409, msg::kGrantsMismatch);
    auto key = public_key_of(*w, entry.user_id, entry.user_id == user);
    if (!key) return key.failure();
    people.insert(entry.user_id);
  }
  // The grants must go to exactly these people: with access {creator, b}, grants for only the
  // creator, or for creator, b and c, are refused.
  auto covered = grants_cover(grants, people);
  if (!covered) return covered.failure();
  const std::string id = crypto::uuid();
  // A new mandate starts at content version 1 and key version 1, matching the version the route
  // gave the grants.
  w->prepare(
       "INSERT INTO mandates (id, org_id, name_ct, name_iv, data_ct, data_iv, version,"
       " key_version, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 1, 1, ?, ?)")
      .bind(1, id)
      .bind(2, org->org_id)
      .bind(3, content.name_ct)
      .bind(4, content.name_iv)
      .bind(5, content.data_ct)
      .bind(6, content.data_iv)
      .bind(7, now)
      .bind(8, now)
      .run();
  for (const auto& entry : access)
    w->prepare("INSERT INTO mandate_access (mandate_id, user_id, role) VALUES (?, ?, ?)")
        .bind(1, id)
        .bind(2, entry.user_id)
        .bind(3, entry.role)
        .run();
  store_grants(*w, kGrants, id, grants, user, *own_key);
  tx.commit();
  return id;
}

Result<Done> MandateStore::update(const std::string& user, const std::string& id,
                                  std::int64_t base_version, std::int64_t key_version,
                                  const SealedMandate& content, std::int64_t now) {
  auto w = db_.writer();
  sql::Transaction tx(*w);
  auto a = access_of(*w, user, id);
  if (!a) return a.failure();
  if (!a->edits()) return fail(403, msg::kMandateReadOnly);
  // Optimistic check: a client that edited version 4 while version 5 is stored gets conflict(5),
  // and nothing is written.
  if (base_version != a->version) return conflict(a->version);
  // Content must be sealed under the current key version; an older or newer one gets 409
  // kKeyVersionStale.
  if (key_version != a->key_version) return fail(409, msg::kKeyVersionStale);
  store_content(*w, id, content, a->version + 1, a->key_version, now);
  tx.commit();
  return Done{};
}

Result<Done> MandateStore::set_access(const std::string& user, const std::string& id,
                                      const AccessEntry& entry,
                                      const std::optional<KeyGrant>& grant, std::int64_t now) {
  auto w = db_.writer();
  sql::Transaction tx(*w);
  auto a = managed(*w, user, id);
  if (!a) return a.failure();
  // The target must be in the mandate's organisation; otherwise the answer is 404 kNotAMember.
  if (!in_org(*w, a->org_id, entry.user_id)) return fail(404, msg::kNotAMember);
  bool has_access = false;
  {
    auto st = w->prepare("SELECT 1 FROM mandate_access WHERE mandate_id = ? AND user_id = ?");
    st.bind(1, id).bind(2, entry.user_id);
    has_access = st.step();
  }
  // Someone who already has access only changes role, and any grant sent with the request is
  // ignored.
  if (has_access) {
    w->prepare("UPDATE mandate_access SET role = ? WHERE mandate_id = ? AND user_id = ?")
        .bind(1, entry.role)
        .bind(2, id)
        .bind(3, entry.user_id)
        .run();
    // Counted after the update: demoting the only manager leaves zero, and the early return skips
    // commit, so the role change is not kept.
    if (managers(*w, id) == 0) return fail(409, msg::kLastManager);
  } else {
    // A new person needs a grant; without one the answer names wrappedKey as the bad field.
    if (!grant) return fail(400, msg::fill(msg::kBadField, "wrappedKey"));
    auto own_key = public_key_of(*w, user, true);
    if (!own_key) return own_key.failure();
    auto their_key = public_key_of(*w, entry.user_id, false);
    if (!their_key) return their_key.failure();
    KeyGrant current = *grant;
    // The route sends version 0; the grant is stored under the mandate's current key version
    // instead, for example 3 after two rekeys.
    current.version = a->key_version;
    w->prepare("INSERT INTO mandate_access (mandate_id, user_id, role) VALUES (?, ?, ?)")
        .bind(1, id)
        .bind(2, entry.user_id)
        .bind(3, entry.role)
        .run();
    store_grants(*w, kGrants, id, {current}, user, *own_key);
  }
  w->prepare("UPDATE mandates SET updated_at = ? WHERE id = ?").bind(1, now).bind(2, id).run();
  tx.commit();
  return Done{};
}

Result<Done> MandateStore::rekey(const std::string& user, const std::string& id,
                                 const std::optional<std::string>& revoke,
                                 std::int64_t base_version, std::int64_t key_version,
                                 const std::vector<KeyGrant>& grants,
                                 const SealedMandate& content, std::int64_t now) {
  auto w = db_.writer();
  sql::Transaction tx(*w);
  auto a = managed(*w, user, id);
  if (!a) return a.failure();
  if (base_version != a->version) return conflict(a->version);
  // The new key must be exactly one above the current one: from key version 2, only 3 is accepted,
  // and 2 or 4 give 409.
  if (key_version != a->key_version + 1) return fail(409, msg::kKeyVersionStale);
  auto own_key = public_key_of(*w, user, true);
  if (!own_key) return own_key.failure();
  if (revoke) {
    w->prepare("DELETE FROM mandate_access WHERE mandate_id = ? AND user_id = ?")
        .bind(1, id)
        .bind(2, *revoke)
        .run();
    // changes() counts the rows the DELETE removed; zero means the person had no access, which is
    // answered with 404 kNoAccess.
    if (w->changes() == 0) return fail(404, msg::kNoAccess);
    // Revoking the last manager is refused, and because the method returns before commit, the
    // removal is not kept.
    if (managers(*w, id) == 0) return fail(409, msg::kLastManager);
  }
  // The people who remain, read after any revocation, are the ones the new grants must cover.
  std::set<std::string> people;
  {
    auto st = w->prepare("SELECT user_id FROM mandate_access WHERE mandate_id = ?");
    st.bind(1, id);
    while (st.step()) people.insert(st.text(0));
  }
  auto covered = grants_cover(grants, people);
  if (!covered) return covered.failure();
  // The content is sealed under the new key only, so the earlier keys open nothing any more.
  w->prepare("DELETE FROM mandate_keys WHERE mandate_id = ?").bind(1, id).run();
  store_grants(*w, kGrants, id, grants, user, *own_key);
  // The content is stored with the new key version, and the content version goes up by one.
  store_content(*w, id, content, a->version + 1, key_version, now);
  // Clears the flag that the membership trigger sets, now that the key has been replaced.
  w->prepare("UPDATE mandates SET needs_rotation = 0 WHERE id = ?").bind(1, id).run();
  tx.commit();
  return Done{};
}

Result<Done> MandateStore::remove(const std::string& user, const std::string& id) {
  auto w = db_.writer();
  sql::Transaction tx(*w);
  auto a = managed(*w, user, id);
  if (!a) return a.failure();
  // mandate_access and mandate_keys reference mandates(id) with ON DELETE CASCADE, so their rows
  // are declared to go with the mandate.
  w->prepare("DELETE FROM mandates WHERE id = ?").bind(1, id).run();
  tx.commit();
  return Done{};
}

}  // namespace kestrel
