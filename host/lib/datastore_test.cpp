/*
 * Tests DataStore in a private temporary folder, where each new DataStore instance stands for a
 * new run of the program. The tests cover a first run that loads nothing, one backup per instance,
 * reuse of the fixed temporary name, byte-exact storage, and failures in reading, writing,
 * renaming or folder creation that leave the existing files unchanged.
 */
#include "datastore.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "test_support.hpp"

using namespace kestrel;
using kestrel::testing::mode_of;
using kestrel::testing::slurp;
using kestrel::testing::spit;
using kestrel::testing::TempDir;

namespace {

struct DataStoreTest : ::testing::Test {
  TempDir tmp;
  std::filesystem::path dir = tmp.path() / "share" / kApplicationId;
  std::filesystem::path data = dir / kDataFileName;
  std::filesystem::path backup = dir / kBackupFileName;
  std::filesystem::path temp = dir / kTempFileName;

  void seed(const std::string& content) {
    std::filesystem::create_directories(dir);
    spit(data, content);
  }
};

// Sets the immutable attribute, which makes a rename over the file fail even
// for root; not every file system has it.
bool set_immutable(const std::filesystem::path& p, bool on) {
  // Any failed open or ioctl returns false, and the caller then skips its test instead of failing.
  int fd = ::open(p.c_str(), O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

}  // namespace

TEST_F(DataStoreTest, FirstRunAnswersNullCreatesThePrivateFolderAndNoFile) {
  DataStore store(dir);
  auto loaded = store.load();
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_FALSE(loaded.value().has_value());
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  EXPECT_EQ(mode_of(dir), 0700u);
  EXPECT_TRUE(std::filesystem::is_empty(dir));

  auto where = store.location();
  ASSERT_TRUE(where);
  EXPECT_EQ(where.value(), data.string());
  EXPECT_FALSE(std::filesystem::exists(data));
}

TEST_F(DataStoreTest, FirstRunMakesTheBackupOnlyWithTheSecondSave) {
  DataStore store(dir);
  ASSERT_TRUE(store.save("first"));
  // The first save finds no data file and so never calls back_up_once; the flag stays clear, and
  // the second save makes the backup.
  EXPECT_FALSE(std::filesystem::exists(backup));
  EXPECT_EQ(mode_of(data), 0600u);
  ASSERT_TRUE(store.save("second"));
  EXPECT_EQ(slurp(backup), "first");
  ASSERT_TRUE(store.save("third"));
  // The flag is now set, so "first" stays in the backup although the data file held "second"
  // before this save.
  EXPECT_EQ(slurp(backup), "first");
  EXPECT_EQ(slurp(data), "third");
  EXPECT_EQ(mode_of(backup), 0600u);
  EXPECT_FALSE(std::filesystem::exists(temp));
}

TEST_F(DataStoreTest, LaterRunBacksUpThePreviousRunsStateOnce) {
  seed("last run");
  spit(backup, "older backup");
  DataStore store(dir);
  auto loaded = store.load();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded.value(), "last run");
  ASSERT_TRUE(store.save("one"));
  ASSERT_TRUE(store.save("two"));
  // Only the first save copied the data file, which still held "last run", over the older backup.
  EXPECT_EQ(slurp(backup), "last run");
  EXPECT_EQ(slurp(data), "two");

  // A new instance starts with the flag clear, as a new run would, so its first save backs up
  // "two".
  DataStore next_run(dir);
  ASSERT_TRUE(next_run.save("three"));
  EXPECT_EQ(slurp(backup), "two");
}

TEST_F(DataStoreTest, AnEmptyDataFileNeverReplacesTheBackup) {
  seed("");
  spit(backup, "good state");
  DataStore store(dir);
  auto loaded = store.load();
  ASSERT_TRUE(loaded);
  ASSERT_TRUE(loaded.value().has_value());
  EXPECT_EQ(*loaded.value(), "");
  ASSERT_TRUE(store.save("new"));
  // back_up_once set its flag before finding the file empty, so later saves of this instance keep
  // the backup as well.
  EXPECT_EQ(slurp(backup), "good state");
}

TEST_F(DataStoreTest, StaleTemporaryFileIsOverwrittenAndNeverRead) {
  seed("kept");
  // Stale content and wider permissions: O_TRUNC and fchmod in replace_file must drop both, and
  // the rename consumes the file.
  spit(temp, std::string(100000, 'x'));
  ::chmod(temp.c_str(), 0644);
  DataStore store(dir);
  EXPECT_EQ(*store.load().value(), "kept");
  ASSERT_TRUE(store.save("short"));
  EXPECT_EQ(slurp(data), "short");
  EXPECT_EQ(mode_of(data), 0600u);
  EXPECT_FALSE(std::filesystem::exists(temp));
}

TEST_F(DataStoreTest, TextIsStoredByteForByte) {
  DataStore store(dir);
  const std::string text =
      std::string("{\"a\":\"x\0y\"}\r\n", 13) + "\xEF\xBB\xBF" + "Zürich – 1’000";
  ASSERT_TRUE(store.save(text));
  EXPECT_EQ(slurp(data), text);
  EXPECT_EQ(*store.load().value(), text);
  // Empty text still writes a data file, so load returns an empty string rather than nullopt.
  ASSERT_TRUE(store.save(""));
  EXPECT_TRUE(std::filesystem::exists(data));
  EXPECT_EQ(*store.load().value(), "");
}

TEST_F(DataStoreTest, UnreadableDataFileIsAnErrorNotAFirstRun) {
  seed("{\"broken\xFF\"}");
  DataStore store(dir);
  auto loaded = store.load();
  ASSERT_FALSE(loaded);
  EXPECT_NE(loaded.error().find("UTF-8"), std::string::npos) << loaded.error();

  std::filesystem::remove(data);
  // A directory passes the stat in load; read_file then refuses it with EISDIR, and the message
  // carries the path.
  std::filesystem::create_directory(data);
  auto from_directory = store.load();
  ASSERT_FALSE(from_directory);
  EXPECT_NE(from_directory.error().find(data.string()), std::string::npos);
}

TEST_F(DataStoreTest, FailingWriteLeavesTheDataFileIntact) {
  seed("precious");
  DataStore store(dir);
  ASSERT_TRUE(store.save("precious"));  // the run's backup is made
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // With SIGXFSZ ignored, going past the size limit makes write fail with EFBIG instead of ending
  // the test process.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 1024;
  ::setrlimit(RLIMIT_FSIZE, &small);
  auto saved = store.save(std::string(4096, 'n'));
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  ASSERT_FALSE(saved);
  EXPECT_NE(saved.error().find("Schreiben fehlgeschlagen"), std::string::npos) << saved.error();
  EXPECT_EQ(slurp(data), "precious");
  EXPECT_EQ(slurp(backup), "precious");
}

TEST_F(DataStoreTest, FailingRenameLeavesTheDataFileIntact) {
  seed("precious");
  // The temporary file is still written, but renaming it over the immutable target fails.
  if (!set_immutable(data, true)) GTEST_SKIP() << "no immutable attribute on this file system";
  DataStore store(dir);
  auto saved = store.save("replacement");
  set_immutable(data, false);
  ASSERT_FALSE(saved);
  EXPECT_NE(saved.error().find("Ersetzen fehlgeschlagen"), std::string::npos) << saved.error();
  EXPECT_EQ(slurp(data), "precious");
  EXPECT_EQ(slurp(backup), "precious");
  // The temporary file left behind by the failed rename is truncated and reused; the flag is set,
  // so no second backup is made.
  ASSERT_TRUE(store.save("replacement"));
  EXPECT_EQ(slurp(data), "replacement");
}

TEST_F(DataStoreTest, FolderThatCannotBeCreatedIsAnError) {
  std::filesystem::create_directories(tmp.path() / "share");
  // A regular file where the folder belongs makes g_mkdir_with_parents fail, and every public
  // method goes through prepare().
  spit(dir, "a file where the folder belongs");
  DataStore store(dir);
  EXPECT_FALSE(store.load());
  EXPECT_FALSE(store.save("x"));
  EXPECT_FALSE(store.location());
}
