// The vaults' ciphertexts as files in a directory beside the database: one file per stored
// version, written once under a fresh random name and never changed, so a reader that has opened
// one reads it whole whatever uploads or deletions happen meanwhile. The database row says which
// file is current; a file no row names is a leftover and may be removed.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace kestrel {

// An open file descriptor, closed with its owner.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// A stored file opened for reading, with its size at opening (it never changes).
struct StoredFile {
  FileHandle handle;
  std::uint64_t size = 0;
};

class VaultFiles {
 public:
  explicit VaultFiles(std::string dir) : dir_(std::move(dir)) {}

  // Creates the directory (private to the service's user) when it is missing. Failures of this
  // class are thrown as std::runtime_error: they mean a broken disk, not bad input.
  void prepare() const;

  // Writes `content` to a new file and makes it and its directory entry durable before
  // returning the file's name.
  std::string write(std::string_view content) const;

  // The named file opened for reading; nullopt when it does not exist (any more).
  std::optional<StoredFile> open(const std::string& name) const;

  // Removes the named file. Failures are ignored: a file left behind names no vault and goes
  // at the next start.
  void remove(const std::string& name) const noexcept;

  // Removes every stored file whose name is not in `keep`: the leftovers of uploads that were
  // cut short or of replaced versions whose removal a crash prevented.
  void remove_all_but(const std::set<std::string>& keep) const;

  // Whether `name` has the form this class gives its files (nothing else is ever opened).
  static bool valid_name(std::string_view name);

  const std::string& dir() const { return dir_; }

 private:
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  void sync_dir() const;

  std::string dir_;
};

}  // namespace kestrel
