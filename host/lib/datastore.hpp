// The user's whole document as one text file in the data directory, with one
// backup per run of the program.
#pragma once

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "result.hpp"

namespace kestrel {

inline constexpr const char* kApplicationId = "ch.kestrel.desktop";
inline constexpr const char* kDataFileName = "orlan-data.json";
inline constexpr const char* kTempFileName = "orlan-data.json.tmp";
inline constexpr const char* kBackupFileName = "orlan-data.backup.json";

// g_get_user_data_dir() joined with the application identifier.
std::filesystem::path default_data_directory();

class DataStore {
 public:
  explicit DataStore(std::filesystem::path directory);

  // The stored text, or nullopt when no data file exists. Any other failure
  // (unreadable, a directory, invalid UTF-8) is an error.
  Result<std::optional<std::string>> load();
  Result<void> save(std::string_view data);
  Result<std::string> location();

  const std::filesystem::path& directory() const { return directory_; }

 private:
  Result<void> prepare();
  void back_up_once(const std::filesystem::path& data_file);

  std::filesystem::path directory_;
  std::atomic<bool> backed_up_{false};
};

}  // namespace kestrel
