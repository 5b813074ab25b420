// Shared keys wrapped for one person each, as conversations, the organisation and mandates keep
// them: checking the lists a client sends, storing them with the granter taken from the session,
// and handing each person only the entries addressed to them.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "json_body.h"
#include "result.h"
#include "sqlite.h"

namespace kestrel {

// The most people a conversation or the organisation holds, and so the longest list of grants.
inline constexpr std::size_t kMaxMembers = 200;

struct KeyGrant {
  std::string user_id;
  std::int64_t version = 0;
  std::string wrapped_key;  // base64 of 48 bytes: the 32-byte key and the GCM tag
  std::string wrap_iv;      // base64 of 12 bytes
};

// The table of one area's grants: `table` has the columns <owner>, version, user_id,
// wrapped_key, wrap_iv, wrapped_by, wrapped_by_public_key. Names are constants of the code.
struct GrantTable {
  const char* table;
  const char* owner;
};

// The list `field` of `KeyGrant`s ({userId, wrappedKey, wrapIv}) for one new key `version`:
// one entry per person, at most kMaxMembers.
Result<std::vector<KeyGrant>> key_grants_field(const BodyObject& body, const std::string& field,
                                               std::int64_t version);
// The list `field` of `VersionedKeyGrant`s ({version, wrappedKey, wrapIv}) for one new
// recipient, each version at most once.
Result<std::vector<KeyGrant>> versioned_grants_field(const BodyObject& body,
                                                     const std::string& field,
                                                     const std::string& recipient);
// 409 unless the versioned grants stay within 1 … `current` and include `current` (a list made
// before the key was replaced).
Result<Done> grants_reach(const std::vector<KeyGrant>& grants, std::int64_t current);
// One key given as `wrappedKey` and `wrapIv` fields of the body.
Result<KeyGrant> single_grant_fields(const BodyObject& body, const std::string& recipient,
                                     std::int64_t version);

// 409 unless the grants go to exactly these people (a list made before the members changed).
Result<Done> grants_cover(const std::vector<KeyGrant>& grants,
                          const std::set<std::string>& recipients);

// The registered chat public key of a user: 404 without an account, 409 without chat keys
// (`self` chooses the text: the caller's own set-up or another person's).
Result<std::string> public_key_of(sql::Connection& conn, const std::string& user_id, bool self);

// Stores the grants, made by `granter` (whose registered public key goes with each entry).
void store_grants(sql::Connection& conn, const GrantTable& t, const std::string& owner_id,
                  const std::vector<KeyGrant>& grants, const std::string& granter,
                  const std::string& granter_public_key);

// The entries addressed to `user`: [{version, wrappedKey, wrapIv, wrappedByPublicKey}] by
// version.
nlohmann::json grants_for(sql::Connection& conn, const GrantTable& t, const std::string& owner_id,
                          const std::string& user);

// The member records [{id, email, displayName, role, publicKey}] of `owner_id` in `members_table`
// (columns <owner>, user_id, role), in the order they joined; publicKey is empty without chat
// keys. Names are constants of the code.
nlohmann::json members_json(sql::Connection& conn, const char* members_table, const char* owner,
                            const std::string& owner_id);

// Whether a path segment can be an id this service gave (a UUID text); others name nothing.
bool plausible_id(const std::string& id);

}  // namespace kestrel
