// Conversations in SQLite: members with their roles and read markers, the conversation keys
// wrapped for each member, and the messages (ciphertext only), numbered per conversation.
// Inputs are validated by the routes; this layer owns who may do what and the key versions.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "key_grants.h"
#include "result.h"
#include "sqlite.h"

namespace kestrel {

// The most messages one request returns.
inline constexpr std::int64_t kMessagePage = 200;

struct NewMessage {
  std::int64_t key_version = 0;
  std::string ciphertext, iv;  // base64
};

struct SealedName {
  std::string ct, iv;  // base64
};

class ChatStore {
 public:
  // Creates the tables in `db`, which the account store opened (users and chat keys live there).
  static Result<std::unique_ptr<ChatStore>> open(sql::Database& db);

  // The conversation records of `user`, most recent activity first.
  nlohmann::json conversations(const std::string& user);
  // Unread messages of other senders over all of the user's conversations.
  std::int64_t unread_total(const std::string& user);
  // Messages with an id above `after`, ascending, at most `limit`.
  Result<nlohmann::json> messages(const std::string& conversation, const std::string& user,
                                  std::int64_t after, std::int64_t limit);
  Result<Done> mark_read(const std::string& conversation, const std::string& user,
                         std::int64_t last_id);
  Result<std::int64_t> send(const std::string& conversation, const std::string& user,
                            const NewMessage& message, std::int64_t now);

  Result<std::string> create(const std::string& user, const std::string& kind,
                             const SealedName& name, const std::vector<KeyGrant>& grants,
                             std::int64_t now);
  Result<Done> rename(const std::string& conversation, const std::string& user,
                      const SealedName& name);
  Result<Done> leave(const std::string& conversation, const std::string& user);
  Result<Done> remove(const std::string& conversation, const std::string& user);
  Result<Done> add_member(const std::string& conversation, const std::string& user,
                          const std::string& person, const std::vector<KeyGrant>& grants,
                          std::int64_t now);
  // A member leaves by an owner's hand, and the others receive key `version` (current + 1).
  Result<Done> remove_member(const std::string& conversation, const std::string& user,
                             const std::string& person, std::int64_t version,
                             const std::vector<KeyGrant>& grants);
  Result<Done> rotate(const std::string& conversation, const std::string& user,
                      std::int64_t version, const std::vector<KeyGrant>& grants);

 private:
  explicit ChatStore(sql::Database& db) : db_(db) {}
  // Replaces the key under a new version for `recipients` (the members who stay).
  Result<Done> new_key_version(sql::Connection& conn, const std::string& conversation,
                               const std::string& user, std::int64_t version,
                               const std::vector<KeyGrant>& grants);

  sql::Database& db_;
};

}  // namespace kestrel
