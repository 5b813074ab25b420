#include "datastore.hpp"

#include <glib.h>
#include <sys/stat.h>

#include <cerrno>

#include "fileio.hpp"
#include "text.hpp"

namespace kestrel {

std::filesystem::path default_data_directory() {
  return std::filesystem::path(g_get_user_data_dir()) / kApplicationId;
}

DataStore::DataStore(std::filesystem::path directory) : directory_(std::move(directory)) {}

Result<void> DataStore::prepare() {
  if (g_mkdir_with_parents(directory_.c_str(), 0700) != 0) {
    return fail(os_error("Datenordner nicht verfügbar:", directory_, errno));
  }
  return {};
}

Result<std::optional<std::string>> DataStore::load() {
  if (auto ready = prepare(); !ready) return Error{ready.error()};
  const auto file = directory_ / kDataFileName;
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    // Only a missing file means "no document yet"; anything else must not
    // make the interface start over on top of an existing document.
    if (errno == ENOENT) return std::optional<std::string>{};
    return fail(os_error("Lesen fehlgeschlagen:", file, errno));
  }
  auto content = read_file(file);
  if (!content) return Error{content.error()};
  if (!is_valid_utf8(content.value())) {
    return fail("Lesen fehlgeschlagen: " + file.string() + ": kein gültiger UTF-8-Text");
  }
  return std::optional<std::string>{std::move(content).value()};
}

void DataStore::back_up_once(const std::filesystem::path& data_file) {
  if (backed_up_.exchange(true)) return;
  // A failed backup never blocks the save. An empty data file holds no
  // document, so it never replaces an earlier backup.
  auto previous = read_file(data_file);
  if (!previous || previous.value().empty()) return;
  ReplaceOptions options;
  options.temp_name = std::string(kBackupFileName) + ".tmp";
  (void)replace_file(directory_ / kBackupFileName, previous.value(), options);
}

Result<void> DataStore::save(std::string_view data) {
  if (auto ready = prepare(); !ready) return ready;
  const auto file = directory_ / kDataFileName;
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0) back_up_once(file);
  ReplaceOptions options;
  options.temp_name = kTempFileName;
  return replace_file(file, data, options);
}

Result<std::string> DataStore::location() {
  if (auto ready = prepare(); !ready) return Error{ready.error()};
  // Bytes that are not UTF-8 in a folder name are shown replaced.
  gchar* shown = g_filename_display_name((directory_ / kDataFileName).c_str());
  std::string text(shown);
  g_free(shown);
  return text;
}

}  // namespace kestrel
