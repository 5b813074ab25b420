/*
 * Keeps organisations, their members and the organisation key wrapped per member and version in
 * SQLite. A UNIQUE user_id in org_members puts each person in at most one organisation. Each
 * mutating method takes the writer connection, opens a transaction, checks the caller's membership
 * and role, writes, and commits only at its end; early returns skip the commit. Key versions
 * advance one step at a time through new_key_version. Removing a member relies on the
 * org_member_gone trigger to drop their wrapped keys, flag a needed rotation, pass on ownership
 * and delete an emptied organisation.
 */
#include "org_store.h"

#include <set>

#include "crypto.h"
#include "messages.h"

namespace kestrel {

using nlohmann::json;

namespace {

// In the trigger, the ownership step only acts when the deleted row was the owner. It orders
// admins first, then by lowest rowid. Example: member at rowid 2 and admin at rowid 5 remain, so
// rowid 5 becomes owner.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS organisations (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  key_version INTEGER NOT NULL,
  needs_rotation INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS org_members (
  org_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL UNIQUE REFERENCES users(id) ON DELETE CASCADE,
  role TEXT NOT NULL CHECK (role IN ('owner', 'admin', 'member')),
  joined_at INTEGER NOT NULL,
  PRIMARY KEY (org_id, user_id)
);
CREATE TABLE IF NOT EXISTS org_keys (
  org_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
  version INTEGER NOT NULL,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  wrapped_key TEXT NOT NULL,
  wrap_iv TEXT NOT NULL,
  wrapped_by TEXT NOT NULL,
  wrapped_by_public_key TEXT NOT NULL,
  PRIMARY KEY (org_id, user_id, version)
) WITHOUT ROWID;
-- Whoever leaves (by their own hand, removed, or with their account) still knows the current
-- key: the organisation needs a new one. When the owner's account goes, the longest-standing
-- administrator (else member) owns the organisation; the last one out takes it away.
CREATE TRIGGER IF NOT EXISTS org_member_gone AFTER DELETE ON org_members
BEGIN
  DELETE FROM org_keys WHERE org_id = OLD.org_id AND user_id = OLD.user_id;
  UPDATE organisations SET needs_rotation = 1 WHERE id = OLD.org_id;
  UPDATE org_members SET role = 'owner'
    WHERE OLD.role = 'owner' AND rowid = (SELECT rowid FROM org_members
                                          WHERE org_id = OLD.org_id
                                          ORDER BY role = 'admin' DESC, rowid LIMIT 1);
  DELETE FROM organisations WHERE id = OLD.org_id AND NOT EXISTS (
    SELECT 1 FROM org_members WHERE org_id = OLD.org_id);
END;
)sql";

// Names the table and owner column for the shared grant helpers; kGrants.owner is also the column
// members_json filters on.
const GrantTable kGrants{"org_keys", "org_id"};

// Passes the 404 for no organisation through unchanged; a plain member gets 403.
Result<OrgMembership> managing(sql::Connection& conn, const std::string& user) {
  auto m = org_membership(conn, user);
  if (m && !m->manages()) return fail(403, msg::kAdminsOnly);
  return m;
}

// The role of `person` in the organisation; 404 when they are not in it.
Result<std::string> role_of(sql::Connection& conn, const std::string& org,
                            const std::string& person) {
  auto st = conn.prepare("SELECT role FROM org_members WHERE org_id = ? AND user_id = ?");
  st.bind(1, org).bind(2, person);
  if (!st.step()) return fail(404, msg::kNotAMember);
  return st.text(0);
}

// Members with a row in chat_keys are the ones a new key version must be wrapped for; the set
// removes duplicate ids.
std::set<std::string> key_holders(sql::Connection& conn, const std::string& org) {
  auto st = conn.prepare(
      "SELECT m.user_id FROM org_members m JOIN chat_keys k ON k.user_id = m.user_id"
      " WHERE m.org_id = ?");
  st.bind(1, org);
  std::set<std::string> out;
  while (st.step()) out.insert(st.text(0));
  return out;
}

}  // namespace

// At most one row can match, because user_id is UNIQUE in org_members.
Result<OrgMembership> org_membership(sql::Connection& conn, const std::string& user) {
  auto st = conn.prepare(
      "SELECT m.org_id, m.role, o.key_version FROM org_members m"
      " JOIN organisations o ON o.id = m.org_id WHERE m.user_id = ?");
  st.bind(1, user);
  if (!st.step()) return fail(404, msg::kNoOrganisation);
  return OrgMembership{st.text(0), st.text(1), st.int64(2)};
}

// The constructor is private, so this is the only way to build a store, and the schema is always
// applied first. Any exception from exec becomes a 500 carrying its text.
Result<std::unique_ptr<OrgStore>> OrgStore::open(sql::Database& db) {
  try {
    db.writer()->exec(kSchema);
  } catch (const std::exception& e) {
    return fail(500, e.what());
  }
  return std::unique_ptr<OrgStore>(new OrgStore(db));
}

// Uses a reader connection. The statement lives in its own block so it ends before the members and
// grants queries run on the same connection.
json OrgStore::get(const std::string& user) {
  auto r = db_.reader();
  json org;
  {
    auto st = r->prepare(
        "SELECT o.id, o.name, m.role, o.key_version, o.needs_rotation FROM org_members m"
        " JOIN organisations o ON o.id = m.org_id WHERE m.user_id = ?");
    st.bind(1, user);
    if (!st.step()) return nullptr;
    org = json{{"id", st.text(0)},
               {"name", st.text(1)},
               {"role", st.text(2)},
               {"keyVersion", st.int64(3)},
               {"needsRotation", st.int64(4) != 0}};
  }
  const std::string id = org["id"];
  org["members"] = members_json(*r, "org_members", kGrants.owner, id);
  org["keys"] = grants_for(*r, kGrants, id, user);
  return org;
}

Result<Done> OrgStore::create(const std::string& user, const std::string& name,
                              const KeyGrant& own_key, std::int64_t now) {
  auto w = db_.writer();
  sql::Transaction tx(*w);
  // Checked inside the write transaction, so the insert below cannot find the caller already
  // placed.
  if (org_membership(*w, user)) return fail(409, msg::kOrganisationExists);
  auto public_key = public_key_of(*w, user, true);
  if (!public_key) return public_key.failure();
  const std::string id = crypto::uuid();
  w->prepare("INSERT INTO organisations (id, name, key_version, created_at) VALUES (?, ?, 1, ?)")
      .bind(1, id)
      .bind(2, name)
      .bind(3, now)
      .run();
  w->prepare("INSERT INTO org_members (org_id, user_id, role, joined_at) VALUES (?, ?, 'owner', ?)")
      .bind(1, id)
      .bind(2, user)
      .bind(3, now)
      .run();
  // The creator's wrapped key is the only grant of version 1, recorded as wrapped by the creator's
  // own public key.
  store_grants(*w, kGrants, id, {own_key}, user, *public_key);
  tx.commit();
  return Done{};
}

Result<Done> OrgStore::rename(const std::string& user, const std::string& name) {
  auto w = db_.writer();
  sql::Transaction tx(*w);
  auto m = managing(*w, user);
  if (!m) return m.failure();
  w->prepare("UPDATE organisations SET name = ? WHERE id = ?")
      .bind(1, name)
      .bind(2, m->org_id)
      .run();
  tx.commit();
  return Done{};
}

Result<Done> OrgStore::set_role(const std::string& user, const std::string& person,
                                const std::string& role) {
  auto w = db_.writer();
  sql::Transaction tx(*w);
  auto m = org_membership(*w, user);
  if (!m) return m.failure();
  // Only the owner changes roles. The owner's own row is refused at 307, so the organisation
  // always keeps its owner.
  if (m->role != "owner") return fail(403, msg::kOrgOwnerOnly);
  auto current = role_of(*w, m->org_id, person);
  if (!current) return current.failure();
  if (*current == "owner") return fail(403, msg::kOwnerUntouchable);
  w->prepare("UPDATE org_members SET role = ? WHERE org_id = ? AND user_id = ?")
      .bind(1, role)
      .bind(2, m->org_id)
      .bind(3, person)
      .run();
  tx.commit();
  return Done{};
}

Result<Done> OrgStore::leave(const std::string& user) {
  auto w = db_.writer();
  sql::Transaction tx(*w);
  auto m = org_membership(*w, user);
  if (!m) return m.failure();
  // The owner cannot leave. Ownership moves only when the owner's row is deleted some other way,
  // through the trigger's promotion.
  if (m->role == "owner") return fail(403, msg::kOwnerStays);
  // The triggers flag the new key and take away the person's mandate access.
  w->prepare("DELETE FROM org_members WHERE user_id = ?").bind(1, user).run();
  tx.commit();
  return Done{};
}

Result<Done> OrgStore::invite(const std::string& user, const std::string& person,
                              const std::string& role, const std::vector<KeyGrant>& grants,
                              std::int64_t now) {
  auto w = db_.writer();
  sql::Transaction tx(*w);
  auto m = managing(*w, user);
  if (!m) return m.failure();
  auto own_key = public_key_of(*w, user, true);
  if (!own_key) return own_key.failure();
  auto their_key = public_key_of(*w, person, false);
  if (!their_key) return their_key.failure();
  // Checked after the keys, so an unknown person fails on their public key first.
  if (org_membership(*w, person)) return fail(409, msg::kPersonInOrganisation);
  // The grants must reach the organisation's current key version, so the new member can read it.
  auto reach = grants_reach(grants, m->key_version);
  if (!reach) return reach.failure();
  {
    auto st = w->prepare("SELECT COUNT(*) FROM org_members WHERE org_id = ?");
    st.bind(1, m->org_id);
    st.step();
    // The count includes the inviter; an organisation already holding kMaxMembers rows is refused.
    if (static_cast<std::size_t>(st.int64(0)) >= kMaxMembers)
      return fail(400, msg::fill(msg::kTooManyMembers, std::to_string(kMaxMembers)));
  }
  w->prepare("INSERT INTO org_members (org_id, user_id, role, joined_at) VALUES (?, ?, ?, ?)")
      .bind(1, m->org_id)
      .bind(2, person)
      .bind(3, role)
      .bind(4, now)
      .run();
  store_grants(*w, kGrants, m->org_id, grants, user, *own_key);
  tx.commit();
  return Done{};
}

// Runs inside the caller's transaction and never commits; a failure here leaves the caller to
// return without committing. The grants must cover every member who holds a chat key. Afterwards
// it sets key_version and clears needs_rotation.
Result<Done> OrgStore::new_key_version(sql::Connection& conn, const OrgMembership& m,
                                       const std::string& user, std::int64_t version,
                                       const std::vector<KeyGrant>& grants) {
  auto own_key = public_key_of(conn, user, true);
  if (!own_key) return own_key.failure();
  auto covered = grants_cover(grants, key_holders(conn, m.org_id));
  if (!covered) return covered.failure();
  store_grants(conn, kGrants, m.org_id, grants, user, *own_key);
  conn.prepare("UPDATE organisations SET key_version = ?, needs_rotation = 0 WHERE id = ?")
      .bind(1, version)
      .bind(2, m.org_id)
      .run();
  return Done{};
}

Result<Done> OrgStore::remove_member(const std::string& user, const std::string& person,
                                     std::int64_t version, const std::vector<KeyGrant>& grants) {
  auto w = db_.writer();
  sql::Transaction tx(*w);
  auto m = managing(*w, user);
  if (!m) return m.failure();
  // Example: with key_version 3 only version 4 is accepted, so two admins rotating at once cannot
  // both succeed.
  if (version != m->key_version + 1) return fail(409, msg::kKeyVersionStale);
  if (person == user) return fail(400, msg::kRemoveSelf);
  auto role = role_of(*w, m->org_id, person);
  if (!role) return role.failure();
  if (*role == "owner") return fail(403, msg::kOwnerUntouchable);
  // Deleting first matters. key_holders then no longer lists the removed person, and the
  // needs_rotation flag the trigger sets is cleared by the update in new_key_version.
  w->prepare("DELETE FROM org_members WHERE user_id = ?").bind(1, person).run();
  auto done = new_key_version(*w, *m, user, version, grants);
  if (!done) return done;
  tx.commit();
  return Done{};
}

Result<Done> OrgStore::rotate(const std::string& user, std::int64_t version,
                              const std::vector<KeyGrant>& grants) {
  auto w = db_.writer();
  sql::Transaction tx(*w);
  auto m = managing(*w, user);
  if (!m) return m.failure();
  // The same one-step rule as in remove_member; a successful rotation also clears a rotation
  // flagged by a member who left.
  if (version != m->key_version + 1) return fail(409, msg::kKeyVersionStale);
  auto done = new_key_version(*w, *m, user, version, grants);
  if (!done) return done;
  tx.commit();
  return Done{};
}

}  // namespace kestrel
