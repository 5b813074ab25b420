/*
 * Keeps vault contents as files in one directory, each named by 32 random lower-case hex digits
 * plus ".vault", and hands those names to the database to store. write creates a new file, flushes
 * it and the directory before returning the name, and removes the file on any failure. open and
 * remove accept only names of that exact shape, so a name never leads out of the directory.
 */
#include "vault_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "crypto.h"

namespace kestrel {

namespace {

constexpr std::string_view kSuffix = ".vault";
constexpr std::size_t kNameHexDigits = 32;

[[noreturn]] void raise(const std::string& what) {
  throw std::runtime_error("vault files: " + what + ": " + std::strerror(errno));
}

}  // namespace

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    // The handle being assigned to closes its own descriptor first, and other is left at -1 so its
    // destructor closes nothing.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

bool VaultFiles::valid_name(std::string_view name) {
  if (name.size() != kNameHexDigits + kSuffix.size() || !name.ends_with(kSuffix)) return false;
  for (char c : name.substr(0, kNameHexDigits))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

void VaultFiles::prepare() const {
  // An existing path is accepted here; the stat below then refuses it if it is not a directory.
  if (::mkdir(dir_.c_str(), 0700) != 0 && errno != EEXIST) raise("cannot create " + dir_);
  struct stat st {};
  if (::stat(dir_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) raise("not a directory: " + dir_);
}

void VaultFiles::sync_dir() const {
  FileHandle dir(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) raise("cannot open the directory");
  // Flushing the directory makes the new file's entry survive a crash, not only the file's
  // contents.
  if (::fsync(dir.get()) != 0) raise("cannot flush the directory");
}

std::string VaultFiles::write(std::string_view content) const {
  const std::string name =
      crypto::to_hex(crypto::random_bytes(kNameHexDigits / 2)) + std::string(kSuffix);
  // O_EXCL refuses an existing name, so a file is never overwritten even if two random names
  // collide.
  FileHandle file(::open(path(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!file) raise("cannot create a file");
  // Whatever fails from here on leaves no half-written file behind.
  struct Cleanup {
    const VaultFiles& files;
    const std::string& name;
    bool done = false;
    ~Cleanup() {
      if (!done) files.remove(name);
    }
  } cleanup{*this, name};
  for (std::size_t at = 0; at < content.size();) {
    const ssize_t n = ::write(file.get(), content.data() + at, content.size() - at);
    // An interrupted write is retried, a short write continues where it stopped, and a return of 0
    // counts as failure.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) raise("cannot write a file");
    at += static_cast<std::size_t>(n);
  }
  if (::fsync(file.get()) != 0) raise("cannot flush a file");
  sync_dir();
  cleanup.done = true;
  return name;
}

std::optional<StoredFile> VaultFiles::open(const std::string& name) const {
  if (!valid_name(name)) throw std::runtime_error("vault files: malformed name in the database");
  FileHandle file(::open(path(name).c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) {
    if (errno == ENOENT) return std::nullopt;
    raise("cannot open a file");
  }
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) raise("cannot read a file's size");
  return StoredFile{std::move(file), static_cast<std::uint64_t>(st.st_size)};
}

void VaultFiles::remove(const std::string& name) const noexcept {
  if (valid_name(name)) ::unlink(path(name).c_str());
}

void VaultFiles::remove_all_but(const std::set<std::string>& keep) const {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(dir_.c_str()), &::closedir);
  if (!dir) raise("cannot list " + dir_);
  std::vector<std::string> leftovers;
  // Names are collected first and removed only after the listing ends. Names of any other shape,
  // "." and ".." among them, are never touched.
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (valid_name(name) && !keep.contains(name)) leftovers.push_back(name);
  }
  for (const auto& name : leftovers) remove(name);
}

}  // namespace kestrel
