/*
 * Writes whole files by way of a temporary file in the target's folder, reads whole files, and
 * formats errno messages. replace_file opens the temporary file, sets its mode, writes every byte,
 * flushes and closes it, renames it over the target and then flushes the folder; an Fd object
 * closes the descriptor on every early return.
 */
#include "fileio.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace kestrel {
namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closing reports write-back errors on some file systems, so it is checked.
  int close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

// Loops because write may accept fewer bytes than asked; returns 0, or the errno of the first
// failure other than EINTR.
int write_all(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

int sync_directory(const std::filesystem::path& dir) {
  Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return errno;
  // EINVAL is tolerated because some file systems do not support fsync on a directory.
  if (::fsync(fd.get()) != 0 && errno != EINVAL) return errno;
  return 0;
}

std::string unique_suffix() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string s(10, '0');
  // Ten base-36 characters from a per-thread generator; a name that already exists is handled by
  // the O_EXCL retry loop.
  for (auto& c : s) c = digits[rng() % 36];
  return s;
}

}  // namespace

std::string os_error(std::string_view what, const std::filesystem::path& path, int err) {
  std::string text(what);
  text += ' ';
  text += path.string();
  text += ": ";
  text += std::strerror(err);
  return text;
}

Result<void> replace_file(const std::filesystem::path& target, std::string_view bytes,
                          const ReplaceOptions& options) {
  const auto dir = target.parent_path();
  std::filesystem::path temp;
  int fd = -1;
  if (!options.temp_name.empty()) {
    temp = dir / options.temp_name;
    // O_TRUNC discards whatever a stale file of this name holds, and O_NOFOLLOW refuses a symbolic
    // link at that name.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, options.mode);
    if (fd < 0) return fail(os_error("Schreiben fehlgeschlagen:", temp, errno));
  } else {
    // Up to 20 names are tried; only EEXIST moves on to the next name, any other failure ends the
    // write at once.
    for (int attempt = 0; fd < 0 && attempt < 20; ++attempt) {
      temp = dir / ("." + target.filename().string() + "." + unique_suffix() + ".tmp");
      fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, options.mode);
      if (fd < 0 && errno != EEXIST)
        return fail(os_error("Schreiben fehlgeschlagen:", target, errno));
    }
    if (fd < 0) return fail(os_error("Schreiben fehlgeschlagen:", target, EEXIST));
  }
  Fd file(fd);
  // Removes the temporary file before reporting, so failures up to the close leave nothing behind;
  // the message names the target.
  auto abandon = [&](int err, const std::filesystem::path& shown) -> Result<void> {
    ::unlink(temp.c_str());
    return fail(os_error("Schreiben fehlgeschlagen:", shown, err));
  };
  // A reused temporary file may carry other permissions from an earlier run.
  if (!options.keep_umask && ::fchmod(file.get(), options.mode) != 0) return abandon(errno, target);
  if (const int err = write_all(file.get(), bytes)) return abandon(err, target);
  if (::fsync(file.get()) != 0) return abandon(errno, target);
  if (file.close() != 0) return abandon(errno, target);
  // On failure a fixed-name temporary file stays in place; the next write with that name truncates
  // it.
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    if (options.temp_name.empty()) ::unlink(temp.c_str());
    return fail(os_error("Ersetzen fehlgeschlagen:", target, err));
  }
  // The target is already replaced here, even when this returns an error.
  if (const int err = sync_directory(dir))
    return fail(os_error("Schreiben fehlgeschlagen:", dir, err));
  return {};
}

Result<std::string> read_file(const std::filesystem::path& path) {
  Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return fail(os_error("Lesen fehlgeschlagen:", path, errno));
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return fail(os_error("Lesen fehlgeschlagen:", path, errno));
  if (S_ISDIR(st.st_mode)) return fail(os_error("Lesen fehlgeschlagen:", path, EISDIR));
  std::string content;
  // The reservation only avoids regrowth; the loop still reads until end of file, whatever st_size
  // said.
  if (st.st_size > 0) content.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error("Lesen fehlgeschlagen:", path, errno));
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  return content;
}

}  // namespace kestrel
