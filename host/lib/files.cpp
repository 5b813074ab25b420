/*
 * Decides where writes may go and with which permissions, and reads text files. write accepts an
 * absolute path only if it names a safety copy directly in the data directory, written 0600, or a
 * path recorded in PathPermissions; each write then goes through replace_file with a fresh unique
 * temporary name.
 */
#include "files.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "fileio.hpp"
#include "text.hpp"

namespace kestrel {
namespace {

bool all_digits(std::string_view s) {
  // Accepts one to sixteen digits and nothing else.
  if (s.empty() || s.size() > 16) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Checked before a path is built, since the C calls would see the text only up to the first NUL.
bool has_nul(std::string_view s) { return s.find('\0') != std::string_view::npos; }

}  // namespace

void PathPermissions::allow(const std::filesystem::path& path) {
  std::lock_guard lock(mutex_);
  // Stored normalised, so "exports/./x.csv" and "exports/x.csv" count as the same entry.
  paths_.insert(path.lexically_normal());
}

bool PathPermissions::allowed(const std::filesystem::path& path) const {
  std::lock_guard lock(mutex_);
  return paths_.count(path.lexically_normal()) > 0;
}

bool is_safety_copy_name(std::string_view name) {
  constexpr std::string_view suffix = ".json";
  for (std::string_view prefix : {"orlan-data.before-cloud-", "orlan-data.unreadable-"}) {
    // The strict size check requires something between prefix and suffix; for
    // "orlan-data.before-cloud-42.json" the middle is "42".
    if (name.size() > prefix.size() + suffix.size() && name.substr(0, prefix.size()) == prefix &&
        name.substr(name.size() - suffix.size()) == suffix) {
      return all_digits(name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()));
    }
  }
  return false;
}

FileCommands::FileCommands(std::filesystem::path data_directory, const PathPermissions& permissions)
    : data_directory_(std::move(data_directory)), permissions_(permissions) {}

Result<std::string> FileCommands::read_text(std::string_view path_text) {
  if (path_text.empty() || has_nul(path_text)) return fail("Ungültiger Dateipfad");
  auto content = read_file(std::filesystem::path(path_text));
  if (!content) return content;
  if (!is_valid_utf8(content.value())) {
    return fail("Lesen fehlgeschlagen: " + std::string(path_text) + ": kein gültiger UTF-8-Text");
  }
  return content;
}

Result<void> FileCommands::write(std::string_view path_text, std::string_view bytes) {
  if (path_text.empty() || has_nul(path_text)) return fail("Ungültiger Dateipfad");
  const std::filesystem::path path(path_text);
  if (!path.is_absolute()) return fail("Ungültiger Dateipfad: " + std::string(path_text));

  ReplaceOptions options;
  const auto normal = path.lexically_normal();
  if (normal.parent_path() == data_directory_.lexically_normal() &&
      is_safety_copy_name(normal.filename().string()) && normal == path) {
    options.mode = 0600;
  } else if (permissions_.allowed(path)) {
    // An export keeps the permissions of the file it replaces; a new one gets
    // the usual permissions of the user's files.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      // The permission and special bits of the replaced file are carried over to the new one.
      options.mode = st.st_mode & 07777;
    } else {
      options.mode = 0666;
      options.keep_umask = true;
    }
  } else {
    return fail("Schreiben nicht erlaubt: " + std::string(path_text) +
                " wurde nicht im Speichern-Dialog gewählt");
  }
  return replace_file(path, bytes, options);
}

}  // namespace kestrel
