/*
 * Keeps accounts in a SQLite database: users, pending sign-up and sign-in challenges with hashed
 * six-digit codes, hashed session tokens, one encrypted vault per user, and chat keys. A sign-in
 * runs start_registration or start_login, which store a challenge and have issue_code draw a code
 * for mailing, then verify, which checks the code, creates the user on sign-up and returns a
 * session token that authorise later maps back to the user. Writes go through db_->writer() in
 * transactions that first prune stale challenges and sessions; reads go through db_->reader().
 * Vault ciphertexts live in files_ under names the vault rows hold: a new file is written before
 * its row commits and the file it replaced is removed after.
 */
#include "account_store.h"

#include <set>
#include <stdexcept>
#include <vector>

#include "crypto.h"
#include "messages.h"

namespace kestrel {

namespace {

// Every statement uses IF NOT EXISTS, so the schema runs again on each open; a database made
// before ciphertext_file existed keeps its old vaults table, which prepare_vault_files then
// extends.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS users (
  id TEXT PRIMARY KEY,
  email_key TEXT NOT NULL UNIQUE,
  email TEXT NOT NULL,
  auth_salt BLOB NOT NULL,
  auth_hash BLOB NOT NULL,
  auth_iterations INTEGER NOT NULL,
  display_name TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL,
  -- Never lowered, not even when the vault is deleted: a stale device always meets a conflict.
  vault_counter INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS challenges (
  id TEXT PRIMARY KEY,
  kind TEXT NOT NULL CHECK (kind IN ('register', 'login')),
  email_key TEXT NOT NULL,
  email TEXT NOT NULL,
  user_id TEXT REFERENCES users(id) ON DELETE CASCADE,
  auth_salt BLOB,
  auth_hash BLOB,
  auth_iterations INTEGER,
  code_salt BLOB NOT NULL,
  code_hash BLOB NOT NULL,
  code_sent_at INTEGER NOT NULL,
  wrong_tries INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS challenges_created ON challenges(created_at);
CREATE TABLE IF NOT EXISTS sessions (
  token_hash BLOB PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS sessions_user ON sessions(user_id);
CREATE INDEX IF NOT EXISTS sessions_expiry ON sessions(expires_at);
CREATE TABLE IF NOT EXISTS vaults (
  user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  version INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  kdf_iterations INTEGER NOT NULL,
  wrapped_key TEXT NOT NULL,
  wrap_iv TEXT NOT NULL,
  kdf_salt TEXT NOT NULL,
  iv TEXT NOT NULL,
  -- Empty: the ciphertext is in the vault directory's file named by ciphertext_file. Only data
  -- directories from before the files held it here; opening moves it out.
  ciphertext TEXT NOT NULL,
  ciphertext_file TEXT
);
CREATE TABLE IF NOT EXISTS chat_keys (
  user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  public_key TEXT NOT NULL,
  wrapped_private TEXT NOT NULL,
  wrap_iv TEXT NOT NULL,
  kdf_salt TEXT NOT NULL,
  kdf_iterations INTEGER NOT NULL,
  created_at INTEGER NOT NULL
);
)sql";

// The random salt keys an HMAC over the code, so each issued code gets its own hash.
std::string code_hash(const std::string& salt, const std::string& code) {
  return crypto::hmac_sha256(salt, code);
}

// Reads id, email, display_name and created_at from four columns in a row starting at first; every
// caller selects them in that order.
User read_user(sql::Statement& st, int first) {
  return User{st.text(first), st.text(first + 1), st.text(first + 2), st.int64(first + 3)};
}

}  // namespace

// Errors from creating the schema or moving vault files are thrown and turned into a 500 failure.
// dummy_salt_ is drawn fresh for each opened store and is what start_login hashes with for an
// unknown address.
Result<std::unique_ptr<AccountStore>> AccountStore::open(const std::string& db_path,
                                                         const std::string& vault_dir,
                                                         AccountRules rules) {
  auto db = sql::Database::open(db_path);
  if (!db) return db.failure();
  std::unique_ptr<AccountStore> store(new AccountStore(std::move(db.value()), vault_dir, rules));
  try {
    store->db_->writer()->exec(kSchema);
    store->prepare_vault_files();
  } catch (const std::exception& e) {
    return fail(500, e.what());
  }
  store->dummy_salt_ = crypto::random_bytes(16);
  return store;
}

// Runs at every open, after the schema: adds the ciphertext_file column to old databases, moves
// ciphertexts stored in rows out to files, then deletes every file that no vault row names.
void AccountStore::prepare_vault_files() {
  files_.prepare();
  auto w = db_->writer();
  bool has_file_column = false;
  {
    auto st =
        w->prepare("SELECT 1 FROM pragma_table_info('vaults') WHERE name = 'ciphertext_file'");
    has_file_column = st.step();
  }
  if (!has_file_column) w->exec("ALTER TABLE vaults ADD COLUMN ciphertext_file TEXT");

  // Ciphertexts kept inside the database move to files, one vault at a time; a crash in between
  // leaves the row as it was and at most an unnamed file, removed below on the next start.
  std::vector<std::string> inline_vaults;
  {
    auto st = w->prepare("SELECT user_id FROM vaults WHERE ciphertext_file IS NULL");
    while (st.step()) inline_vaults.push_back(st.text(0));
  }
  for (const auto& user_id : inline_vaults) {
    std::string name;
    {
      auto st = w->prepare("SELECT ciphertext FROM vaults WHERE user_id = ?");
      st.bind(1, user_id);
      // A row gone since the list was read is skipped.
      if (!st.step()) continue;
      name = files_.write(st.view(0));
    }
    // Each move is a statement of its own, not one transaction, so the rows already moved stay
    // moved if a later one fails.
    w->prepare("UPDATE vaults SET ciphertext_file = ?, ciphertext = '' WHERE user_id = ?")
        .bind(1, name)
        .bind(2, user_id)
        .run();
  }
  // Gives the space the moved ciphertexts took back to the file system.
  if (!inline_vaults.empty()) w->exec("VACUUM");

  std::set<std::string> named;
  {
    auto st = w->prepare("SELECT ciphertext_file FROM vaults");
    while (st.step()) named.insert(st.text(0));
  }
  // This also clears the file of an upload or move that stopped between writing and committing,
  // and the file of a deletion that committed before its removal ran.
  files_.remove_all_but(named);
}

// The iteration count is passed in, so each stored hash keeps the count it was made with even when
// rules_ change.
std::string AccountStore::hash_auth_key(const std::string& auth_key, const std::string& salt,
                                        int iterations) const {
  return crypto::pbkdf2_sha256(auth_key, salt, iterations);
}

// Example: with a challenge lifetime of 600000 ms and now at 1000000, challenges created before
// 400000 go. A session whose expires_at equals now goes too, in line with authorise, which needs
// expires_at above now.
void AccountStore::prune(sql::Connection& conn, std::int64_t now) {
  conn.prepare("DELETE FROM challenges WHERE created_at < ?")
      .bind(1, now - rules_.challenge_lifetime_ms)
      .run();
  conn.prepare("DELETE FROM sessions WHERE expires_at <= ?").bind(1, now).run();
}

// Each call draws a new code and salt and resets code_sent_at, so an earlier code stops matching
// and the validity window starts again; wrong_tries stays as it was. The database keeps only the
// HMAC; the plain code leaves only in IssuedCode.
Result<IssuedCode> AccountStore::issue_code(sql::Connection& conn, const std::string& challenge_id,
                                            std::int64_t now) {
  IssuedCode issued;
  issued.challenge_id = challenge_id;
  issued.code = crypto::six_digit_code();
  const std::string salt = crypto::random_bytes(16);
  conn.prepare("UPDATE challenges SET code_salt = ?, code_hash = ?, code_sent_at = ? WHERE id = ?")
      .bind_blob(1, salt)
      .bind_blob(2, code_hash(salt, issued.code))
      .bind(3, now)
      .bind(4, challenge_id)
      .run();
  auto st = conn.prepare("SELECT email, kind FROM challenges WHERE id = ?");
  st.bind(1, challenge_id);
  // An unknown id updated nothing; callers then skip the commit.
  if (!st.step()) return fail(404, msg::kUnknownChallenge);
  issued.email = st.text(0);
  issued.registration = st.view(1) == "register";
  return issued;
}

Result<IssuedCode> AccountStore::start_registration(const std::string& email_key,
                                                    const std::string& email,
                                                    const std::string& auth_key, std::int64_t now) {
  {
    auto r = db_->reader();
    auto st = r->prepare("SELECT 1 FROM users WHERE email_key = ?");
    st.bind(1, email_key);
    // The account check runs on the reader before any work is done; verify checks again, because
    // another sign-up for the same address can complete in between.
    if (st.step()) return fail(409, msg::kAccountExists);
  }
  const std::string salt = crypto::random_bytes(16);
  // The slow key hash is computed before the writer is taken, so the writer is not held while it
  // runs.
  const std::string hash = hash_auth_key(auth_key, salt, rules_.auth_hash_iterations);
  auto w = db_->writer();
  sql::Transaction tx(*w);
  prune(*w, now);
  const std::string id = crypto::uuid();
  // The empty code fields are filled in by issue_code inside the same transaction; the challenge
  // carries the auth salt and hash until verify moves them into users.
  w->prepare(
       "INSERT INTO challenges (id, kind, email_key, email, auth_salt, auth_hash, auth_iterations,"
       " code_salt, code_hash, code_sent_at, created_at) VALUES (?, 'register', ?, ?, ?, ?, ?, '', "
       "'', ?, ?)")
      .bind(1, id)
      .bind(2, email_key)
      .bind(3, email)
      .bind_blob(4, salt)
      .bind_blob(5, hash)
      .bind(6, rules_.auth_hash_iterations)
      .bind(7, now)
      .bind(8, now)
      .run();
  auto issued = issue_code(*w, id, now);
  // The challenge is committed only together with its code.
  if (issued) tx.commit();
  return issued;
}

Result<IssuedCode> AccountStore::start_login(const std::string& email_key,
                                             const std::string& auth_key, std::int64_t now) {
  std::string user_id, email, salt, hash;
  int iterations = rules_.auth_hash_iterations;
  {
    auto r = db_->reader();
    auto st = r->prepare(
        "SELECT id, email, auth_salt, auth_hash, auth_iterations FROM users WHERE email_key = ?");
    st.bind(1, email_key);
    if (st.step()) {
      user_id = st.text(0);
      email = st.text(1);
      salt = st.text(2);
      hash = st.text(3);
      iterations = static_cast<int>(st.int64(4));
    }
  }
  // An unknown address costs the same work and gets the same answer as a wrong key.
  const std::string computed =
      hash_auth_key(auth_key, user_id.empty() ? dummy_salt_ : salt, iterations);
  // With no account, one full hash still runs with the dummy salt and the default iteration count,
  // and the reply is the same 403 as for a wrong key.
  if (user_id.empty() || !crypto::constant_time_equal(computed, hash))
    return fail(403, msg::kWrongLogin);

  auto w = db_->writer();
  sql::Transaction tx(*w);
  prune(*w, now);
  const std::string id = crypto::uuid();
  // A login challenge names its user and leaves the auth columns null.
  w->prepare(
       "INSERT INTO challenges (id, kind, email_key, email, user_id, code_salt, code_hash,"
       " code_sent_at, created_at) VALUES (?, 'login', ?, ?, ?, '', '', ?, ?)")
      .bind(1, id)
      .bind(2, email_key)
      .bind(3, email)
      .bind(4, user_id)
      .bind(5, now)
      .bind(6, now)
      .run();
  auto issued = issue_code(*w, id, now);
  if (issued) tx.commit();
  return issued;
}

Result<IssuedCode> AccountStore::resend(const std::string& challenge_id, std::int64_t now) {
  auto w = db_->writer();
  sql::Transaction tx(*w);
  prune(*w, now);
  std::int64_t sent_at, wrong_tries;
  {
    auto st = w->prepare("SELECT code_sent_at, wrong_tries FROM challenges WHERE id = ?");
    st.bind(1, challenge_id);
    if (!st.step()) return fail(404, msg::kUnknownChallenge);
    sent_at = st.int64(0);
    wrong_tries = st.int64(1);
  }
  // Once the wrong tries are used up, no new code is issued; a resend never resets the count.
  if (wrong_tries >= rules_.code_max_wrong_tries) return fail(429, msg::kTooManyTries);
  const std::int64_t wait_ms = sent_at + rules_.resend_interval_ms - now;
  if (wait_ms > 0) {
    // Rounds up to whole seconds: sent_at 0, an interval of 60000 and now at 58500 leave 1500 ms,
    // shown as 2 seconds; any wait from 1 to 1000 ms gets the singular message.
    const std::int64_t seconds = (wait_ms + 999) / 1000;
    Failure f = fail(429, seconds == 1 ? std::string(msg::kResendTooSoonOne)
                                       : msg::fill(msg::kResendTooSoon, std::to_string(seconds)));
    // The same number of seconds goes into the failure's extra fields as retryAfter.
    f.extra["retryAfter"] = seconds;
    return f;
  }
  auto issued = issue_code(*w, challenge_id, now);
  if (issued) tx.commit();
  return issued;
}

Result<SignedIn> AccountStore::verify(const std::string& challenge_id, const std::string& code,
                                      std::int64_t now) {
  auto w = db_->writer();
  sql::Transaction tx(*w);
  prune(*w, now);
  std::string kind, email_key, email, user_id, auth_salt, auth_hash, salt, hash;
  std::int64_t auth_iterations = 0, sent_at = 0, wrong_tries = 0;
  {
    auto st = w->prepare(
        "SELECT kind, email_key, email, user_id, auth_salt, auth_hash, auth_iterations, code_salt,"
        " code_hash, code_sent_at, wrong_tries FROM challenges WHERE id = ?");
    st.bind(1, challenge_id);
    if (!st.step()) return fail(404, msg::kUnknownChallenge);
    kind = st.text(0);
    email_key = st.text(1);
    email = st.text(2);
    user_id = st.text(3);
    auth_salt = st.text(4);
    auth_hash = st.text(5);
    auth_iterations = st.int64(6);
    salt = st.text(7);
    hash = st.text(8);
    sent_at = st.int64(9);
    wrong_tries = st.int64(10);
  }
  // The checks run in this order: too many tries, then expiry measured from the latest code, then
  // the code itself.
  if (wrong_tries >= rules_.code_max_wrong_tries) return fail(429, msg::kTooManyTries);
  // Example: with code_valid_ms at 600000, a code sent at 0 is refused from 600000 on.
  if (now - sent_at >= rules_.code_valid_ms) return fail(403, msg::kCodeExpired);
  if (!crypto::constant_time_equal(code_hash(salt, code), hash)) {
    ++wrong_tries;
    w->prepare("UPDATE challenges SET wrong_tries = ? WHERE id = ?")
        .bind(1, wrong_tries)
        .bind(2, challenge_id)
        .run();
    // Committed before the failure is returned, so the counted try is kept even though verify
    // fails.
    tx.commit();
    if (wrong_tries >= rules_.code_max_wrong_tries) return fail(429, msg::kTooManyTries);
    // Example: with five tries allowed, the fourth wrong code leaves one and gets the last-try
    // message, and the fifth gets 429.
    const auto left = rules_.code_max_wrong_tries - wrong_tries;
    if (left == 1) return fail(403, msg::kWrongCodeLastTry);
    return fail(403, msg::fill(msg::kWrongCodeTries, std::to_string(left)));
  }

  SignedIn result;
  // A sign-up becomes a user only here, after the code matched, with the auth hash carried over
  // from the challenge.
  if (kind == "register") {
    auto st = w->prepare("SELECT 1 FROM users WHERE email_key = ?");
    st.bind(1, email_key);
    // Returns without committing.
    if (st.step()) return fail(409, msg::kAccountExists);
    user_id = crypto::uuid();
    w->prepare(
         "INSERT INTO users (id, email_key, email, auth_salt, auth_hash, auth_iterations,"
         " created_at) VALUES (?, ?, ?, ?, ?, ?, ?)")
        .bind(1, user_id)
        .bind(2, email_key)
        .bind(3, email)
        .bind_blob(4, auth_salt)
        .bind_blob(5, auth_hash)
        .bind(6, auth_iterations)
        .bind(7, now)
        .run();
    // Other pending sign-ups for the same address can no longer succeed.
    w->prepare("DELETE FROM challenges WHERE kind = 'register' AND email_key = ?")
        .bind(1, email_key)
        .run();
  }
  {
    auto st = w->prepare("SELECT id, email, display_name, created_at FROM users WHERE id = ?");
    st.bind(1, user_id);
    // For a login, the named user may have been deleted meanwhile; that reads as an unknown
    // challenge.
    if (!st.step()) return fail(404, msg::kUnknownChallenge);
    result.user = read_user(st, 0);
  }
  // For a sign-up, the delete above has already removed this row, and this statement removes
  // nothing.
  w->prepare("DELETE FROM challenges WHERE id = ?").bind(1, challenge_id).run();
  const std::string token_bytes = crypto::random_bytes(32);
  // The token is 64 hex characters; only the SHA-256 of that hex text is stored, and authorise and
  // logout hash a presented token the same way.
  result.token = crypto::to_hex(token_bytes);
  w->prepare(
       "INSERT INTO sessions (token_hash, user_id, created_at, expires_at) VALUES (?, ?, ?, ?)")
      .bind_blob(1, crypto::sha256(result.token))
      .bind(2, user_id)
      .bind(3, now)
      .bind(4, now + rules_.session_lifetime_ms)
      .run();
  tx.commit();
  return result;
}

std::optional<std::string> AccountStore::challenge_email_key(const std::string& challenge_id) {
  auto r = db_->reader();
  auto st = r->prepare("SELECT email_key FROM challenges WHERE id = ?");
  st.bind(1, challenge_id);
  // An unknown id gives nullopt.
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

std::optional<std::string> AccountStore::authorise(const std::string& token, std::int64_t now) {
  auto r = db_->reader();
  // A session is valid only while expires_at is above now; prune removes it at the same point.
  auto st = r->prepare("SELECT user_id FROM sessions WHERE token_hash = ? AND expires_at > ?");
  st.bind_blob(1, crypto::sha256(token)).bind(2, now);
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

void AccountStore::logout(const std::string& token) {
  auto w = db_->writer();
  // An unknown token deletes nothing.
  w->prepare("DELETE FROM sessions WHERE token_hash = ?").bind_blob(1, crypto::sha256(token)).run();
}

Result<User> AccountStore::user(const std::string& user_id) {
  auto r = db_->reader();
  auto st = r->prepare("SELECT id, email, display_name, created_at FROM users WHERE id = ?");
  st.bind(1, user_id);
  // An unknown id gives 401, the status put_vault also uses for an unknown account.
  if (!st.step()) return fail(401, msg::kUnknownAccount);
  return read_user(st, 0);
}

std::optional<VaultMeta> AccountStore::vault_meta(const std::string& user_id) {
  auto r = db_->reader();
  auto st = r->prepare("SELECT version, updated_at FROM vaults WHERE user_id = ?");
  st.bind(1, user_id);
  // No vault gives nullopt, which /me turns into null.
  if (!st.step()) return std::nullopt;
  return VaultMeta{st.int64(0), st.int64(1)};
}

bool AccountStore::auth_key_matches(const std::string& user_id, const std::string& auth_key) {
  std::string salt, hash;
  int iterations = 0;
  {
    auto r = db_->reader();
    auto st = r->prepare("SELECT auth_salt, auth_hash, auth_iterations FROM users WHERE id = ?");
    st.bind(1, user_id);
    // An unknown user is a mismatch, with no dummy-salt hash as in start_login.
    if (!st.step()) return false;
    salt = st.text(0);
    hash = st.text(1);
    iterations = static_cast<int>(st.int64(2));
  }
  return crypto::constant_time_equal(hash_auth_key(auth_key, salt, iterations), hash);
}

Result<Done> AccountStore::check_password(const std::string& user_id, const std::string& auth_key) {
  if (!auth_key_matches(user_id, auth_key)) return fail(403, msg::kWrongPassword);
  return Done{};
}

Result<Done> AccountStore::delete_account(const std::string& user_id, const std::string& auth_key) {
  if (!auth_key_matches(user_id, auth_key)) return fail(403, msg::kWrongPassword);
  std::string vault_file;
  {
    auto w = db_->writer();
    sql::Transaction tx(*w);
    {
      // The file name is read inside the transaction and the file removed only after commit, so a
      // failed deletion keeps the vault's file; a stop after the commit leaves a file that the
      // next open removes.
      auto st = w->prepare("SELECT ciphertext_file FROM vaults WHERE user_id = ?");
      st.bind(1, user_id);
      if (st.step()) vault_file = st.text(0);
    }
    // Sessions, challenges, the vault and the chat keys go with the account (foreign keys
    // cascade).
    w->prepare("DELETE FROM users WHERE id = ?").bind(1, user_id).run();
    tx.commit();
  }
  files_.remove(vault_file);
  return Done{};
}

Result<VaultRecord> AccountStore::vault(const std::string& user_id) {
  std::string missing;  // a file the row named that was gone when opened
  // Example: an upload commits after this read and removes file A; opening A fails, missing
  // becomes A, and the second read names B. Naming A twice throws, and a vault deleted meanwhile
  // ends in the 404 on the second read.
  for (;;) {
    VaultRecord v;
    std::string name;
    {
      auto r = db_->reader();
      auto st = r->prepare(
          "SELECT version, updated_at, kdf_iterations, wrapped_key, wrap_iv, kdf_salt, iv,"
          " ciphertext_file FROM vaults WHERE user_id = ?");
      st.bind(1, user_id);
      if (!st.step()) return fail(404, msg::kNoVault);
      v.meta = {st.int64(0), st.int64(1)};
      v.fields.kdf_iterations = st.int64(2);
      v.fields.wrapped_key = st.text(3);
      v.fields.wrap_iv = st.text(4);
      v.fields.kdf_salt = st.text(5);
      v.fields.iv = st.text(6);
      name = st.text(7);
    }
    if (auto file = files_.open(name)) {
      v.ciphertext = std::move(*file);
      return v;
    }
    // An upload or deletion that committed after the row was read removes the file it
    // replaced; the row read again names the current one. The same name twice is a lost file.
    if (name == missing) throw std::runtime_error("vault files: a stored vault's file is missing");
    missing = name;
  }
}

Result<VaultMeta> AccountStore::put_vault(const std::string& user_id, std::int64_t base_version,
                                          const VaultFields& f, std::string_view ciphertext,
                                          std::int64_t now) {
  // The 409 carries the current version in its extra fields.
  const auto conflict = [](std::int64_t current) {
    Failure f409 = fail(409, msg::kVaultConflict);
    f409.extra["version"] = current;
    return f409;
  };
  // A stale upload is refused before its ciphertext costs a write; the transaction below checks
  // again, as another upload may commit meanwhile.
  {
    auto r = db_->reader();
    auto st = r->prepare(
        "SELECT v.version FROM users u LEFT JOIN vaults v ON v.user_id = u.id WHERE u.id = ?");
    st.bind(1, user_id);
    if (!st.step()) return fail(401, msg::kUnknownAccount);
    // Through the LEFT JOIN, no vault row counts as version 0, so the first upload must give
    // base_version 0.
    const std::int64_t current = st.is_null(0) ? 0 : st.int64(0);
    if (base_version != current) return conflict(current);
  }

  const std::string name = files_.write(ciphertext);
  // It is declared after name, so its reference stays valid; it runs on every return below, the
  // conflict and unknown-account ones included, and on any exception.
  struct Unrecorded {  // removes the new file unless the version that names it was committed
    const VaultFiles& files;
    const std::string& name;
    bool recorded = false;
    ~Unrecorded() {
      if (!recorded) files.remove(name);
    }
  } written{files_, name};

  std::int64_t version = 0;
  std::string replaced;
  {
    auto w = db_->writer();
    sql::Transaction tx(*w);
    std::int64_t counter = 0, current = 0;
    {
      auto st = w->prepare(
          "SELECT u.vault_counter, v.version, v.ciphertext_file FROM users u"
          " LEFT JOIN vaults v ON v.user_id = u.id WHERE u.id = ?");
      st.bind(1, user_id);
      if (!st.step()) return fail(401, msg::kUnknownAccount);
      counter = st.int64(0);
      current = st.is_null(1) ? 0 : st.int64(1);
      replaced = st.is_null(2) ? std::string() : st.text(2);
    }
    if (base_version != current) return conflict(current);
    // The new version comes from the user's counter, not from the old vault's version: with the
    // counter at 7 and the vault deleted, an upload on base 0 gets version 8, while a device still
    // on base 7 meets a conflict.
    version = counter + 1;
    w->prepare("UPDATE users SET vault_counter = ? WHERE id = ?")
        .bind(1, version)
        .bind(2, user_id)
        .run();
    // INSERT OR REPLACE swaps the whole row, with ciphertext empty because the text lives in the
    // file.
    w->prepare(
         "INSERT OR REPLACE INTO vaults (user_id, version, updated_at, kdf_iterations, wrapped_key,"
         " wrap_iv, kdf_salt, iv, ciphertext, ciphertext_file) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '', "
         "?)")
        .bind(1, user_id)
        .bind(2, version)
        .bind(3, now)
        .bind(4, f.kdf_iterations)
        .bind(5, f.wrapped_key)
        .bind(6, f.wrap_iv)
        .bind(7, f.kdf_salt)
        .bind(8, f.iv)
        .bind(9, name)
        .run();
    tx.commit();
    // Set only after the commit, so a commit that throws still removes the new file.
    written.recorded = true;
  }
  // Readers that opened the replaced file keep reading it; later ones find the new name.
  files_.remove(replaced);
  return VaultMeta{version, now};
}

void AccountStore::delete_vault(const std::string& user_id) {
  std::string name;
  {
    auto w = db_->writer();
    sql::Transaction tx(*w);
    {
      auto st = w->prepare("SELECT ciphertext_file FROM vaults WHERE user_id = ?");
      st.bind(1, user_id);
      // Without a vault there is nothing to do, and the counter in users stays where it was.
      if (!st.step()) return;
      name = st.text(0);
    }
    w->prepare("DELETE FROM vaults WHERE user_id = ?").bind(1, user_id).run();
    tx.commit();
  }
  // The file goes only once no committed row names it.
  files_.remove(name);
}

Result<ChatKeys> AccountStore::chat_keys(const std::string& user_id) {
  auto r = db_->reader();
  auto st = r->prepare(
      "SELECT public_key, wrapped_private, wrap_iv, kdf_salt, kdf_iterations FROM chat_keys"
      " WHERE user_id = ?");
  st.bind(1, user_id);
  // No chat keys yet gives 404.
  if (!st.step()) return fail(404, msg::kNoChatKeys);
  return ChatKeys{st.text(0), st.text(1), st.text(2), st.text(3), st.int64(4)};
}

Result<Done> AccountStore::put_chat_keys(const std::string& user_id, const ChatKeys& k,
                                         std::int64_t now) {
  auto w = db_->writer();
  sql::Transaction tx(*w);
  {
    auto st = w->prepare("SELECT 1 FROM chat_keys WHERE user_id = ?");
    st.bind(1, user_id);
    // Chat keys are set once; a second put is refused, never replaces them.
    if (st.step()) return fail(409, msg::kChatKeysExist);
  }
  w->prepare(
       "INSERT INTO chat_keys (user_id, public_key, wrapped_private, wrap_iv, kdf_salt,"
       " kdf_iterations, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)")
      .bind(1, user_id)
      .bind(2, k.public_key)
      .bind(3, k.wrapped_private)
      .bind(4, k.wrap_iv)
      .bind(5, k.kdf_salt)
      .bind(6, k.kdf_iterations)
      .bind(7, now)
      .run();
  tx.commit();
  return Done{};
}

void AccountStore::set_display_name(const std::string& user_id, const std::string& name) {
  auto w = db_->writer();
  // An unknown user updates no row, and no error is reported.
  w->prepare("UPDATE users SET display_name = ? WHERE id = ?").bind(1, name).bind(2, user_id).run();
}

Result<Member> AccountStore::lookup(const std::string& email_key) {
  auto r = db_->reader();
  auto st = r->prepare(
      "SELECT u.id, u.email, u.display_name, u.created_at, k.public_key FROM users u"
      " LEFT JOIN chat_keys k ON k.user_id = u.id WHERE u.email_key = ?");
  st.bind(1, email_key);
  if (!st.step()) return fail(404, msg::kUnknownPerson);
  // The LEFT JOIN also finds people without chat keys; their public key comes back empty.
  return Member{read_user(st, 0), st.is_null(4) ? std::string() : st.text(4)};
}

}  // namespace kestrel
