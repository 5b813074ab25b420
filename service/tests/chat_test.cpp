// Chat keys, the chat profile, password confirmation and looking people up.
#include <gtest/gtest.h>

#include "harness.h"

namespace kestrel::test {
namespace {

// Each test gets a fresh directory and server. `dir` is declared before `server`, and members are
// initialised in declaration order, so the data path exists before the server uses it.
class ChatTest : public ::testing::Test {
 protected:
  TempDir dir;
  Server server{dir.path() + "/data", ServerOptions{"2026-03-02T09:00:00Z", "", "", {}}};
};

TEST_F(ChatTest, AKeyRecordIsSetOnceAndNeverReplaced) {
  const Account a = sign_up(server, "mona@example.ch");
  // Before any key record is stored, fetching one's own record gives 404 and not an empty record.
  EXPECT_EQ(server.call("GET", "/chat/keys/me", std::nullopt, a.token).status, 404);

  const json record = chat_key_record(public_key_base64("P-256"));
  ASSERT_EQ(server.call("PUT", "/chat/keys", record, a.token).status, 200);
  const Reply got = server.call("GET", "/chat/keys/me", std::nullopt, a.token);
  ASSERT_EQ(got.status, 200);
  // The stored record comes back exactly as it was sent, field for field.
  EXPECT_EQ(got.body, record);

  // A second device with its own fresh pair must not replace the first one's.
  const std::string device_b = sign_in(server, a.email, a.key);
  const Reply again =
      server.call("PUT", "/chat/keys", chat_key_record(public_key_base64("P-256")), device_b);
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(again.body["error"], "Für dieses Konto sind bereits Chat-Schlüssel hinterlegt.");
  // After the refused replacement, the second session still reads the first record.
  EXPECT_EQ(server.call("GET", "/chat/keys/me", std::nullopt, device_b).body, record);
}

// Each case starts from a valid record and replaces one field. The refusal must name that field
// between « and »; for example, the `kdfSalt` case expects «kdfSalt» in the error text.
TEST_F(ChatTest, MalformedKeyRecordsAreRefused) {
  const Account a = sign_up(server, "nils@example.ch");
  const std::string good = public_key_base64("P-256");
  // The cases include a wrong length, a key on another curve, an empty key, a too-short wrapped
  // key, wrong IV and salt lengths, and an iteration count that is zero or far too high.
  const std::vector<std::pair<std::string, json>> cases = {
      {"publicKey", base64_of_random(91)},
      {"publicKey", public_key_base64("P-384")},
      {"publicKey", ""},
      {"wrappedPrivate", base64_of_random(10)},
      {"wrapIv", base64_of_random(16)},
      {"kdfSalt", base64_of_random(12)},
      {"kdfIterations", 0},
      {"kdfIterations", 100000000},
  };
  for (const auto& [field, value] : cases) {
    json body = chat_key_record(good);
    body[field] = value;
    const Reply r = server.call("PUT", "/chat/keys", body, a.token);
    EXPECT_EQ(r.status, 400) << field << " " << value.dump().substr(0, 40);
    EXPECT_NE(r.body.value("error", "").find("«" + field + "»"), std::string::npos) << r.raw;
  }
  // No refused record was stored along the way: the account still has no key record.
  EXPECT_EQ(server.call("GET", "/chat/keys/me", std::nullopt, a.token).status, 404);
}

TEST_F(ChatTest, ProfileLookupAndPasswordCheck) {
  // The address is stored with mixed case, which lets the lookup below test case-insensitive
  // matching.
  const Account a = sign_up(server, "Olga.Keller@Example.ch");
  const Account b = sign_up(server, "paul@example.ch");

  const Reply profile = server.call("GET", "/chat/profile", std::nullopt, a.token);
  ASSERT_EQ(profile.status, 200);
  EXPECT_EQ(profile.body["id"], a.id);
  // A new account's display name is the empty string, not absent.
  EXPECT_EQ(profile.body["displayName"], "");

  ASSERT_EQ(
      server.call("PUT", "/chat/profile", json{{"displayName", "Olga Keller"}}, a.token).status,
      200);
  // A 101-character name, a name with a line break and a number are all refused. The 100-character
  // name below is accepted, so 100 is the largest allowed length.
  for (const json& bad : {json(std::string(101, 'x')), json("Zeile\nzwei"), json(5)}) {
    EXPECT_EQ(server.call("PUT", "/chat/profile", json{{"displayName", bad}}, a.token).status, 400);
  }
  EXPECT_EQ(
      server.call("PUT", "/chat/profile", json{{"displayName", std::string(100, 'x')}}, b.token)
          .status,
      200);

  // Lookup by any spelling of the address; the public key is empty until the chat is set up.
  const std::string path =
      "/chat/lookup?email=" + httplib::detail::encode_query_param(" olga.keller@EXAMPLE.ch");
  Reply found = server.call("GET", path, std::nullopt, b.token);
  ASSERT_EQ(found.status, 200) << found.raw;
  EXPECT_EQ(found.body, (json{{"id", a.id},
                              {"email", "Olga.Keller@Example.ch"},
                              {"displayName", "Olga Keller"},
                              {"publicKey", ""}}));
  // Once the account has a key record, the lookup's `publicKey` is that record's public key.
  const json record = chat_key_record(public_key_base64("P-256"));
  ASSERT_EQ(server.call("PUT", "/chat/keys", record, a.token).status, 200);
  found = server.call("GET", path, std::nullopt, b.token);
  EXPECT_EQ(found.body["publicKey"], record["publicKey"]);

  const Reply plus =
      server.call("GET", "/chat/lookup?email=paul%2Bx%40example.ch", std::nullopt, a.token);
  EXPECT_EQ(plus.status, 404);
  EXPECT_EQ(plus.body["error"], "Unter dieser E-Mail-Adresse ist kein Konto bekannt.");
  // An empty address is a bad request (400), while a missing session token gives 401.
  EXPECT_EQ(server.call("GET", "/chat/lookup?email=", std::nullopt, a.token).status, 400);
  EXPECT_EQ(server.call("GET", path, std::nullopt, "").status, 401);

  // The password check passes only with the session owner's auth key. Another account's key gives
  // 403.
  EXPECT_EQ(server.call("POST", "/chat/verify-password", json{{"authKey", a.key}}, a.token).status,
            200);
  EXPECT_EQ(server.call("POST", "/chat/verify-password", json{{"authKey", b.key}}, a.token).status,
            403);
}

}  // namespace
}  // namespace kestrel::test
