// Accounts, confirmation challenges, sessions, vaults, chat keys and profiles in SQLite.
// Inputs are validated by the routes; this layer owns the rules about time, tries and versions.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "result.h"
#include "sqlite.h"
#include "vault_files.h"

namespace kestrel {

struct AccountRules {
  std::int64_t code_valid_ms = 10 * 60 * 1000;
  int code_max_wrong_tries = 5;
  std::int64_t resend_interval_ms = 60 * 1000;
  std::int64_t challenge_lifetime_ms = 24LL * 60 * 60 * 1000;
  std::int64_t session_lifetime_ms = 30LL * 24 * 60 * 60 * 1000;
  int auth_hash_iterations = 100000;
};

struct User {
  std::string id;
  std::string email;  // as typed at registration (blanks trimmed)
  std::string display_name;
  std::int64_t created_at = 0;
};

// A challenge that has just been created or whose code was just renewed: the code goes into the
// outbox and nowhere else.
struct IssuedCode {
  std::string challenge_id;
  std::string email;
  std::string code;
  bool registration = false;
};

struct SignedIn {
  std::string token;  // returned once; only its SHA-256 is stored
  User user;
};

struct VaultMeta {
  std::int64_t version = 0;
  std::int64_t updated_at = 0;
};

// A vault's small fields; the ciphertext travels separately (it is tens of megabytes).
struct VaultFields {
  std::string wrapped_key, wrap_iv, kdf_salt;
  std::int64_t kdf_iterations = 0;
  std::string iv;
};

struct VaultRecord {
  VaultMeta meta;
  VaultFields fields;
  StoredFile ciphertext;  // the base64 text exactly as uploaded
};

struct ChatKeys {
  std::string public_key, wrapped_private, wrap_iv, kdf_salt;
  std::int64_t kdf_iterations = 0;
};

struct Member {
  User user;
  std::string public_key;  // empty when the chat is not set up
};

class AccountStore {
 public:
  // Vault ciphertexts live as files in `vault_dir`. Opening moves ciphertexts that older
  // versions kept inside the database into files and removes files no vault names.
  static Result<std::unique_ptr<AccountStore>> open(const std::string& db_path,
                                                    const std::string& vault_dir,
                                                    AccountRules rules = {});

  // email_key: the normalised identity (trimmed, lower-cased); email: as typed.
  Result<IssuedCode> start_registration(const std::string& email_key, const std::string& email,
                                        const std::string& auth_key, std::int64_t now);
  Result<IssuedCode> start_login(const std::string& email_key, const std::string& auth_key,
                                 std::int64_t now);
  Result<IssuedCode> resend(const std::string& challenge_id, std::int64_t now);
  Result<SignedIn> verify(const std::string& challenge_id, const std::string& code,
                          std::int64_t now);

  // The user id of a valid, unexpired session.
  std::optional<std::string> authorise(const std::string& token, std::int64_t now);
  void logout(const std::string& token);

  Result<User> user(const std::string& user_id);
  std::optional<VaultMeta> vault_meta(const std::string& user_id);
  Result<Done> check_password(const std::string& user_id, const std::string& auth_key);
  Result<Done> delete_account(const std::string& user_id, const std::string& auth_key);

  // The current vault with its ciphertext file open: the file stays readable as it was even
  // when a newer version or a deletion follows.
  Result<VaultRecord> vault(const std::string& user_id);
  // Stores a new vault version when base_version equals the current one (0 without a vault).
  // The ciphertext is written to its file before the version is recorded, so a recorded
  // version always has its complete ciphertext.
  Result<VaultMeta> put_vault(const std::string& user_id, std::int64_t base_version,
                              const VaultFields& fields, std::string_view ciphertext,
                              std::int64_t now);
  void delete_vault(const std::string& user_id);

  Result<ChatKeys> chat_keys(const std::string& user_id);
  Result<Done> put_chat_keys(const std::string& user_id, const ChatKeys& keys, std::int64_t now);
  void set_display_name(const std::string& user_id, const std::string& name);
  Result<Member> lookup(const std::string& email_key);

  const AccountRules& rules() const { return rules_; }
  // The database the other areas keep their tables in (they refer to users and chat keys).
  sql::Database& database() { return *db_; }

 private:
  AccountStore(std::unique_ptr<sql::Database> db, const std::string& vault_dir, AccountRules rules)
      : db_(std::move(db)), files_(vault_dir), rules_(rules) {}
  void prepare_vault_files();
  std::string hash_auth_key(const std::string& auth_key, const std::string& salt,
                            int iterations) const;
  bool auth_key_matches(const std::string& user_id, const std::string& auth_key);
  Result<IssuedCode> issue_code(sql::Connection& conn, const std::string& challenge_id,
                                std::int64_t now);
  void prune(sql::Connection& conn, std::int64_t now);

  std::unique_ptr<sql::Database> db_;
  VaultFiles files_;
  AccountRules rules_;
  std::string dummy_salt_;
};

}  // namespace kestrel
