// Where the interface finds the Kestrel service. The address is chosen at start-up: the
// command line before the per-user configuration file, before the system-wide one, before the
// address built into the program. Keys and vaults travel to it, so it must be https, or http
// to this computer only; anything else keeps the program from starting.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace kestrel {

// A value together with where it came from, for the messages that name it.
struct Setting {
  std::string value;
  std::string source;  // "Option --service-url", "<file>, Zeile 3", …
};

inline constexpr std::string_view kServiceUrlOption = "--service-url";
inline constexpr std::string_view kBuiltInSource = "eingebaute Voreinstellung";

struct ServiceAddress {
  // Lower-case scheme and host, a port only when it is not the scheme's default, and the path
  // without trailing "/": the base that request paths are appended to.
  std::string url;
  // scheme://host[:port], the one place besides its own origin the page may connect to.
  std::string origin;
};

// Checks one address; the error is the German message the user sees, naming `source`.
Result<ServiceAddress> check_service_address(const Setting& setting);

// The configuration files in the order they are consulted: the user's own
// ($XDG_CONFIG_HOME/kestrel/kestrel.conf) and the system-wide candidates
// (kestrel/kestrel.conf under each folder of $XDG_CONFIG_DIRS; the first that exists counts).
struct ConfigFiles {
  std::optional<std::filesystem::path> user;
  std::vector<std::filesystem::path> system;
};

// From the values of XDG_CONFIG_HOME, HOME and XDG_CONFIG_DIRS (nothing when unset). Relative
// folders are ignored, as the XDG rules say; the defaults are ~/.config and /etc/xdg.
ConfigFiles config_files(const std::optional<std::string>& config_home,
                         const std::optional<std::string>& home,
                         const std::optional<std::string>& config_dirs);

// The settings of one configuration file's text: UTF-8 lines "key = value", blank lines and
// lines starting with "#" ignored. An unknown key, a line without "=", a key given twice or
// text that is not UTF-8 is an error naming the file and the line.
struct ConfigFile {
  std::optional<Setting> service_url;
};
Result<ConfigFile> parse_config(std::string_view text, const std::filesystem::path& file);

// The address in force: `option` (the command line) before the user's file, before the first
// system-wide file that exists, before `built_in`. A file that exists is read and checked even
// when a setting before it wins, so a mistake in it never goes unnoticed.
Result<ServiceAddress> resolve_service_address(const std::optional<Setting>& option,
                                               const ConfigFiles& files, std::string_view built_in);

}  // namespace kestrel
