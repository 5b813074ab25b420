// The organisation in SQLite: its plain name, members with roles (each person in at most one
// organisation) and the organisation key wrapped for each member. Inputs are validated by the
// routes; this layer owns who may do what and the key versions.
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

struct OrgMembership {
  std::string org_id;
  std::string role;  // "owner", "admin" or "member"
  std::int64_t key_version = 0;
  bool manages() const { return role == "owner" || role == "admin"; }
};

// The caller's organisation; 404 when they belong to none. Notes and mandates start here.
Result<OrgMembership> org_membership(sql::Connection& conn, const std::string& user);

class OrgStore {
 public:
  static Result<std::unique_ptr<OrgStore>> open(sql::Database& db);

  // The organisation record of `user`, or null.
  nlohmann::json get(const std::string& user);
  Result<Done> create(const std::string& user, const std::string& name, const KeyGrant& own_key,
                      std::int64_t now);
  Result<Done> rename(const std::string& user, const std::string& name);
  Result<Done> set_role(const std::string& user, const std::string& person,
                        const std::string& role);
  Result<Done> leave(const std::string& user);
  Result<Done> invite(const std::string& user, const std::string& person, const std::string& role,
                      const std::vector<KeyGrant>& grants, std::int64_t now);
  Result<Done> remove_member(const std::string& user, const std::string& person,
                             std::int64_t version, const std::vector<KeyGrant>& grants);
  Result<Done> rotate(const std::string& user, std::int64_t version,
                      const std::vector<KeyGrant>& grants);

 private:
  explicit OrgStore(sql::Database& db) : db_(db) {}
  Result<Done> new_key_version(sql::Connection& conn, const OrgMembership& m,
                               const std::string& user, std::int64_t version,
                               const std::vector<KeyGrant>& grants);

  sql::Database& db_;
};

}  // namespace kestrel
