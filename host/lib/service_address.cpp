#include "service_address.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <system_error>

#include "fileio.hpp"
#include "text.hpp"

namespace kestrel {
namespace {

constexpr std::string_view kConfigName = "kestrel/kestrel.conf";

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool all_digits(std::string_view s) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The address as it can be shown in a message: control characters would garble the terminal.
std::string shown(std::string_view text) {
  std::string out;
  for (char c : text) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  return out;
}

// Dotted decimal with four parts from 0 to 255 and no leading zeros (the system's parser
// refuses them): the web view reads "0127.0.0.1" as octal and "127.1" as 127.0.0.1, so only
// this one spelling is taken.
bool is_ipv4(const std::string& host) {
  in_addr address{};
  return ::inet_pton(AF_INET, host.c_str(), &address) == 1;
}

// A host name: dot-separated labels of letters, digits and "-", none empty or longer than 63.
bool is_host_name(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  std::size_t start = 0;
  for (;;) {
    const auto dot = host.find('.', start);
    const auto label = host.substr(start, dot == std::string_view::npos ? host.npos : dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
      return false;
    }
    for (unsigned char c : label) {
      if (!std::isalnum(c) && c != '-') return false;
    }
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

// An IPv6 literal inside its brackets. Zone identifiers ("%eth0") have no meaning for a
// service address and are refused with the rest.
bool is_ipv6(std::string_view text) {
  in6_addr address{};
  return ::inet_pton(AF_INET6, std::string(text).c_str(), &address) == 1;
}

// Characters a path may carry as they stand (RFC 3986 "pchar" and "/"); "%" must start an
// escape of two hexadecimal digits.
bool is_path(std::string_view path) {
  static constexpr std::string_view kMarks = "-._~!$&'()*+,;=:@/";
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (c == '%') {
      if (i + 2 >= path.size() || !std::isxdigit(static_cast<unsigned char>(path[i + 1])) ||
          !std::isxdigit(static_cast<unsigned char>(path[i + 2]))) {
        return false;
      }
      i += 2;
    } else if (c >= 0x80 ||
               (!std::isalnum(c) && kMarks.find(static_cast<char>(c)) == kMarks.npos)) {
      return false;
    }
  }
  return true;
}

}  // namespace

Result<ServiceAddress> check_service_address(const Setting& setting) {
  const std::string_view text = setting.value;
  const std::string head = "Die Dienstadresse „" + shown(text) + "“ (" + setting.source + ") ";
  const auto invalid = [&](std::string_view why) {
    return fail(head + "ist keine gültige Adresse: " + std::string(why) +
                ". Erwartet wird zum Beispiel https://kestrel.example.ch.");
  };

  const auto separator = text.find("://");
  if (text.empty()) return invalid("sie ist leer");
  if (separator == std::string_view::npos || separator == 0) return invalid("es fehlt „https://“");
  const std::string scheme = lower(text.substr(0, separator));
  if (scheme != "https" && scheme != "http") {
    return fail(head + "wird nicht unterstützt: Kestrel verbindet sich nur über https " +
                "(unverschlüsselt über http nur mit diesem Computer).");
  }

  const std::string_view rest = text.substr(separator + 3);
  const auto authority_end = std::min(rest.find_first_of("/?#"), rest.size());
  const std::string_view authority = rest.substr(0, authority_end);
  std::string_view path = rest.substr(authority_end);
  if (path.find_first_of("?#") != std::string_view::npos) {
    return invalid("Teile mit „?“ oder „#“ gehören nicht in die Dienstadresse");
  }
  if (authority.find('@') != std::string_view::npos) {
    return invalid("Benutzername und Passwort gehören nicht in die Dienstadresse");
  }

  std::string host;
  std::string_view port;
  bool ipv4 = false;
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos || !is_ipv6(authority.substr(1, close - 1))) {
      return invalid("die IPv6-Adresse ist ungültig");
    }
    host = lower(authority.substr(0, close + 1));
    const auto after = authority.substr(close + 1);
    if (!after.empty() && after.front() != ':') return invalid("nach „]“ darf nur der Port folgen");
    if (!after.empty()) port = after.substr(1);
    if (!after.empty() && port.empty()) return invalid("der Port fehlt");
  } else {
    const auto colon = authority.find(':');
    host = lower(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
      port = authority.substr(colon + 1);
      if (port.empty()) return invalid("der Port fehlt");
    }
    if (host.empty()) return invalid("der Rechnername fehlt");
    // A host whose last part is a number (or hexadecimal, which the web view also reads as a
    // number) is an IPv4 address to the web view, so it must be one.
    const auto last = std::string_view(host).substr(host.rfind('.') + 1);
    if (all_digits(last) || last.substr(0, 2) == "0x") {
      if (!is_ipv4(host)) return invalid("die IPv4-Adresse ist ungültig");
      ipv4 = true;
    } else if (!is_host_name(host)) {
      return invalid("der Rechnername „" + shown(host) + "“ ist ungültig");
    }
  }

  std::string port_text;
  if (!port.empty()) {
    if (!all_digits(port) || port.size() > 5) return invalid("der Port ist keine Zahl");
    const int number = std::stoi(std::string(port));
    if (number < 1 || number > 65535) return invalid("der Port liegt nicht zwischen 1 und 65535");
    if (number != (scheme == "https" ? 443 : 80)) port_text = ":" + std::to_string(number);
  }
  if (!is_path(path)) return invalid("der Pfad enthält unzulässige Zeichen");
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);

  if (scheme == "http") {
    const bool loopback =
        host == "localhost" || host == "[::1]" || (ipv4 && host.rfind("127.", 0) == 0);
    if (!loopback) {
      return fail(head +
                  "ist unverschlüsselt. Schlüssel und Tresore dürfen nicht unverschlüsselt " +
                  "übertragen werden: Bitte eine https-Adresse angeben (http nur für diesen " +
                  "Computer, z. B. http://127.0.0.1:47821).");
    }
  }

  ServiceAddress address;
  address.origin = scheme + "://" + host + port_text;
  address.url = address.origin + std::string(path);
  return address;
}

ConfigFiles config_files(const std::optional<std::string>& config_home,
                         const std::optional<std::string>& home,
                         const std::optional<std::string>& config_dirs) {
  const auto absolute = [](std::string_view dir) { return !dir.empty() && dir.front() == '/'; };
  ConfigFiles files;
  if (config_home && absolute(*config_home)) {
    files.user = std::filesystem::path(*config_home) / kConfigName;
  } else if (home && absolute(*home)) {
    files.user = std::filesystem::path(*home) / ".config" / kConfigName;
  }
  if (config_dirs) {
    std::string_view dirs = *config_dirs;
    for (;;) {
      const auto colon = dirs.find(':');
      const auto dir = dirs.substr(0, colon);
      if (absolute(dir)) files.system.push_back(std::filesystem::path(dir) / kConfigName);
      if (colon == std::string_view::npos) break;
      dirs.remove_prefix(colon + 1);
    }
  }
  if (files.system.empty()) files.system.push_back(std::filesystem::path("/etc/xdg") / kConfigName);
  return files;
}

Result<ConfigFile> parse_config(std::string_view text, const std::filesystem::path& file) {
  // A byte order mark, as some editors write one, is not part of the first line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  ConfigFile config;
  int service_url_line = 0;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string where = file.string() + ", Zeile " + std::to_string(number);
    if (!is_valid_utf8(line)) return fail(where + ": kein gültiger UTF-8-Text.");
    line = trim(line);
    if (line.empty() || line.front() == '#') continue;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
      return fail(where + ": erwartet wird „Schlüssel = Wert“, zum Beispiel " +
                  "„service-url = https://kestrel.example.ch“.");
    }
    const std::string_view key = trim(line.substr(0, equals));
    const std::string_view value = trim(line.substr(equals + 1));
    if (key != "service-url") {
      return fail(where + ": unbekannter Schlüssel „" + shown(key) +
                  "“ (bekannt ist nur „service-url“).");
    }
    if (service_url_line != 0) {
      return fail(where + ": „service-url“ steht schon in Zeile " +
                  std::to_string(service_url_line) + ".");
    }
    service_url_line = number;
    config.service_url = Setting{std::string(value), where};
  }
  return config;
}

namespace {

// The file's settings, nothing when it does not exist.
Result<std::optional<ConfigFile>> read_config(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return std::optional<ConfigFile>();
  auto text = read_file(file);
  if (!text) return fail(text.error());
  auto config = parse_config(text.value(), file);
  if (!config) return fail(config.error());
  return std::optional<ConfigFile>(std::move(config).value());
}

}  // namespace

Result<ServiceAddress> resolve_service_address(const std::optional<Setting>& option,
                                               const ConfigFiles& files,
                                               std::string_view built_in) {
  std::optional<ConfigFile> user;
  if (files.user) {
    auto read = read_config(*files.user);
    if (!read) return fail(read.error());
    user = std::move(read).value();
  }
  std::optional<ConfigFile> system;
  for (const auto& file : files.system) {
    auto read = read_config(file);
    if (!read) return fail(read.error());
    system = std::move(read).value();
    if (system) break;
  }
  if (option) return check_service_address(*option);
  if (user && user->service_url) return check_service_address(*user->service_url);
  if (system && system->service_url) return check_service_address(*system->service_url);
  return check_service_address(Setting{std::string(built_in), std::string(kBuiltInSource)});
}

}  // namespace kestrel
