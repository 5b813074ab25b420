// Reading and writing files for exports and restores. Writes go only to files
// the user chose in the host's own save dialog during this run, or to the
// interface's safety copies inside the data directory.
#pragma once

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "result.hpp"

namespace kestrel {

class PathPermissions {
 public:
  void allow(const std::filesystem::path& path);
  bool allowed(const std::filesystem::path& path) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::filesystem::path> paths_;
};

// "orlan-data.before-cloud-<ms>.json" or "orlan-data.unreadable-<ms>.json".
bool is_safety_copy_name(std::string_view file_name);

class FileCommands {
 public:
  FileCommands(std::filesystem::path data_directory, const PathPermissions& permissions);

  Result<std::string> read_text(std::string_view path);
  Result<void> write(std::string_view path, std::string_view bytes);

 private:
  std::filesystem::path data_directory_;
  const PathPermissions& permissions_;
};

}  // namespace kestrel
