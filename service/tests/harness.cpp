/*
 * Starts kestrel-service as a child process and lets tests drive it over HTTP or HTTPS, with
 * helpers that build accounts and request bodies. Server::start forks and execs the binary,
 * appends its stdout and stderr to a log beside the data directory, and polls that log for the
 * port the service chose. Each call or call_raw opens a fresh client to that port. Sign-up and
 * sign-in read the six-digit code from outbox files under the data directory, so register or login
 * must run before latest_code and verify. The other helpers fill JSON bodies with random base64 of
 * fixed sizes.
 */
#include "harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace kestrel::test {

// mkdtemp replaces the trailing XXXXXX in place, so the string's own buffer becomes the final
// path; on failure it throws before path_ is set.
TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "kestrel-service-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

// Removal errors go into the error_code, so the destructor never throws, even when files are gone
// or cannot be removed.
TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

// Names are compared without regard to case and the first match wins; a missing header reads as an
// empty string, which tests use to check that a header is absent.
std::string Reply::header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
  return "";
}

// A missing or unreadable file yields an empty string, not an error; the start loop depends on
// this before the log exists.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A missing directory gives an empty list through the error_code instead of throwing; paths are
// returned sorted.
std::vector<std::string> files_under(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(dir, ec))
    if (e.is_regular_file()) out.push_back(e.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

// The process starts at once, so an existing Server either has a port or its construction has
// thrown.
Server::Server(std::string data_dir, ServerOptions options)
    : data_dir_(std::move(data_dir)), options_(std::move(options)) {
  start();
}

Server::~Server() { stop(); }

void Server::start() {
  const std::string log_file = log_path();
  // Records how long the log already is, so that after a restart only this run's text is searched
  // and an earlier run's listening line is not taken for this one.
  const auto offset = fs::exists(log_file) ? fs::file_size(log_file) : 0;
  // Port 0 lets the service pick any free port; the optional flags follow, and extra_args go last.
  std::vector<std::string> args = {KESTREL_SERVICE_BIN, "--listen", "127.0.0.1:0", "--data-dir",
                                   data_dir_};
  if (!options_.fixed_clock.empty()) {
    args.push_back("--fixed-clock");
    args.push_back(options_.fixed_clock);
  }
  if (!options_.tls_cert.empty()) {
    args.insert(args.end(), {"--tls-cert", options_.tls_cert, "--tls-key", options_.tls_key});
  }
  args.insert(args.end(), options_.extra_args.begin(), options_.extra_args.end());
  // execv needs a null-terminated array of mutable char pointers; these point into args, which
  // both processes keep after the fork.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_ = ::fork();
  // In the child, the log opened for appending replaces stdout and stderr; if execv returns,
  // _exit(127) ends the child without running the parent's code or destructors.
  if (pid_ == 0) {
    const int fd = ::open(log_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // The service prints the port it bound (it was asked for any free one).
  static const std::regex listening(R"(listening on https?://127\.0\.0\.1:(\d+))");
  // Polls about every 10 ms, up to 3000 times: roughly 30 seconds plus the time spent reading.
  for (int i = 0; i < 3000; ++i) {
    const std::string text = read_file(log_file);
    std::smatch m;
    const std::string fresh = text.size() > offset ? text.substr(offset) : "";
    if (std::regex_search(fresh, m, listening)) {
      port_ = std::stoi(m[1]);
      return;
    }
    int status = 0;
    // A child that already exited is reaped here, and the log text it left goes into the exception
    // so the failure shows why.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("kestrel-service exited at start:\n" + fresh);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // On timeout the child is killed and reaped before the throw, so no stray process keeps the port
  // or the data directory.
  kill_hard();
  throw std::runtime_error("kestrel-service did not start");
}

// Blocks until the child exits; pid_ set to -1 turns later calls, the destructor's included, into
// no-ops.
void Server::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

void Server::kill_hard() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

// Options are replaced only after the old process has exited.
void Server::restart(ServerOptions options) {
  stop();
  options_ = std::move(options);
  start();
}

std::string Server::log_path() const {
  // For example, data directory /tmp/a/data logs to /tmp/a/service.log; servers whose data
  // directories share a parent write to one log.
  return (fs::path(data_dir_).parent_path() / "service.log").string();
}

std::string Server::log() const { return read_file(log_path()); }

std::unique_ptr<httplib::Client> Server::client() const {
  std::unique_ptr<httplib::Client> c;
  if (!options_.tls_cert.empty()) {
    c = std::make_unique<httplib::Client>("https://127.0.0.1:" + std::to_string(port_));
    // The self-signed test certificate is the only trusted CA, so verification passes only against
    // the service's own certificate.
    c->set_ca_cert_path(options_.tls_cert.c_str());
    c->enable_server_certificate_verification(true);
  } else {
    c = std::make_unique<httplib::Client>("127.0.0.1", port_);
  }
  c->set_read_timeout(60, 0);
  c->set_write_timeout(60, 0);
  return c;
}

// Sends the body bytes exactly as given, with any content type; a method other than GET, POST, PUT
// or DELETE is never sent and yields status 0.
Reply Server::call_raw(const std::string& method, const std::string& path, const std::string& body,
                       const std::string& content_type, const std::string& token) {
  httplib::Headers headers;
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  auto c = client();
  // Starts as an error result, so an unsupported method takes the same path as a failed
  // connection.
  httplib::Result r(nullptr, httplib::Error::Unknown);
  if (method == "GET")
    r = c->Get(path, headers);
  else if (method == "POST")
    r = c->Post(path, headers, body, content_type);
  else if (method == "PUT")
    r = c->Put(path, headers, body, content_type);
  else if (method == "DELETE")
    r = c->Delete(path, headers);
  Reply reply;
  if (!r) return reply;
  reply.status = r->status;
  reply.raw = r->body;
  reply.headers = r->headers;
  // Parsing without exceptions marks invalid JSON as discarded; such a body, an empty one
  // included, becomes null.
  reply.body = json::parse(r->body, nullptr, false);
  if (reply.body.is_discarded()) reply.body = nullptr;
  return reply;
}

// The optional JSON body is serialized, or an empty body is sent when it is absent; OPTIONS is
// supported here, and extra headers go alongside the bearer token.
Reply Server::call(const std::string& method, const std::string& path,
                   const std::optional<json>& body, const std::string& token,
                   const httplib::Headers& extra) {
  httplib::Headers headers = extra;
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  auto c = client();
  httplib::Result r(nullptr, httplib::Error::Unknown);
  const std::string text = body ? body->dump() : "";
  if (method == "GET")
    r = c->Get(path, headers);
  else if (method == "POST")
    r = c->Post(path, headers, text, "application/json");
  else if (method == "PUT")
    r = c->Put(path, headers, text, "application/json");
  else if (method == "DELETE")
    r = c->Delete(path, headers);
  else if (method == "OPTIONS")
    r = c->Options(path, headers);
  Reply reply;
  if (!r) return reply;
  reply.status = r->status;
  reply.raw = r->body;
  reply.headers = r->headers;
  reply.body = json::parse(r->body, nullptr, false);
  if (reply.body.is_discarded()) reply.body = nullptr;
  return reply;
}

std::size_t Server::outbox_count() const { return files_under(outbox()).size(); }

std::string Server::latest_code(const std::string& email) const {
  auto files = files_under(outbox());
  std::reverse(files.begin(), files.end());  // names sort by time of writing
  // A code is a line of exactly six digits, either at the start of the text or after a newline.
  static const std::regex code_line(R"((?:^|\n)(\d{6})\n)");
  for (const auto& f : files) {
    const std::string text = read_file(f);
    // Only messages whose first line is exactly "To: " plus the email count, so case and spacing
    // must match as typed.
    if (text.rfind("To: " + email + "\n", 0) != 0) continue;
    std::smatch m;
    if (std::regex_search(text, m, code_line)) return m[1];
  }
  return "";
}

// The state is seeded with the standard string hash of the label and advanced by 64 linear
// congruential steps. Each step takes four bits from bit 33 upward as one hex digit, so equal
// labels give equal keys in one build.
std::string auth_key(const std::string& label) {
  std::string out;
  static const char digits[] = "0123456789abcdef";
  std::size_t h = std::hash<std::string>{}(label);
  for (int i = 0; i < 64; ++i) {
    h = h * 6364136223846793005ULL + 1442695040888963407ULL;
    out.push_back(digits[(h >> 33) & 15]);
  }
  return out;
}

Account sign_up(Server& server, const std::string& email, const std::string& label) {
  // The key depends on email and label together, so one label gives different keys for different
  // addresses.
  Account a{email, auth_key(email + label), "", "", ""};
  const Reply reg =
      server.call("POST", "/auth/register", json{{"email", email}, {"authKey", a.key}});
  EXPECT_EQ(reg.status, 200) << reg.raw;
  // The code is read after register has answered, so the newest message for this address belongs
  // to this challenge.
  const std::string code = server.latest_code(email);
  EXPECT_EQ(code.size(), 6u);
  const Reply ver =
      server.call("POST", "/auth/verify",
                  json{{"challengeId", reg.body.value("challengeId", "")}, {"code", code}});
  EXPECT_EQ(ver.status, 200) << ver.raw;
  // token and id stay empty when verification fails; the EXPECT above has already failed the test.
  if (ver.status == 200) {
    a.token = ver.body["token"];
    a.id = ver.body["user"]["id"];
  }
  return a;
}

std::string sign_in(Server& server, const std::string& email, const std::string& key) {
  const Reply login = server.call("POST", "/auth/login", json{{"email", email}, {"authKey", key}});
  EXPECT_EQ(login.status, 200) << login.raw;
  const Reply ver = server.call("POST", "/auth/verify",
                                json{{"challengeId", login.body.value("challengeId", "")},
                                     {"code", server.latest_code(email)}});
  EXPECT_EQ(ver.status, 200) << ver.raw;
  return ver.status == 200 ? ver.body["token"].get<std::string>() : "";
}

std::string base64_of_random(std::size_t bytes) {
  std::string raw(bytes, '\0');
  RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes));
  // Room for 4 characters per started group of 3 bytes, plus the NUL that EVP_EncodeBlock writes.
  // For example, 12 bytes need 16 characters in a buffer of 17, resized to the returned 16.
  std::string out(4 * ((bytes + 2) / 3) + 1, '\0');
  const int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(raw.data()), static_cast<int>(bytes));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string public_key_base64(const char* curve) {
  // The public part of a fresh key on the named curve is DER-encoded as SubjectPublicKeyInfo, then
  // base64-encoded with the same sizing as base64_of_random.
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", curve);
  unsigned char* der = nullptr;
  const int len = i2d_PUBKEY(key, &der);
  std::string raw(reinterpret_cast<char*>(der), static_cast<std::size_t>(len));
  OPENSSL_free(der);
  EVP_PKEY_free(key);
  std::string out(4 * ((raw.size() + 2) / 3) + 1, '\0');
  out.resize(static_cast<std::size_t>(EVP_EncodeBlock(
      reinterpret_cast<unsigned char*>(out.data()),
      reinterpret_cast<const unsigned char*>(raw.data()), static_cast<int>(raw.size()))));
  return out;
}

json chat_key_record(const std::string& public_key) {
  return json{{"publicKey", public_key},
              {"wrappedPrivate", base64_of_random(138 + 16)},
              {"wrapIv", base64_of_random(12)},
              {"kdfSalt", base64_of_random(16)},
              {"kdfIterations", 600000}};
}

Account chat_account(Server& server, const std::string& email) {
  Account a = sign_up(server, email);
  // Each chat account gets a fresh P-256 key, kept on the Account for later comparison with what
  // the service returns.
  a.public_key = public_key_base64();
  const Reply r = server.call("PUT", "/chat/keys", chat_key_record(a.public_key), a.token);
  EXPECT_EQ(r.status, 200) << r.raw;
  return a;
}

json key_grant(const std::string& user_id) {
  return json{{"userId", user_id},
              {"wrappedKey", base64_of_random(48)},
              {"wrapIv", base64_of_random(12)}};
}

// baseVersion is passed through unchanged; every other field is random base64, and the ciphertext
// is `bytes` long before encoding.
json vault_body(std::int64_t base_version, std::size_t bytes) {
  return json{{"baseVersion", base_version},
              {"wrappedKey", base64_of_random(48)},
              {"wrapIv", base64_of_random(12)},
              {"kdfSalt", base64_of_random(16)},
              {"kdfIterations", 600000},
              {"iv", base64_of_random(12)},
              {"ciphertext", base64_of_random(bytes)}};
}

}  // namespace kestrel::test
