/*
 * Stores organisation notes in SQLite as opaque ciphertext and decides who may see or change them.
 * Each method first resolves the caller's membership with org_membership and works only on notes
 * of that organisation. Writes open a transaction on the writer connection, so the membership,
 * permission and key checks and the change itself all see one state. Create and update require the
 * organisation's current key version. Update and remove also require the caller to be the note's
 * author or a member for whom manages() holds.
 */
#include "note_store.h"

#include "clock.h"
#include "crypto.h"
#include "messages.h"
#include "org_store.h"

namespace kestrel {

using nlohmann::json;

namespace {

// The author is kept after leaving: the others still read the note ("former member").
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS notes (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organisations(id) ON DELETE CASCADE,
  author_id TEXT NOT NULL,
  key_version INTEGER NOT NULL,
  ct TEXT NOT NULL,
  iv TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS notes_org ON notes(org_id, updated_at);
)sql";

// A note sealed under an older key could be read by someone who has left since.
Result<Done> current_key(const OrgMembership& m, const SealedNote& note) {
  // Example: the member's key_version is 3 and the note was sealed under 2, so the result is 409
  // and the client has to reload the key and reseal.
  if (note.key_version != m.key_version) return fail(409, msg::kKeyVersionStale);
  return Done{};
}

// The note in the caller's organisation that the caller may change: its author, the owner and
// the administrators.
Result<Done> may_change(sql::Connection& conn, const OrgMembership& m, const std::string& user,
                        const std::string& id) {
  // Matching org_id as well makes a note of another organisation answer 404, the same as a missing
  // one.
  auto st = conn.prepare("SELECT author_id FROM notes WHERE id = ? AND org_id = ?");
  st.bind(1, id).bind(2, m.org_id);
  if (!st.step()) return fail(404, msg::kUnknownNote);
  // The author passes. Anyone else needs m.manages(), otherwise the result is 403.
  if (st.view(0) != user && !m.manages()) return fail(403, msg::kNoteAuthorOnly);
  return Done{};
}

}  // namespace

Result<std::unique_ptr<NoteStore>> NoteStore::open(sql::Database& db) {
  try {
    // The notes table references organisations, so that table must already exist. Any exception
    // while running the schema becomes a 500 with its message.
    db.writer()->exec(kSchema);
  } catch (const std::exception& e) {
    return fail(500, e.what());
  }
  // The constructor is private, so a store exists only after its schema has been set up.
  return std::unique_ptr<NoteStore>(new NoteStore(db));
}

Result<json> NoteStore::list(const std::string& user) {
  auto r = db_.reader();
  auto m = org_membership(*r, user);
  if (!m) return m.failure();
  auto st = r->prepare(
      "SELECT id, key_version, ct, iv, author_id, created_at, updated_at FROM notes"
      " WHERE org_id = ? ORDER BY updated_at DESC, id");
  st.bind(1, m->org_id);
  json out = json::array();
  while (st.step())
    out.push_back(json{{"id", st.text(0)},
                       {"keyVersion", st.int64(1)},
                       {"ct", st.text(2)},
                       {"iv", st.text(3)},
                       {"authorId", st.text(4)},
                       {"createdAt", iso_instant(st.int64(5))},
                       {"updatedAt", iso_instant(st.int64(6))}});
  return out;
}

Result<std::string> NoteStore::create(const std::string& user, const SealedNote& note,
                                      std::int64_t now) {
  auto w = db_.writer();
  sql::Transaction tx(*w);
  auto m = org_membership(*w, user);
  if (!m) return m.failure();
  // All checks run before the insert, so an early return leaves nothing written.
  if (auto ok = current_key(*m, note); !ok) return ok.failure();
  // The id is a fresh UUID from the service, never a value from the client.
  const std::string id = crypto::uuid();
  w->prepare(
       "INSERT INTO notes (id, org_id, author_id, key_version, ct, iv, created_at, updated_at)"
       " VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
      .bind(1, id)
      .bind(2, m->org_id)
      .bind(3, user)
      .bind(4, note.key_version)
      .bind(5, note.ct)
      .bind(6, note.iv)
      .bind(7, now)
      .bind(8, now)
      .run();
  tx.commit();
  return id;
}

Result<Done> NoteStore::update(const std::string& user, const std::string& id,
                               const SealedNote& note, std::int64_t now) {
  auto w = db_.writer();
  sql::Transaction tx(*w);
  auto m = org_membership(*w, user);
  if (!m) return m.failure();
  // The permission check runs before the key check, so an unknown note gives 404 even when its key
  // version is also stale.
  if (auto ok = may_change(*w, *m, user, id); !ok) return ok;
  if (auto ok = current_key(*m, note); !ok) return ok;
  // The filter is on id alone; may_change has already confirmed, in this transaction, that the
  // note belongs to the caller's organisation. The author and created_at are left unchanged.
  w->prepare("UPDATE notes SET key_version = ?, ct = ?, iv = ?, updated_at = ? WHERE id = ?")
      .bind(1, note.key_version)
      .bind(2, note.ct)
      .bind(3, note.iv)
      .bind(4, now)
      .bind(5, id)
      .run();
  tx.commit();
  return Done{};
}

Result<Done> NoteStore::remove(const std::string& user, const std::string& id) {
  auto w = db_.writer();
  sql::Transaction tx(*w);
  auto m = org_membership(*w, user);
  if (!m) return m.failure();
  if (auto ok = may_change(*w, *m, user, id); !ok) return ok;
  // Checked the same way as update, so only the author or a manager can delete.
  w->prepare("DELETE FROM notes WHERE id = ?").bind(1, id).run();
  tx.commit();
  return Done{};
}

}  // namespace kestrel
