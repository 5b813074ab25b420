// The encrypted vault: versions from a counter that never goes back, conflicts, validation.
#include <gtest/gtest.h>

#include "harness.h"

namespace kestrel::test {
namespace {

class VaultTest : public ::testing::Test {
 protected:
  TempDir dir;
  Server server{dir.path() + "/data", ServerOptions{"2026-03-02T09:00:00Z", "", "", {}}};
};

TEST_F(VaultTest, UploadsNeedTheCurrentVersion) {
  const Account a = sign_up(server, "hans@example.ch");
  const Reply none = server.call("GET", "/vault", std::nullopt, a.token);
  EXPECT_EQ(none.status, 404);
  EXPECT_EQ(none.body["error"], "Keine Cloud-Daten vorhanden.");

  const json first = vault_body(0);
  const Reply put1 = server.call("PUT", "/vault", first, a.token);
  ASSERT_EQ(put1.status, 200) << put1.raw;
  EXPECT_EQ(put1.body["version"], 1);

  const Reply stale = server.call("PUT", "/vault", vault_body(0), a.token);
  EXPECT_EQ(stale.status, 409);
  EXPECT_EQ(stale.body["version"], 1);
  EXPECT_EQ(stale.body["error"],
            "Die Cloud-Daten wurden inzwischen auf einem anderen Gerät geändert.");
  EXPECT_EQ(server.call("PUT", "/vault", vault_body(7), a.token).status, 409);

  const json second = vault_body(1, 1000);
  ASSERT_EQ(server.call("PUT", "/vault", second, a.token).body["version"], 2);

  const Reply got = server.call("GET", "/vault", std::nullopt, a.token);
  ASSERT_EQ(got.status, 200);
  EXPECT_EQ(got.body["version"], 2);
  EXPECT_EQ(got.body["updatedAt"], "2026-03-02T09:00:00.000Z");
  for (const char* field : {"ciphertext", "iv", "wrappedKey", "wrapIv", "kdfSalt", "kdfIterations"})
    EXPECT_EQ(got.body[field], second[field]) << field;

  const Reply me = server.call("GET", "/me", std::nullopt, a.token);
  EXPECT_EQ(me.body["vault"], (json{{"version", 2}, {"updatedAt", "2026-03-02T09:00:00.000Z"}}));

  // Another account sees none of it.
  const Account b = sign_up(server, "ida@example.ch");
  EXPECT_EQ(server.call("GET", "/vault", std::nullopt, b.token).status, 404);
}

TEST_F(VaultTest, AStaleDeviceMeetsAConflictAfterDeleteAndRecreate) {
  const Account a = sign_up(server, "jan@example.ch");
  ASSERT_EQ(server.call("PUT", "/vault", vault_body(0), a.token).status, 200);
  ASSERT_EQ(server.call("PUT", "/vault", vault_body(1), a.token).status, 200);
  // Device A last saw version 2. Device B deletes the cloud copy and uploads anew.
  const std::string device_b = sign_in(server, a.email, a.key);
  ASSERT_EQ(server.call("DELETE", "/vault", std::nullopt, device_b).status, 200);
  EXPECT_TRUE(server.call("GET", "/me", std::nullopt, device_b).body["vault"].is_null());
  EXPECT_EQ(server.call("GET", "/vault", std::nullopt, device_b).status, 404);
  EXPECT_EQ(server.call("DELETE", "/vault", std::nullopt, device_b).status, 200);  // nothing left

  // The counter survives a restart as well.
  server.restart(ServerOptions{"2026-03-02T09:30:00Z", "", "", {}});
  const Reply recreated = server.call("PUT", "/vault", vault_body(0), device_b);
  ASSERT_EQ(recreated.status, 200);
  EXPECT_EQ(recreated.body["version"], 3);

  const Reply stale = server.call("PUT", "/vault", vault_body(2), a.token);
  EXPECT_EQ(stale.status, 409);
  EXPECT_EQ(stale.body["version"], 3);
}

TEST_F(VaultTest, MalformedUploadsAreRefusedAndChangeNothing) {
  const Account a = sign_up(server, "kim@example.ch");
  ASSERT_EQ(server.call("PUT", "/vault", vault_body(0), a.token).status, 200);
  struct Case {
    std::string field;
    json value;  // null: leave the field out
  };
  const std::vector<Case> cases = {
      {"wrappedKey", base64_of_random(47)},
      {"wrappedKey", base64_of_random(49)},
      {"wrappedKey", nullptr},
      {"wrapIv", base64_of_random(11)},
      {"wrapIv", base64_of_random(13)},
      {"wrapIv", "not base64!!"},
      {"kdfSalt", base64_of_random(15)},
      {"kdfSalt", 16},
      {"iv", base64_of_random(16)},
      {"iv", "AAAAAAAAAAAAAAA"},
      {"ciphertext", base64_of_random(15)},
      {"ciphertext", "AAAA AAAA"},
      {"ciphertext", nullptr},
      {"kdfIterations", 0},
      {"kdfIterations", -600000},
      {"kdfIterations", 600000.5},
      {"kdfIterations", "600000"},
      {"kdfIterations", 1000000000},
      {"baseVersion", -1},
      {"baseVersion", "1"},
      {"baseVersion", nullptr},
  };
  for (const auto& c : cases) {
    json body = vault_body(1);
    if (c.value.is_null())
      body.erase(c.field);
    else
      body[c.field] = c.value;
    const Reply r = server.call("PUT", "/vault", body, a.token);
    EXPECT_EQ(r.status, 400) << c.field << " = " << c.value.dump();
    EXPECT_NE(r.body.value("error", "").find("«" + c.field + "»"), std::string::npos) << r.raw;
  }
  EXPECT_EQ(server.call("GET", "/me", std::nullopt, a.token).body["vault"]["version"], 1);
  EXPECT_EQ(server.call("PUT", "/vault", vault_body(1), a.token).body["version"], 2);
}

TEST_F(VaultTest, A32MegabyteUploadRoundTrips) {
  const Account a = sign_up(server, "lia@example.ch");
  const json big = vault_body(0, 24 * 1024 * 1024);  // 32 MiB of base64
  ASSERT_GE(big["ciphertext"].get<std::string>().size(), 32u * 1024 * 1024);
  const Reply put = server.call("PUT", "/vault", big, a.token);
  ASSERT_EQ(put.status, 200) << put.raw;
  const Reply got = server.call("GET", "/vault", std::nullopt, a.token);
  ASSERT_EQ(got.status, 200);
  EXPECT_TRUE(got.body["ciphertext"] == big["ciphertext"]);
}

}  // namespace
}  // namespace kestrel::test
