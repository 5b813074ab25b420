/*
 * Stores conversations, their members, per-member wrapped conversation keys and numbered
 * ciphertext messages in SQLite, and enforces who may read, write, rename, remove or rekey each
 * one. Every operation first resolves the caller's membership, which also gives their role, the
 * conversation kind and the current key version; anything that changes data runs inside one writer
 * transaction. Messages are accepted only under the current key version, and member removal or
 * rotation must move that version up by exactly one. The schema trigger keeps the rest consistent
 * when a member row disappears: it drops their keys, flags the conversation for rotation, hands
 * ownership on and deletes conversations that are left empty.
 */
#include "chat_store.h"

#include <set>

#include "clock.h"
#include "crypto.h"
#include "messages.h"

namespace kestrel {

using nlohmann::json;

namespace {

// Applied on every open; IF NOT EXISTS makes a repeated open leave existing tables, the index and
// the trigger untouched.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS conversations (
  id TEXT PRIMARY KEY,
  kind TEXT NOT NULL CHECK (kind IN ('team', 'direct')),
  name_ct TEXT NOT NULL,
  name_iv TEXT NOT NULL,
  key_version INTEGER NOT NULL,
  needs_rotation INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  last_message_at INTEGER
);
CREATE TABLE IF NOT EXISTS conversation_members (
  conversation_id TEXT NOT NULL REFERENCES conversations(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  role TEXT NOT NULL CHECK (role IN ('owner', 'member')),
  last_read INTEGER NOT NULL DEFAULT 0,
  joined_at INTEGER NOT NULL,
  PRIMARY KEY (conversation_id, user_id)
);
CREATE INDEX IF NOT EXISTS conversation_members_user ON conversation_members(user_id);
CREATE TABLE IF NOT EXISTS conversation_keys (
  conversation_id TEXT NOT NULL REFERENCES conversations(id) ON DELETE CASCADE,
  version INTEGER NOT NULL,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  wrapped_key TEXT NOT NULL,
  wrap_iv TEXT NOT NULL,
  wrapped_by TEXT NOT NULL,
  wrapped_by_public_key TEXT NOT NULL,
  PRIMARY KEY (conversation_id, user_id, version)
) WITHOUT ROWID;
-- The sender is kept after the account is gone: the others still read the message.
CREATE TABLE IF NOT EXISTS messages (
  conversation_id TEXT NOT NULL REFERENCES conversations(id) ON DELETE CASCADE,
  id INTEGER NOT NULL,
  sender_id TEXT NOT NULL,
  key_version INTEGER NOT NULL,
  ciphertext TEXT NOT NULL,
  iv TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (conversation_id, id)
) WITHOUT ROWID;
-- Whoever leaves (by their own hand, removed, or with their account) still knows the current
-- key: the conversation needs a new one. An owner who leaves hands the conversation to the
-- longest-standing member; the last one to leave takes it away.
CREATE TRIGGER IF NOT EXISTS conversation_member_gone AFTER DELETE ON conversation_members
BEGIN
  DELETE FROM conversation_keys
    WHERE conversation_id = OLD.conversation_id AND user_id = OLD.user_id;
  UPDATE conversations SET needs_rotation = 1 WHERE id = OLD.conversation_id;
  UPDATE conversation_members SET role = 'owner'
    WHERE OLD.role = 'owner' AND rowid = (SELECT rowid FROM conversation_members
                                          WHERE conversation_id = OLD.conversation_id
                                          ORDER BY rowid LIMIT 1);
  DELETE FROM conversations WHERE id = OLD.conversation_id AND NOT EXISTS (
    SELECT 1 FROM conversation_members WHERE conversation_id = OLD.conversation_id);
END;
)sql";

// Points the shared grant helpers at conversation_keys, keyed by conversation_id.
const GrantTable kGrants{"conversation_keys", "conversation_id"};

// The caller's row in the members table joined with the conversation: their role, whether the
// conversation is team or direct, and the key version new messages must use.
struct Membership {
  std::string role;
  std::string kind;
  std::int64_t key_version = 0;
};

// The caller's place in the conversation; a conversation the caller is not in does not exist
// for them (404).
Result<Membership> membership(sql::Connection& conn, const std::string& conversation,
                              const std::string& user) {
  // A missing conversation and a conversation the user is not in both leave no row, so both
  // produce the same 404.
  auto st = conn.prepare(
      "SELECT m.role, c.kind, c.key_version FROM conversation_members m"
      " JOIN conversations c ON c.id = m.conversation_id"
      " WHERE m.conversation_id = ? AND m.user_id = ?");
  st.bind(1, conversation).bind(2, user);
  if (!st.step()) return fail(404, msg::kUnknownConversation);
  return Membership{st.text(0), st.text(1), st.int64(2)};
}

Result<Membership> owner_of(sql::Connection& conn, const std::string& conversation,
                            const std::string& user) {
  auto m = membership(conn, conversation, user);
  // A failed lookup passes through with its 404; only an existing membership is checked for the
  // owner role.
  if (m && m->role != "owner") return fail(403, msg::kOwnerOnly);
  return m;
}

// The members who can receive a key: everybody in the conversation with chat keys.
std::set<std::string> key_holders(sql::Connection& conn, const std::string& conversation) {
  // The inner join drops members with no row in chat_keys, so they are not among the holders a new
  // key version must cover.
  auto st = conn.prepare(
      "SELECT m.user_id FROM conversation_members m JOIN chat_keys k ON k.user_id = m.user_id"
      " WHERE m.conversation_id = ?");
  st.bind(1, conversation);
  std::set<std::string> out;
  while (st.step()) out.insert(st.text(0));
  return out;
}

}  // namespace

// Creates the schema through the writer connection; any exception while applying it becomes a 500
// carrying the exception text, and no store is returned.
Result<std::unique_ptr<ChatStore>> ChatStore::open(sql::Database& db) {
  try {
    db.writer()->exec(kSchema);
  } catch (const std::exception& e) {
    return fail(500, e.what());
  }
  return std::unique_ptr<ChatStore>(new ChatStore(db));
}

json ChatStore::conversations(const std::string& user) {
  auto r = db_.reader();
  json out = json::array();
  // The subquery counts only messages above the member's read marker that someone else sent, so a
  // user's own messages never count as unread. Conversations with no messages sort by their
  // creation time.
  auto st = r->prepare(
      "SELECT c.id, c.kind, c.name_ct, c.name_iv, c.key_version, c.needs_rotation, m.role,"
      " c.last_message_at, c.created_at,"
      " (SELECT COUNT(*) FROM messages x WHERE x.conversation_id = c.id AND x.id > m.last_read"
      "  AND x.sender_id <> m.user_id)"
      " FROM conversation_members m JOIN conversations c ON c.id = m.conversation_id"
      " WHERE m.user_id = ? ORDER BY COALESCE(c.last_message_at, c.created_at) DESC, c.id");
  st.bind(1, user);
  while (st.step()) {
    out.push_back(json{{"id", st.text(0)},
                       {"kind", st.text(1)},
                       {"nameCt", st.text(2)},
                       {"nameIv", st.text(3)},
                       {"keyVersion", st.int64(4)},
                       {"needsRotation", st.int64(5) != 0},
                       {"role", st.text(6)},
                       {"lastMessageAt", st.is_null(7) ? std::string() : iso_instant(st.int64(7))},
                       {"createdAt", iso_instant(st.int64(8))},
                       {"unread", st.int64(9)}});
  }
  // Runs after the listing statement has been fully stepped, adding each conversation's member
  // list and the key grants visible to `user`.
  for (json& c : out) {
    const std::string id = c["id"];
    c["members"] = members_json(*r, "conversation_members", kGrants.owner, id);
    c["keys"] = grants_for(*r, kGrants, id, user);
  }
  return out;
}

std::int64_t ChatStore::unread_total(const std::string& user) {
  auto r = db_.reader();
  // Uses the same unread rule as the per-conversation count, summed over every conversation the
  // user belongs to.
  auto st = r->prepare(
      "SELECT COUNT(*) FROM conversation_members m JOIN messages x"
      " ON x.conversation_id = m.conversation_id AND x.id > m.last_read"
      " WHERE m.user_id = ? AND x.sender_id <> m.user_id");
  st.bind(1, user);
  // COUNT(*) always yields one row, 0 when nothing is unread.
  st.step();
  return st.int64(0);
}

Result<json> ChatStore::messages(const std::string& conversation, const std::string& user,
                                 std::int64_t after, std::int64_t limit) {
  auto r = db_.reader();
  // Non-members get the 404 from membership, never an empty page.
  auto m = membership(*r, conversation, user);
  if (!m) return m.failure();
  auto st = r->prepare(
      "SELECT id, sender_id, key_version, ciphertext, iv, created_at FROM messages"
      " WHERE conversation_id = ? AND id > ? ORDER BY id LIMIT ?");
  // Message ids start at 1 within each conversation, so `after` = 0 returns the first `limit`
  // messages.
  st.bind(1, conversation).bind(2, after).bind(3, limit);
  json out = json::array();
  while (st.step())
    out.push_back(json{{"id", st.int64(0)},
                       {"senderId", st.text(1)},
                       {"keyVersion", st.int64(2)},
                       {"ciphertext", st.text(3)},
                       {"iv", st.text(4)},
                       {"createdAt", iso_instant(st.int64(5))}});
  return out;
}

Result<Done> ChatStore::mark_read(const std::string& conversation, const std::string& user,
                                  std::int64_t last_id) {
  auto w = db_.writer();
  sql::Transaction tx(*w);
  auto m = membership(*w, conversation, user);
  if (!m) return m.failure();
  // Never backwards, and never past the last message (a later message stays unread).
  w->prepare(
       "UPDATE conversation_members SET last_read = MAX(last_read, MIN(?, (SELECT COALESCE(MAX(id),"
       " 0) FROM messages WHERE conversation_id = ?))) WHERE conversation_id = ? AND user_id = ?")
      .bind(1, last_id)
      .bind(2, conversation)
      .bind(3, conversation)
      .bind(4, user)
      .run();
  tx.commit();
  return Done{};
}

Result<std::int64_t> ChatStore::send(const std::string& conversation, const std::string& user,
                                     const NewMessage& message, std::int64_t now) {
  // `mine` lives on this thread's stack; the pointer pushed into the queue stays valid because
  // this call does not return until some writer has set `written` on it.
  Outgoing mine{conversation, user, message, now};
  std::unique_lock lock(outgoing_mutex_);
  outgoing_.push_back(&mine);
  // One sender at a time writes everything queued so far; the others wait for their turn or
  // for their message to have been written with the batch.
  while (!mine.written) {
    // Another thread holds the writing role; wake on each finished batch and check again whether
    // this message was in it.
    if (writing_) {
      outgoing_written_.wait(lock);
      continue;
    }
    writing_ = true;
    std::vector<Outgoing*> batch;
    // Takes the whole queue so that messages arriving during the write form the next batch.
    batch.swap(outgoing_);
    // The lock is released during the database work so other senders can keep queueing.
    lock.unlock();
    try {
      write_batch(batch);
    } catch (...) {
      // Any exception fails every message in the batch with 500, including ones whose result was
      // already set, since the batch transaction did not commit.
      for (Outgoing* o : batch) o->result = fail(500, msg::kInternal);
    }
    lock.lock();
    // Set under the lock before notify_all, so woken waiters see their flag and return, or one of
    // them takes the writing role.
    for (Outgoing* o : batch) o->written = true;
    writing_ = false;
    outgoing_written_.notify_all();
  }
  return mine.result;
}

void ChatStore::write_batch(const std::vector<Outgoing*>& batch) {
  auto w = db_.writer();
  sql::Transaction tx(*w);
  for (Outgoing* o : batch) {
    // Each message is checked on its own, so one sender who is no longer a member or uses a stale
    // key only fails their own entry; the rest of the batch still commits.
    auto m = membership(*w, o->conversation, o->user);
    if (!m) {
      o->result = m.failure();
      continue;
    }
    // A message under an older key could be read by someone who has left since.
    if (o->message.key_version != m->key_version) {
      o->result = fail(409, msg::kKeyVersionStale);
      continue;
    }
    std::int64_t id = 1;
    {
      // Numbers messages per conversation inside the batch transaction, so two messages to the
      // same conversation in one batch get consecutive ids. Example: with max id 7 they become 8
      // and 9.
      auto st =
          w->prepare("SELECT COALESCE(MAX(id), 0) + 1 FROM messages WHERE conversation_id = ?");
      st.bind(1, o->conversation);
      st.step();
      id = st.int64(0);
    }
    w->prepare(
         "INSERT INTO messages (conversation_id, id, sender_id, key_version, ciphertext, iv,"
         " created_at) VALUES (?, ?, ?, ?, ?, ?, ?)")
        .bind(1, o->conversation)
        .bind(2, id)
        .bind(3, o->user)
        .bind(4, o->message.key_version)
        .bind(5, o->message.ciphertext)
        .bind(6, o->message.iv)
        .bind(7, o->now)
        .run();
    w->prepare("UPDATE conversations SET last_message_at = ? WHERE id = ?")
        .bind(1, o->now)
        .bind(2, o->conversation)
        .run();
    o->result = id;
  }
  tx.commit();
}

Result<std::string> ChatStore::create(const std::string& user, const std::string& kind,
                                      const SealedName& name, const std::vector<KeyGrant>& grants,
                                      std::int64_t now) {
  auto w = db_.writer();
  sql::Transaction tx(*w);
  // The creator's own public key is fetched first; it is passed to store_grants, which records the
  // grants as wrapped by the creator.
  auto own_key = public_key_of(*w, user, true);
  if (!own_key) return own_key.failure();
  bool self_included = false;
  for (const auto& g : grants) {
    if (g.user_id == user) self_included = true;
    // Every grant recipient must have a public key; the first one without one fails the whole
    // creation.
    auto key = public_key_of(*w, g.user_id, false);
    if (!key) return key.failure();
  }
  // The creator must hold the key, or nobody could write the first message.
  if (!self_included) return fail(400, msg::kNeedOwnKey);
  // A direct conversation needs exactly two grants, which with the self check above means the
  // creator plus one other person.
  if (kind == "direct" && grants.size() != 2) return fail(400, msg::kDirectPair);
  const std::string id = crypto::uuid();
  // The first key version is 1, matching the grants stored below.
  w->prepare(
       "INSERT INTO conversations (id, kind, name_ct, name_iv, key_version, created_at)"
       " VALUES (?, ?, ?, ?, 1, ?)")
      .bind(1, id)
      .bind(2, kind)
      .bind(3, name.ct)
      .bind(4, name.iv)
      .bind(5, now)
      .run();
  // The creator first, so ownership passes on in the order people joined.
  auto add = [&](const std::string& member, const char* role) {
    w->prepare(
         "INSERT INTO conversation_members (conversation_id, user_id, role, joined_at)"
         " VALUES (?, ?, ?, ?)")
        .bind(1, id)
        .bind(2, member)
        .bind(3, std::string_view(role))
        .bind(4, now)
        .run();
  };
  // The creator is inserted before the grant loop so their row is the earliest, and the loop skips
  // them so the (conversation, user) primary key is not inserted twice.
  add(user, "owner");
  for (const auto& g : grants)
    if (g.user_id != user) add(g.user_id, "member");
  store_grants(*w, kGrants, id, grants, user, *own_key);
  tx.commit();
  return id;
}

Result<Done> ChatStore::rename(const std::string& conversation, const std::string& user,
                               const SealedName& name) {
  auto w = db_.writer();
  sql::Transaction tx(*w);
  // Only owners may rename; the name stays an opaque ciphertext and IV pair.
  auto m = owner_of(*w, conversation, user);
  if (!m) return m.failure();
  w->prepare("UPDATE conversations SET name_ct = ?, name_iv = ? WHERE id = ?")
      .bind(1, name.ct)
      .bind(2, name.iv)
      .bind(3, conversation)
      .run();
  tx.commit();
  return Done{};
}

Result<Done> ChatStore::leave(const std::string& conversation, const std::string& user) {
  auto w = db_.writer();
  sql::Transaction tx(*w);
  auto m = membership(*w, conversation, user);
  if (!m) return m.failure();
  // The trigger does the rest: it deletes the leaver's keys, flags the conversation for rotation,
  // promotes the earliest remaining member if the leaver owned it, and deletes the conversation
  // when nobody is left.
  w->prepare("DELETE FROM conversation_members WHERE conversation_id = ? AND user_id = ?")
      .bind(1, conversation)
      .bind(2, user)
      .run();
  tx.commit();
  return Done{};
}

Result<Done> ChatStore::remove(const std::string& conversation, const std::string& user) {
  auto w = db_.writer();
  sql::Transaction tx(*w);
  auto m = owner_of(*w, conversation, user);
  if (!m) return m.failure();
  // Cascading foreign keys take the members, keys and messages with it.
  w->prepare("DELETE FROM conversations WHERE id = ?").bind(1, conversation).run();
  tx.commit();
  return Done{};
}

Result<Done> ChatStore::add_member(const std::string& conversation, const std::string& user,
                                   const std::string& person, const std::vector<KeyGrant>& grants,
                                   std::int64_t now) {
  auto w = db_.writer();
  sql::Transaction tx(*w);
  auto m = owner_of(*w, conversation, user);
  if (!m) return m.failure();
  // Direct conversations keep their two members; they cannot grow.
  if (m->kind == "direct") return fail(400, msg::kDirectPair);
  auto own_key = public_key_of(*w, user, true);
  if (!own_key) return own_key.failure();
  auto their_key = public_key_of(*w, person, false);
  if (!their_key) return their_key.failure();
  // The supplied grants are checked against the current key version before anything is written; a
  // failure is returned unchanged.
  auto reach = grants_reach(grants, m->key_version);
  if (!reach) return reach.failure();
  {
    // SUM(user_id = ?) counts rows for `person`. The caller's own owner row guarantees at least
    // one row, so the sum is a number and not NULL.
    auto st = w->prepare(
        "SELECT COUNT(*), SUM(user_id = ?) FROM conversation_members"
        " WHERE conversation_id = ?");
    st.bind(1, person).bind(2, conversation);
    st.step();
    // An existing member is reported before the size limit is checked.
    if (st.int64(1) > 0) return fail(409, msg::kAlreadyMember);
    // The count excludes the person being added, so the insert is refused once the conversation
    // already holds kMaxMembers.
    if (static_cast<std::size_t>(st.int64(0)) >= kMaxMembers)
      return fail(400, msg::fill(msg::kTooManyMembers, std::to_string(kMaxMembers)));
  }
  w->prepare(
       "INSERT INTO conversation_members (conversation_id, user_id, role, joined_at)"
       " VALUES (?, ?, 'member', ?)")
      .bind(1, conversation)
      .bind(2, person)
      .bind(3, now)
      .run();
  store_grants(*w, kGrants, conversation, grants, user, *own_key);
  tx.commit();
  return Done{};
}

Result<Done> ChatStore::new_key_version(sql::Connection& conn, const std::string& conversation,
                                        const std::string& user, std::int64_t version,
                                        const std::vector<KeyGrant>& grants) {
  // Shared by removal and rotation and run on their open transaction; its own failures return
  // before anything is written here.
  auto own_key = public_key_of(conn, user, true);
  if (!own_key) return own_key.failure();
  // The new grants must cover every remaining member who holds chat keys; a member left out would
  // lose the ability to read new messages.
  auto covered = grants_cover(grants, key_holders(conn, conversation));
  if (!covered) return covered.failure();
  store_grants(conn, kGrants, conversation, grants, user, *own_key);
  // Clearing needs_rotation here undoes the flag the trigger set when a member was deleted earlier
  // in the same transaction.
  conn.prepare("UPDATE conversations SET key_version = ?, needs_rotation = 0 WHERE id = ?")
      .bind(1, version)
      .bind(2, conversation)
      .run();
  return Done{};
}

Result<Done> ChatStore::remove_member(const std::string& conversation, const std::string& user,
                                      const std::string& person, std::int64_t version,
                                      const std::vector<KeyGrant>& grants) {
  auto w = db_.writer();
  sql::Transaction tx(*w);
  auto m = owner_of(*w, conversation, user);
  if (!m) return m.failure();
  // Example: with current version 3, only version 4 is accepted; a second owner acting on the old
  // state sends 4 after it became current and gets 409.
  if (version != m->key_version + 1) return fail(409, msg::kKeyVersionStale);
  // An owner leaves through leave, which also handles ownership handover; removing oneself here is
  // refused.
  if (person == user) return fail(400, msg::kRemoveSelf);
  w->prepare("DELETE FROM conversation_members WHERE conversation_id = ? AND user_id = ?")
      .bind(1, conversation)
      .bind(2, person)
      .run();
  // changes() reports rows deleted by this statement, so 0 means `person` was not a member.
  if (w->changes() == 0) return fail(404, msg::kNotAMember);
  auto done = new_key_version(*w, conversation, user, version, grants);
  // Returning before commit leaves the deletion and the trigger's changes uncommitted.
  if (!done) return done;
  tx.commit();
  return Done{};
}

Result<Done> ChatStore::rotate(const std::string& conversation, const std::string& user,
                               std::int64_t version, const std::vector<KeyGrant>& grants) {
  auto w = db_.writer();
  sql::Transaction tx(*w);
  auto m = owner_of(*w, conversation, user);
  if (!m) return m.failure();
  // Uses the same version rule as removal; this is the path for clearing needs_rotation after
  // someone has left.
  if (version != m->key_version + 1) return fail(409, msg::kKeyVersionStale);
  auto done = new_key_version(*w, conversation, user, version, grants);
  if (!done) return done;
  tx.commit();
  return Done{};
}

}  // namespace kestrel
