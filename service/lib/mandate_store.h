// Client mandates of the organisation in SQLite: ciphertext of name and data with a content
// version, a key version, the people with access and their rights, and the mandate key wrapped
// for each of them. Inputs are validated by the routes; this layer owns who may do what and
// both versions.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "key_grants.h"
#include "result.h"
#include "sqlite.h"

namespace kestrel {

struct SealedMandate {
  std::string name_ct, name_iv, data_ct, data_iv;  // base64
};

struct AccessEntry {
  std::string user_id;
  std::string role;  // "viewer", "editor" or "manager"
};

class MandateStore {
 public:
  // The organisation's tables must exist (mandates belong to an organisation, and access ends
  // with membership).
  static Result<std::unique_ptr<MandateStore>> open(sql::Database& db);

  // The mandates of the caller's organisation that the caller has access to.
  Result<nlohmann::json> list(const std::string& user);
  // The caller always becomes a manager; `grants` (key version 1) must cover everybody in
  // `access`.
  Result<std::string> create(const std::string& user, const SealedMandate& content,
                             const std::vector<KeyGrant>& grants, std::vector<AccessEntry> access,
                             std::int64_t now);
  Result<Done> update(const std::string& user, const std::string& id, std::int64_t base_version,
                      std::int64_t key_version, const SealedMandate& content, std::int64_t now);
  // `grant` is needed for a person without access so far (the current key, wrapped for them).
  Result<Done> set_access(const std::string& user, const std::string& id,
                          const AccessEntry& entry, const std::optional<KeyGrant>& grant,
                          std::int64_t now);
  // A new key `key_version` (current + 1) for everybody with access but `revoke`, and the
  // content sealed under it.
  Result<Done> rekey(const std::string& user, const std::string& id,
                     const std::optional<std::string>& revoke, std::int64_t base_version,
                     std::int64_t key_version, const std::vector<KeyGrant>& grants,
                     const SealedMandate& content, std::int64_t now);
  Result<Done> remove(const std::string& user, const std::string& id);

 private:
  explicit MandateStore(sql::Database& db) : db_(db) {}
  sql::Database& db_;
};

}  // namespace kestrel
