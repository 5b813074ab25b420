// The encrypted vault: versions from a counter that never goes back, conflicts, validation, and
// its storage: one file per stored version beside the database.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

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

TEST_F(VaultTest, ALargeVaultRoundTripsAndAConflictLeavesNothingBehind) {
  const Account a = sign_up(server, "lia@example.ch");
  const json big = vault_body(0, 24 * 1024 * 1024);  // 32 MiB of base64
  const std::string& ciphertext = big["ciphertext"].get_ref<const std::string&>();
  ASSERT_GE(ciphertext.size(), 32u * 1024 * 1024);
  const Reply put = server.call("PUT", "/vault", big, a.token);
  ASSERT_EQ(put.status, 200) << put.raw;
  const Reply got = server.call("GET", "/vault", std::nullopt, a.token);
  ASSERT_EQ(got.status, 200);
  EXPECT_TRUE(got.body["ciphertext"] == big["ciphertext"]);
  EXPECT_EQ(got.header("Content-Length"), std::to_string(got.raw.size()));

  // A stale upload of the same size is refused and leaves no file of its own.
  const Reply stale = server.call("PUT", "/vault", vault_body(0, 24 * 1024 * 1024), a.token);
  EXPECT_EQ(stale.status, 409);
  const auto files = files_under(server.data_dir() + "/vaults");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(read_file(files[0]) == ciphertext);
  EXPECT_TRUE(server.call("GET", "/vault", std::nullopt, a.token).body["ciphertext"] ==
              big["ciphertext"]);

  // The database holds the small fields only (each of its tables and indexes takes at least
  // one 64 KB page, which is all they take here; the ciphertext alone is 24 MB).
  server.stop();
  EXPECT_LT(std::filesystem::file_size(server.data_dir() + "/kestrel.db"), 4u * 1024 * 1024);
}

TEST_F(VaultTest, UploadBodiesAreReadWholeWithinTheLimit) {
  const Account a = sign_up(server, "mia@example.ch");
  // Escaped slashes (which some JSON writers produce) are undone before storing.
  json body = vault_body(0, 3000);
  std::string ciphertext = body["ciphertext"];
  if (ciphertext.find('/') == std::string::npos) ciphertext.replace(0, 4, "a/b/");
  body["ciphertext"] = ciphertext;
  std::string text = body.dump();
  for (std::size_t at = text.find('/'); at != std::string::npos; at = text.find('/', at + 2))
    text.insert(at, "\\");
  ASSERT_EQ(server.call_raw("PUT", "/vault", text, "application/json", a.token).status, 200);
  EXPECT_EQ(server.call("GET", "/vault", std::nullopt, a.token).body["ciphertext"], ciphertext);

  // A body sent in chunks (no length announced) is read whole as well. The service may close
  // the connection while a refused body is still being sent: that must not end this process.
  ::signal(SIGPIPE, SIG_IGN);
  httplib::Client client("127.0.0.1", server.port());
  client.set_read_timeout(60, 0);
  const auto chunked = [&](const std::string& payload) {
    return client.Put(
        "/vault", {{"Authorization", "Bearer " + a.token}},
        [&payload](std::size_t offset, httplib::DataSink& sink) {
          if (offset < payload.size())
            sink.write(payload.data() + offset,
                       std::min<std::size_t>(payload.size() - offset, 65536));
          else
            sink.done();
          return true;
        },
        "application/json");
  };
  const json second = vault_body(1, 300000);
  const auto sent = chunked(second.dump());
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->status, 200) << sent->body;
  EXPECT_EQ(server.call("GET", "/vault", std::nullopt, a.token).body["ciphertext"],
            second["ciphertext"]);

  // Past 64 MB, announced or not, the answer is 413; without a token it is 401.
  const std::string huge = vault_body(2, 49 * 1024 * 1024).dump();
  ASSERT_GT(huge.size(), 64u * 1024 * 1024);
  const Reply announced = server.call_raw("PUT", "/vault", huge, "application/json", a.token);
  EXPECT_EQ(announced.status, 413);
  EXPECT_EQ(announced.body["error"], "Die Daten sind zu gross.");
  const auto unannounced = chunked(huge);
  if (unannounced) {  // the service may also close the connection before the client reads
    EXPECT_EQ(unannounced->status, 413);
  }
  const Reply anonymous = server.call_raw("PUT", "/vault", second.dump(), "application/json");
  EXPECT_EQ(anonymous.status, 401);
  EXPECT_EQ(anonymous.body["error"], "Sitzung abgelaufen. Bitte neu anmelden.");

  EXPECT_EQ(server.call("GET", "/me", std::nullopt, a.token).body["vault"]["version"], 2);
  EXPECT_EQ(files_under(server.data_dir() + "/vaults").size(), 1u);
}

TEST_F(VaultTest, ReadersSeeWholeVersionsWhileUploadsRace) {
  const Account a = sign_up(server, "nina@example.ch");
  const std::string second_device = sign_in(server, a.email, a.key);
  std::mutex m;
  std::map<std::int64_t, std::string> sent;  // version -> ciphertext, recorded before sending
  std::atomic<bool> done{false};
  std::thread uploads([&] {
    struct Finish {
      std::atomic<bool>& done;
      ~Finish() { done = true; }
    } finish{done};
    for (std::int64_t base = 0; base < 12; ++base) {
      // Two devices upload on the same base at once: one wins, the other meets a conflict.
      const json mine = vault_body(base, 700000), theirs = vault_body(base, 700000);
      Reply other;
      std::thread rival([&] { other = server.call("PUT", "/vault", theirs, second_device); });
      const Reply r = server.call("PUT", "/vault", mine, a.token);
      rival.join();
      ASSERT_EQ((r.status == 200) + (other.status == 200), 1) << r.raw << other.raw;
      ASSERT_EQ((r.status == 409) + (other.status == 409), 1);
      std::lock_guard lock(m);
      sent[base + 1] = r.status == 200 ? mine["ciphertext"] : theirs["ciphertext"];
    }
  });
  int reads = 0;
  while (!done) {
    const Reply got = server.call("GET", "/vault", std::nullopt, a.token);
    if (got.status == 404) continue;  // before the first upload
    ASSERT_EQ(got.status, 200) << got.raw.substr(0, 200);
    ++reads;
    const std::int64_t version = got.body["version"];
    // An answer can arrive before its upload's answer; then it must be one of the two sent.
    std::lock_guard lock(m);
    if (sent.count(version))
      ASSERT_TRUE(got.body["ciphertext"] == sent[version]) << "version " << version;
    else
      ASSERT_EQ(version, static_cast<std::int64_t>(sent.size()) + 1);
  }
  uploads.join();
  EXPECT_GT(reads, 0);
  EXPECT_EQ(files_under(server.data_dir() + "/vaults").size(), 1u);
}

TEST_F(VaultTest, ADataDirectoryWithCiphertextsInTheDatabaseKeepsWorking) {
  const Account a = sign_up(server, "ole@example.ch");
  const json first = vault_body(0, 50000);
  ASSERT_EQ(server.call("PUT", "/vault", first, a.token).status, 200);
  server.stop();

  // Turn the data directory back into the earlier layout: the ciphertext in the vault row, no
  // vault files; and add a stray file such as a crash leaves.
  const std::string vaults = server.data_dir() + "/vaults";
  const std::string db_path = server.data_dir() + "/kestrel.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(db_path.c_str(), &db), SQLITE_OK);
  const std::string ciphertext = first["ciphertext"];
  const std::string sql = "UPDATE vaults SET ciphertext = '" + ciphertext +
                          "'; ALTER TABLE vaults DROP COLUMN ciphertext_file;";
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
  sqlite3_free(error);
  sqlite3_close(db);
  for (const auto& f : files_under(vaults)) std::filesystem::remove(f);
  const std::string stray = vaults + "/0123456789abcdef0123456789abcdef.vault";
  { std::ofstream(stray) << "half an upload"; }

  server.restart(ServerOptions{"2026-03-02T09:10:00Z", "", "", {}});
  const Reply got = server.call("GET", "/vault", std::nullopt, a.token);
  ASSERT_EQ(got.status, 200);
  EXPECT_EQ(got.body["version"], 1);
  EXPECT_EQ(got.body["ciphertext"], ciphertext);
  EXPECT_EQ(got.body["iv"], first["iv"]);
  const auto files = files_under(vaults);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(read_file(files[0]), ciphertext);
  ASSERT_EQ(server.call("PUT", "/vault", vault_body(1), a.token).status, 200);

  // The moved ciphertext no longer takes room in the database.
  server.stop();
  EXPECT_EQ(read_file(db_path).find(ciphertext.substr(0, 64)), std::string::npos);
}

}  // namespace
}  // namespace kestrel::test
