// A save loop killed with SIGKILL at random moments must never leave a data
// file (or backup) that differs from one of the texts it was given.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <random>
#include <string>

#include "datastore.hpp"
#include "test_support.hpp"

using namespace kestrel;
using kestrel::testing::slurp;
using kestrel::testing::TempDir;

namespace {

// Text number `id`: a header naming it, then filler of a size that varies
// between a few bytes and a few hundred kilobytes. Never empty, so a
// truncated file can never pass for a text that was sent.
std::string text_for(std::uint64_t id) {
  std::mt19937_64 rng(id);
  const std::size_t size = (rng() % 7 == 0) ? rng() % 64 : rng() % 400000;
  std::string text = "{\"id\":" + std::to_string(id) + ",\"fill\":\"";
  text.reserve(text.size() + size + 2);
  for (std::size_t i = 0; i < size; ++i) text.push_back(static_cast<char>('a' + (rng() % 26)));
  text += "\"}";
  return text;
}

// True when `content` is exactly one of the texts the loops can have sent.
bool is_sent_text(const std::string& content) {
  const std::string prefix = "{\"id\":";
  if (content.compare(0, prefix.size(), prefix) != 0) return false;
  const auto comma = content.find(',', prefix.size());
  if (comma == std::string::npos) return false;
  const std::uint64_t id = std::stoull(content.substr(prefix.size(), comma - prefix.size()));
  return content == text_for(id);
}

[[noreturn]] void save_forever(const std::filesystem::path& dir, std::uint64_t first_id) {
  DataStore store(dir);
  for (std::uint64_t id = first_id;; ++id) (void)store.save(text_for(id));
}

}  // namespace

TEST(CrashDuringSave, KilledSaveLoopsLeaveOnlyWholeTexts) {
  TempDir tmp;
  const auto dir = tmp / "data";
  std::mt19937 rng(std::random_device{}());
  constexpr int kKills = 220;
  int found_data = 0;
  for (int round = 0; round < kKills; ++round) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) save_forever(dir, static_cast<std::uint64_t>(round) * 1000000);
    ::usleep(std::uniform_int_distribution<unsigned>(0, 12000)(rng));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    const auto data = dir / kDataFileName;
    if (std::filesystem::exists(data)) {
      ++found_data;
      const auto content = slurp(data);
      ASSERT_TRUE(is_sent_text(content)) << "round " << round << ": data file of " << content.size()
                                         << " bytes is not a text that was sent";
    }
    const auto backup = dir / kBackupFileName;
    if (std::filesystem::exists(backup)) {
      ASSERT_TRUE(is_sent_text(slurp(backup))) << "round " << round << ": damaged backup";
    }
  }
  EXPECT_GT(found_data, kKills / 2);
  DataStore store(dir);
  auto loaded = store.load();
  ASSERT_TRUE(loaded) << loaded.error();
  ASSERT_TRUE(loaded.value().has_value());
  EXPECT_TRUE(is_sent_text(*loaded.value()));
}
