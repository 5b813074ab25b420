// Acknowledged vault versions survive the service being killed at any moment, and what a kill
// leaves half done is cleared away at the next start.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "harness.h"

namespace kestrel::test {
namespace {

int acknowledged_now(std::mutex& m, const int& count) {
  std::lock_guard lock(m);
  return count;
}

struct Upload {
  std::int64_t version = 0;
  std::string ciphertext;
};

TEST(CrashTest, KilledServiceNeverLosesAnAcknowledgedVersion) {
  TempDir dir;
  Server server(dir.path() + "/data");
  const Account a = sign_up(server, "uwe@example.ch");
  ASSERT_FALSE(a.token.empty());

  std::mt19937 rng(20260302);
  Upload acked;  // the last version the service confirmed
  std::int64_t base = 0;
  int kills = 0, acknowledged = 0, unconfirmed_but_kept = 0;

  for (; kills < 100; ++kills) {
    std::mutex m;
    std::string in_flight;  // ciphertext of the upload without an answer yet
    std::atomic<bool> stop{false};
    std::thread client([&] {
      std::mt19937 local(static_cast<unsigned>(kills));
      while (!stop) {
        // Sizes from a few bytes to several hundred kilobytes, so kills land in every phase.
        const std::size_t size = 16 + local() % (local() % 4 == 0 ? 600000 : 4000);
        json body = vault_body(base, size);
        {
          std::lock_guard lock(m);
          in_flight = body["ciphertext"];
        }
        const Reply r = server.call("PUT", "/vault", body, a.token);
        if (r.status != 200) return;  // killed (or refused: checked below)
        std::lock_guard lock(m);
        acked = {r.body["version"].get<std::int64_t>(), in_flight};
        base = acked.version;
        ++acknowledged;
      }
    });
    // Every other round waits for one more acknowledged upload before the random delay, so
    // the run always mixes kills right after answers with kills in the middle of writes.
    if (kills % 2 == 0) {
      const int before = acknowledged_now(m, acknowledged);
      for (int i = 0; i < 2000 && acknowledged_now(m, acknowledged) == before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 30));
    server.kill_hard();
    stop = true;
    client.join();

    server.restart(ServerOptions{});
    const Reply got = server.call("GET", "/vault", std::nullopt, a.token);
    // Files of uploads cut short and of replaced versions are gone after the restart: the only
    // one left is the current version's.
    const auto files = files_under(server.data_dir() + "/vaults");
    if (acked.version == 0 && got.status == 404) {
      ASSERT_TRUE(files.empty()) << "leftover files after kill " << kills;
      continue;
    }
    ASSERT_EQ(got.status, 200) << "after kill " << kills;
    const std::int64_t version = got.body["version"];
    const std::string& stored = got.body["ciphertext"].get_ref<const std::string&>();
    ASSERT_EQ(files.size(), 1u) << "leftover files after kill " << kills;
    ASSERT_TRUE(read_file(files[0]) == stored) << "after kill " << kills;
    ASSERT_GE(version, acked.version) << "acknowledged version lost after kill " << kills;
    if (version == acked.version) {
      ASSERT_TRUE(stored == acked.ciphertext)
          << "acknowledged content changed after kill " << kills;
    } else {
      // Committed just before the kill, unanswered: it must be exactly the upload in flight.
      ASSERT_EQ(version, acked.version + 1);
      ASSERT_TRUE(stored == in_flight) << "after kill " << kills;
      acked = {version, stored};
      ++unconfirmed_but_kept;
    }
    base = acked.version;
  }
  EXPECT_EQ(kills, 100);
  EXPECT_GE(acknowledged, 50);
  RecordProperty("acknowledged", acknowledged);
  RecordProperty("committed_unanswered", unconfirmed_but_kept);
}

// Messages, conversation key rotations and mandate updates written while the service is killed:
// after each restart every acknowledged write is there, ids and versions have no gap, and a key
// version is either complete for every member or absent.
TEST(CrashTest, KilledServiceLeavesNoHalfWrittenCollaboration) {
  TempDir dir;
  Server server(dir.path() + "/data");
  const Account a = chat_account(server, "vera@example.ch");
  const Account b = chat_account(server, "walt@example.ch");
  const json own = key_grant(a.id);
  ASSERT_EQ(
      server
          .call("POST", "/org",
                json{{"name", "Muster AG"},
                     {"key", json{{"wrappedKey", own["wrappedKey"]}, {"wrapIv", own["wrapIv"]}}}},
                a.token)
          .status,
      200);
  const Reply conv = server.call("POST", "/chat/conversations",
                                 json{{"kind", "team"},
                                      {"nameCt", base64_of_random(40)},
                                      {"nameIv", base64_of_random(12)},
                                      {"keys", json::array({key_grant(a.id), key_grant(b.id)})}},
                                 a.token);
  ASSERT_EQ(conv.status, 200);
  const std::string c = "/chat/conversations/" + conv.body["id"].get<std::string>();
  const Reply made =
      server.call("POST", "/mandates",
                  json{{"nameCt", base64_of_random(40)},
                       {"nameIv", base64_of_random(12)},
                       {"dataCt", base64_of_random(2000)},
                       {"dataIv", base64_of_random(12)},
                       {"keys", json::array({key_grant(a.id)})},
                       {"access", json::array({json{{"userId", a.id}, {"role", "manager"}}})}},
                  a.token);
  ASSERT_EQ(made.status, 200);
  const std::string m = "/mandates/" + made.body["id"].get<std::string>();

  std::mutex lock;
  std::map<std::int64_t, std::string> acked_messages;  // id -> ciphertext
  std::int64_t acked_key = 1, acked_mandate = 1;
  std::string acked_data;
  std::mt19937 rng(20260303);

  for (int kill = 0; kill < 30; ++kill) {
    std::atomic<bool> stop{false};
    std::atomic<std::int64_t> key_version{acked_key};
    std::int64_t mandate_version = acked_mandate;
    std::thread sender([&] {
      while (!stop) {
        const json body{{"keyVersion", key_version.load()},
                        {"ciphertext", base64_of_random(100)},
                        {"iv", base64_of_random(12)}};
        const Reply r = server.call("POST", c + "/messages", body, b.token);
        if (r.status == 409) continue;  // the key moved on meanwhile
        if (r.status != 200) return;
        std::lock_guard g(lock);
        acked_messages[r.body["id"].get<std::int64_t>()] = body["ciphertext"];
      }
    });
    std::thread keeper([&] {
      while (!stop) {
        const json body{{"version", key_version.load() + 1},
                        {"keys", json::array({key_grant(a.id), key_grant(b.id)})}};
        const Reply r = server.call("POST", c + "/rotate", body, a.token);
        if (r.status != 200) return;
        std::lock_guard g(lock);
        acked_key = ++key_version;
        const json data{{"baseVersion", mandate_version},   {"keyVersion", 1},
                        {"nameCt", base64_of_random(40)},   {"nameIv", base64_of_random(12)},
                        {"dataCt", base64_of_random(2000)}, {"dataIv", base64_of_random(12)}};
        const Reply u = server.call("PUT", m, data, a.token);
        if (u.status != 200) return;
        acked_mandate = ++mandate_version;
        acked_data = data["dataCt"];
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + rng() % 80));
    server.kill_hard();
    stop = true;
    sender.join();
    keeper.join();
    server.restart(ServerOptions{});

    std::lock_guard g(lock);
    std::int64_t after = 0, expected = 1;
    for (;;) {
      const Reply page =
          server.call("GET", c + "/messages?after=" + std::to_string(after), std::nullopt, a.token);
      ASSERT_EQ(page.status, 200) << "after kill " << kill;
      if (page.body["data"].empty()) break;
      for (const json& msg : page.body["data"]) {
        ASSERT_EQ(msg["id"], expected++) << "gap after kill " << kill;
        after = msg["id"];
        const auto it = acked_messages.find(after);
        if (it != acked_messages.end()) {
          ASSERT_EQ(msg["ciphertext"], it->second);
        }
      }
    }
    ASSERT_GE(after, acked_messages.empty() ? 0 : acked_messages.rbegin()->first)
        << "acknowledged message lost after kill " << kill;

    for (const Account* who : {&a, &b}) {
      const json list = server.call("GET", "/chat/conversations", std::nullopt, who->token).body;
      ASSERT_EQ(list["data"].size(), 1u);
      const json& record = list["data"][0];
      const std::int64_t version = record["keyVersion"];
      ASSERT_GE(version, acked_key) << "acknowledged rotation lost after kill " << kill;
      ASSERT_EQ(record["keys"].size(), static_cast<std::size_t>(version));
      for (std::int64_t v = 1; v <= version; ++v) ASSERT_EQ(record["keys"][v - 1]["version"], v);
      acked_key = version;
    }
    const json mandates = server.call("GET", "/mandates", std::nullopt, a.token).body["data"];
    ASSERT_EQ(mandates.size(), 1u);
    ASSERT_GE(mandates[0]["version"].get<std::int64_t>(), acked_mandate);
    if (mandates[0]["version"] == acked_mandate && !acked_data.empty()) {
      ASSERT_EQ(mandates[0]["dataCt"], acked_data) << "after kill " << kill;
    }
    acked_mandate = mandates[0]["version"];
    acked_data = mandates[0]["dataCt"];
  }
  RecordProperty("messages", static_cast<int>(acked_messages.size()));
}

}  // namespace
}  // namespace kestrel::test
