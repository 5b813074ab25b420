// Nothing secret in the clear where it does not belong: the database files and the log never
// hold a session token, a login key or a confirmation code; codes exist only in the outbox.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "harness.h"

namespace kestrel::test {
namespace {

std::string from_hex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

TEST(SecurityTest, NoTokenKeyOrCodeInTheDatabaseOrLog) {
  TempDir dir;
  Server server(dir.path() + "/data", ServerOptions{"2026-03-02T09:00:00Z", "", "", {}});
  std::vector<std::string> secrets;  // texts that must not appear outside the outbox
  std::vector<std::string> codes;

  const Account a = sign_up(server, "sara@example.ch");
  codes.push_back(server.latest_code(a.email));
  const std::string second = sign_in(server, a.email, a.key);
  codes.push_back(server.latest_code(a.email));
  const Account b = sign_up(server, "tom@example.ch");
  codes.push_back(server.latest_code(b.email));
  // A failed code try and a refused login leave traces in the log only as statuses.
  const Reply pending =
      server.call("POST", "/auth/login", json{{"email", b.email}, {"authKey", b.key}});
  codes.push_back(server.latest_code(b.email));
  server.call("POST", "/auth/verify",
              json{{"challengeId", pending.body["challengeId"]},
                   {"code", codes.back() == "999999" ? "999998" : "999999"}});
  server.call("POST", "/auth/login", json{{"email", b.email}, {"authKey", auth_key("wrong")}});
  server.call("PUT", "/vault", vault_body(0), a.token);
  server.call("POST", "/me/delete", json{{"authKey", auth_key("wrong")}}, b.token);
  server.call("POST", "/chat/verify-password", json{{"authKey", a.key}}, a.token);
  server.call("POST", "/auth/logout", json::object(), second);
  server.call("GET", "/me", std::nullopt, second);  // 401 with a known token

  for (const std::string& s : {a.token, second, b.token, a.key, b.key}) {
    secrets.push_back(s);
    secrets.push_back(from_hex(s));
  }
  server.stop();

  const std::vector<std::string> places = {
      server.data_dir() + "/kestrel.db", server.data_dir() + "/kestrel.db-wal",
      server.data_dir() + "/kestrel.db-shm", server.log_path()};
  for (const auto& place : places) {
    const std::string content = read_file(place);
    for (const auto& secret : secrets)
      EXPECT_EQ(content.find(secret), std::string::npos) << place << " holds a token or key";
    for (const auto& code : codes) {
      ASSERT_EQ(code.size(), 6u);
      EXPECT_EQ(content.find(code), std::string::npos) << place << " holds code " << code;
    }
  }
  // The codes are where they belong, and all of it is private to the service's user.
  std::string outbox;
  for (const auto& f : files_under(server.outbox())) outbox += read_file(f);
  for (const auto& code : codes) EXPECT_NE(outbox.find(code), std::string::npos);
  for (const auto& f : files_under(server.data_dir())) {
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u) << f;
  }
  for (const std::string& d : {server.data_dir(), server.outbox()}) {
    struct stat st {};
    ASSERT_EQ(::stat(d.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << d;
  }
}

}  // namespace
}  // namespace kestrel::test
