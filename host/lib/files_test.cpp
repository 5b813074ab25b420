/*
 * Tests FileCommands with a data folder and an exports folder under one temporary directory: which
 * paths write accepts, the permissions written files get, that replacing an export leaves no
 * temporary file and keeps the old file when it fails, and that read_text returns bytes unchanged
 * but refuses non-text, missing files, folders and empty paths.
 */
#include "files.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

using namespace kestrel;
using kestrel::testing::mode_of;
using kestrel::testing::slurp;
using kestrel::testing::spit;
using kestrel::testing::TempDir;

namespace {

struct FileCommandsTest : ::testing::Test {
  TempDir tmp;
  std::filesystem::path data_dir = tmp / "data";
  std::filesystem::path exports = tmp / "exports";
  PathPermissions permissions;
  // Holds a reference to permissions, which is declared first and so is built first.
  FileCommands files{data_dir, permissions};

  void SetUp() override {
    std::filesystem::create_directories(data_dir);
    std::filesystem::create_directories(exports);
  }
  std::vector<std::string> entries(const std::filesystem::path& d) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(d))
      names.push_back(e.path().filename());
    return names;
  }
};

}  // namespace

TEST_F(FileCommandsTest, WritesOnlyWhereTheUserChoseOrToSafetyCopies) {
  const auto chosen = exports / "Buchungen.csv";
  // Only this exact file is granted; its folder and its siblings are not.
  permissions.allow(chosen);
  // The spelling with "." passes because permissions are compared after normalisation, while the
  // safety-copy name reached through ".." is refused because that branch needs the path in normal
  // form. An empty counter, non-digits or a safety-copy name outside the data folder fail the name
  // check.
  const struct {
    std::string path;
    bool allowed;
  } cases[] = {
      {chosen.string(), true},
      {(exports / "." / "Buchungen.csv").string(), true},
      {(data_dir / "orlan-data.before-cloud-1734000000000.json").string(), true},
      {(data_dir / "orlan-data.unreadable-1734000000000.json").string(), true},
      {(exports / "other.csv").string(), false},
      {(data_dir / "orlan-data.json").string(), false},
      {(data_dir / "orlan-data.backup.json").string(), false},
      {(data_dir / "orlan-data.before-cloud-.json").string(), false},
      {(data_dir / "orlan-data.before-cloud-12x.json").string(), false},
      {(exports / "orlan-data.before-cloud-1.json").string(), false},
      {(data_dir / ".." / "data" / "orlan-data.before-cloud-1.json").string(), false},
      {"relative/Buchungen.csv", false},
      {"", false},
      {std::string("/tmp/a\0b", 8), false},
  };
  for (const auto& c : cases) {
    auto written = files.write(c.path, "x");
    // Accepted cases really write "x"; refused ones must create nothing, which is checked below
    // for two of them.
    EXPECT_EQ(written.ok(), c.allowed) << c.path << ": " << (written.ok() ? "" : written.error());
  }
  EXPECT_FALSE(std::filesystem::exists(exports / "other.csv"));
  EXPECT_FALSE(std::filesystem::exists(data_dir / "orlan-data.json"));
}

TEST_F(FileCommandsTest, SafetyCopiesArePrivate) {
  const auto copy = data_dir / "orlan-data.before-cloud-42.json";
  ASSERT_TRUE(files.write(copy.string(), "{\"doc\":1}"));
  EXPECT_EQ(slurp(copy), "{\"doc\":1}");
  EXPECT_EQ(mode_of(copy), 0600u);
}

TEST_F(FileCommandsTest, ReplacingAnExportGoesThroughATemporaryFile) {
  const auto target = exports / "report.pdf";
  spit(target, "old report");
  ::chmod(target.c_str(), 0640);
  permissions.allow(target);
  // Seven bytes including a NUL and 0xFF, since exports are written as bytes, not as text.
  const std::string bytes("%PDF\0\x01\xFF", 7);
  ASSERT_TRUE(files.write(target.string(), bytes));
  EXPECT_EQ(slurp(target), bytes);
  // The existing 0640 is kept rather than reset to 0600 or to the umask default.
  EXPECT_EQ(mode_of(target), 0640u);
  // The dot-prefixed unique temporary file must be gone after the rename.
  EXPECT_EQ(entries(exports), std::vector<std::string>{"report.pdf"});

  ASSERT_TRUE(files.write(target.string(), ""));
  EXPECT_TRUE(std::filesystem::exists(target));
  EXPECT_EQ(std::filesystem::file_size(target), 0u);
}

TEST_F(FileCommandsTest, FailedExportKeepsTheFileItWasReplacing) {
  // A directory in the way of the rename: the old content stays, no
  // temporary file is left behind, and the error names the path.
  const auto target = exports / "folder.csv";
  std::filesystem::create_directory(target);
  spit(target / "inside", "kept");
  permissions.allow(target);
  // Renaming a file over a directory fails, and replace_file removes its unique temporary file
  // itself.
  auto written = files.write(target.string(), "new");
  ASSERT_FALSE(written);
  EXPECT_NE(written.error().find(target.string()), std::string::npos) << written.error();
  EXPECT_EQ(slurp(target / "inside"), "kept");
  EXPECT_EQ(entries(exports), std::vector<std::string>{"folder.csv"});

  const auto missing_dir = exports / "gone" / "x.csv";
  permissions.allow(missing_dir);
  // The temporary file cannot be created in a missing folder, and replace_file creates no folders.
  EXPECT_FALSE(files.write(missing_dir.string(), "new"));
  EXPECT_FALSE(std::filesystem::exists(exports / "gone"));
}

TEST_F(FileCommandsTest, ReadsTextUnchangedAndRefusesWhatIsNotText) {
  const auto bom = exports / "backup.json";
  spit(bom, "\xEF\xBB\xBF{\"x\":1}\r\n");
  auto read = files.read_text(bom.string());
  ASSERT_TRUE(read);
  // The byte-order mark and the CR LF come back untouched.
  EXPECT_EQ(read.value(), "\xEF\xBB\xBF{\"x\":1}\r\n");

  const auto binary = exports / "image.png";
  spit(binary, "\x89PNG\r\n\x1a\n\xFF");
  EXPECT_FALSE(files.read_text(binary.string()));
  EXPECT_FALSE(files.read_text((exports / "missing.json").string()));
  // A folder is refused by read_file with EISDIR.
  EXPECT_FALSE(files.read_text(exports.string()));
  EXPECT_FALSE(files.read_text(""));
}
