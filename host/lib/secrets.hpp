// The three secrets in the Secret Service (GNOME Keyring, KWallet …). Entries
// carry the attributes service "orlan" and account = the secret's name. There
// is deliberately no file fallback: without a Secret Service the commands fail.
//
// All calls are asynchronous; their completions run on the thread-default main
// context of the thread that made the call.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "result.hpp"

namespace kestrel {

inline constexpr const char* kUnknownSecret = "Unbekannter Schlüssel";

// Byte-for-byte comparison with "session-token", "data-key" and "chat-key".
bool is_known_secret(std::string_view name);

class SecretStore {
 public:
  using GetDone = std::function<void(Result<std::optional<std::string>>)>;
  using Done = std::function<void(Result<void>)>;

  void get(std::string name, GetDone done);
  void set(std::string name, std::string value, Done done);
  void remove(std::string name, Done done);
};

}  // namespace kestrel
