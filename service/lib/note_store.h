// Research notes of the organisation in SQLite: ciphertext under an organisation key version,
// with the author and the times. Inputs are validated by the routes; this layer owns who may
// change what.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "result.h"
#include "sqlite.h"

namespace kestrel {

struct SealedNote {
  std::int64_t key_version = 0;
  std::string ct, iv;  // base64
};

class NoteStore {
 public:
  // The organisation's tables must exist (notes belong to an organisation).
  static Result<std::unique_ptr<NoteStore>> open(sql::Database& db);

  // The notes of the caller's organisation, most recently changed first.
  Result<nlohmann::json> list(const std::string& user);
  Result<std::string> create(const std::string& user, const SealedNote& note, std::int64_t now);
  Result<Done> update(const std::string& user, const std::string& id, const SealedNote& note,
                      std::int64_t now);
  Result<Done> remove(const std::string& user, const std::string& id);

 private:
  explicit NoteStore(sql::Database& db) : db_(db) {}
  sql::Database& db_;
};

}  // namespace kestrel
