// Durable file replacement: a file is never written in place. The bytes go to a
// temporary file in the same folder, which is flushed to disk and renamed over
// the target; then the folder itself is flushed so the rename survives a crash.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "result.hpp"

namespace kestrel {

struct ReplaceOptions {
  // Permissions of a newly created file (the process umask applies when
  // keep_umask is true).
  mode_t mode = 0600;
  bool keep_umask = false;
  // A fixed temporary name in the target's folder; empty picks a fresh unique
  // name for every write.
  std::string temp_name;
};

Result<void> replace_file(const std::filesystem::path& target, std::string_view bytes,
                          const ReplaceOptions& options);

// The whole content of a file as bytes.
Result<std::string> read_file(const std::filesystem::path& path);

// "<what> <path>: <system error text>" for errno `err`.
std::string os_error(std::string_view what, const std::filesystem::path& path, int err);

}  // namespace kestrel
