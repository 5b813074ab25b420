// Acknowledged vault versions survive the service being killed at any moment, and what a kill
// leaves half done is cleared away at the next start.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

}  // namespace
}  // namespace kestrel::test
