// Runs kestrel-service as a child process on a free loopback port with its own data directory,
// and talks to it with a real HTTP(S) client.
#pragma once

#include <httplib.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::test {

using nlohmann::json;

// A private temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

struct Reply {
  int status = 0;  // 0: no answer (connection failed)
  json body;       // parsed body, or null when it was not JSON
  std::string raw;
  httplib::Headers headers;
  std::string header(const std::string& name) const;
};

struct ServerOptions {
  std::string fixed_clock;  // empty: the real clock
  std::string tls_cert, tls_key;
  std::vector<std::string> extra_args;
};

class Server {
 public:
  // Starts the service on `data_dir` (which may already hold a database from an earlier run).
  Server(std::string data_dir, ServerOptions options = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  void restart(ServerOptions options);  // SIGTERM, wait, start again on the same data
  void stop();                          // SIGTERM and wait
  void kill_hard();                     // SIGKILL and wait

  Reply call(const std::string& method, const std::string& path,
             const std::optional<json>& body = std::nullopt, const std::string& token = "",
             const httplib::Headers& extra = {});
  Reply call_raw(const std::string& method, const std::string& path, const std::string& body,
                 const std::string& content_type, const std::string& token = "");

  int port() const { return port_; }
  const std::string& data_dir() const { return data_dir_; }
  std::string outbox() const { return data_dir_ + "/outbox"; }
  std::string log_path() const;  // beside the data directory
  std::string log() const;

  // The code of the newest outbox message addressed to `email` exactly as typed; empty if none.
  std::string latest_code(const std::string& email) const;
  std::size_t outbox_count() const;

 private:
  void start();
  std::unique_ptr<httplib::Client> client() const;

  std::string data_dir_;
  ServerOptions options_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// A 64-character lower-case hex login key derived from a label (stands in for the interface's
// PBKDF2 output, which the service treats as opaque).
std::string auth_key(const std::string& label);

struct Account {
  std::string email;
  std::string key;
  std::string token;
  std::string id;
  std::string public_key;  // the registered chat public key, once the chat is set up
};

// Registers and confirms an account with the code from the outbox; fails the test on error.
Account sign_up(Server& server, const std::string& email, const std::string& label = "pw");
// Signs in an existing account with a fresh code.
std::string sign_in(Server& server, const std::string& email, const std::string& key);

std::string base64_of_random(std::size_t bytes);

// Base64 of the DER SubjectPublicKeyInfo of a fresh EC key on `curve` ("P-256", "P-384").
std::string public_key_base64(const char* curve = "P-256");
// A chat key record for `public_key` (the wrapped private key is random: the service never
// opens it).
json chat_key_record(const std::string& public_key);
// Signs up and registers chat keys, as the interface does at the first sign-in.
Account chat_account(Server& server, const std::string& email);
// A wrapped key for `user_id` as a client sends it (random bytes of the right sizes).
json key_grant(const std::string& user_id);

// A valid vault upload with the given base version and a ciphertext of `bytes` random bytes.
json vault_body(std::int64_t base_version, std::size_t bytes = 64);

std::string read_file(const std::string& path);
std::vector<std::string> files_under(const std::string& dir);

}  // namespace kestrel::test
