/*
 * Builds the service's Options from command-line arguments and an optional configuration file.
 * parse_options first splits the arguments into key/value pairs and remembers the config path. It
 * then applies the file with apply_config and applies the pairs over it with set_option, so the
 * command line wins. Last, it checks that the TLS options come as a pair and fills in the default
 * data directory and outbox. Command-line errors fail with status 2; file errors fail with status
 * 1 and a "file, line N:" prefix.
 */
#include "options.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "clock.h"
#include "text.h"

namespace kestrel {

namespace {

// The options a configuration file may set: the ones an operator chooses for a deployment
// (the fixed clock is for tests only).
const std::set<std::string, std::less<>> kConfigKeys = {"listen", "data-dir", "outbox",
                                                        "tls-cert", "tls-key"};

// fixed-clock takes a value on the command line, but because it is not in kConfigKeys a file
// cannot set it.
bool takes_value(std::string_view key) {
  return kConfigKeys.contains(key) || key == "fixed-clock";
}

// Sets the option `key` (its long name without dashes) to `value`; messages name the option as
// `shown` (how the user wrote it: "--listen" on the command line, "listen" in a file).
Result<Done> set_option(Options& o, std::string_view key, const std::string& value,
                        const std::string& shown) {
  // An empty value is rejected for every key, so "--outbox=" fails instead of silently keeping the
  // default.
  if (value.empty()) return fail(2, shown + " needs a value");
  if (key == "listen") {
    // Splitting at the last colon lets an IPv6 form work. Example: "[::1]:8080" gives host
    // "[::1]", which the brackets are then stripped from to give "::1", and port "8080".
    const auto colon = value.rfind(':');
    if (colon == std::string::npos) return fail(2, shown + " expects ADDR:PORT");
    std::string host = value.substr(0, colon);
    const std::string port = value.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
      host = host.substr(1, host.size() - 2);
    // The digit and length checks run before stoi, so stoi never sees a sign or an overflowing
    // number. "0" passes and means any free port; "65536" fails.
    if (host.empty() || port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos || std::stoi(port) > 65535)
      return fail(2, shown + " expects ADDR:PORT");
    o.host = host;
    o.port = std::stoi(port);
  } else if (key == "data-dir") {
    o.data_dir = value;
  } else if (key == "outbox") {
    o.outbox = value;
  } else if (key == "tls-cert") {
    o.tls_cert = value;
  } else if (key == "tls-key") {
    o.tls_key = value;
  } else {
    const auto ms = parse_iso_instant(value);
    if (!ms)
      return fail(2, shown + " expects an ISO 8601 instant such as 2026-03-01T09:00:00Z");
    o.fixed_clock_ms = *ms;
  }
  return Done{};
}

// Trims only spaces and tabs. A line made entirely of blanks becomes an empty view.
std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

Result<std::string> read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // errno is read right after the failed open, so the message gives the system's reason.
  if (!in) return fail(1, "cannot read configuration file " + path + ": " + std::strerror(errno));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Checking bad() after the read catches an I/O error partway through the file, not just a failed
  // open.
  if (in.bad()) return fail(1, "cannot read configuration file " + path);
  return text;
}

}  // namespace

std::string usage() {
  return "Usage: kestrel-service [options]\n"
         "  --config FILE             read options from FILE (lines \"key = value\", keys as the\n"
         "                            long options below); options given here override it\n"
         "  --listen ADDR:PORT        address to serve on (default 127.0.0.1:47821; port 0 picks a "
         "free one)\n"
         "  --data-dir DIR            database and outbox (default "
         "$XDG_DATA_HOME/kestrel-service,\n"
         "                            else ~/.local/share/kestrel-service)\n"
         "  --outbox DIR              where e-mail messages are written (default DATA-DIR/outbox)\n"
         "  --tls-cert FILE           PEM certificate; with --tls-key the service speaks HTTPS\n"
         "  --tls-key FILE            PEM private key of that certificate\n"
         "  --fixed-clock INSTANT     run on a fixed clock, e.g. 2026-03-01T09:00:00Z (tests)\n"
         "  --help                    show this help\n";
}

Result<Done> apply_config(Options& o, std::string_view text, const std::string& file) {
  std::set<std::string, std::less<>> seen;
  std::size_t line_no = 0;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // editors may write a BOM
  while (!text.empty()) {
    ++line_no;
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A final line with no trailing newline is consumed whole, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Handles files with CRLF line endings.
    if (line.ends_with('\r')) line.remove_suffix(1);
    const auto where = [&] { return file + ", line " + std::to_string(line_no) + ": "; };
    if (!valid_utf8(line)) return fail(1, where() + "not UTF-8 text");
    line = trim(line);
    // Only a whole line can be a comment; a '#' after a value stays part of the value.
    if (line.empty() || line.front() == '#') continue;
    // The line splits at its first '=', so a value may itself contain '='.
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return fail(1, where() + "expected \"key = value\"");
    const std::string key(trim(line.substr(0, eq)));
    const std::string value(trim(line.substr(eq + 1)));
    if (key.empty()) return fail(1, where() + "expected \"key = value\"");
    if (!valid_one_line(key) || !valid_one_line(value))
      return fail(1, where() + "control characters are not allowed");
    if (!kConfigKeys.contains(key)) return fail(1, where() + "unknown key \"" + key + "\"");
    // A key may appear once per file; the same key given on the command line still overrides it.
    if (!seen.insert(key).second) return fail(1, where() + key + " is set twice");
    // Errors from set_option carry status 2; here they are re-issued as status 1 with the file and
    // line prefix.
    if (auto set = set_option(o, key, value, key); !set)
      return fail(1, where() + set.failure().message);
  }
  return Done{};
}

Result<Options> parse_options(const std::vector<std::string>& args,
                              const std::string& xdg_data_home, const std::string& home) {
  // Split the arguments into (option, value) pairs first: the configuration file is read before
  // any of them is applied, so that every option on the command line overrides it.
  struct Given {
    std::string key, value, shown;
  };
  std::vector<Given> given;
  std::string config;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // --help returns at once with otherwise default options. Arguments after it are not checked;
    // an error earlier in the list has already returned.
    if (a == "--help" || a == "-h") {
      Options o;
      o.help = true;
      return o;
    }
    std::string name = a, value;
    bool has_value = false;
    // Only arguments starting with "--" are split at '='; a short form such as "-x=1" stays whole
    // and fails as unknown.
    if (const auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      has_value = true;
    }
    // An argument without "--" gets an empty key, which the check below rejects.
    const std::string key = name.rfind("--", 0) == 0 ? name.substr(2) : "";
    if (key != "config" && !takes_value(key)) return fail(2, "unknown option " + a);
    if (!has_value) {
      if (i + 1 >= args.size()) return fail(2, name + " needs a value");
      // The next argument is taken as the value even if it starts with "--". Example: "--outbox
      // --listen" sets the outbox to "--listen".
      value = args[++i];
    }
    if (key == "config") {
      if (value.empty()) return fail(2, name + " needs a value");
      // If --config is given more than once, the last one wins; an empty value was rejected above,
      // since empty means no file.
      config = value;
    } else {
      given.push_back({key, value, name});
    }
  }

  Options o;
  if (!config.empty()) {
    auto text = read_text(config);
    if (!text) return text.failure();
    if (auto applied = apply_config(o, *text, config); !applied) return applied.failure();
  }
  for (const Given& g : given)
    if (auto set = set_option(o, g.key, g.value, g.shown); !set) return set.failure();

  // Fails when exactly one of the two is set, whether it came from the file or the command line.
  if (o.tls_cert.empty() != o.tls_key.empty())
    return fail(2, "tls-cert and tls-key go together");
  if (o.data_dir.empty()) {
    // XDG_DATA_HOME is used only when it is an absolute path; otherwise HOME is tried.
    if (!xdg_data_home.empty() && xdg_data_home.front() == '/')
      o.data_dir = xdg_data_home + "/kestrel-service";
    else if (!home.empty())
      o.data_dir = home + "/.local/share/kestrel-service";
    else
      return fail(2, "no data directory: set HOME or pass --data-dir");
  }
  // The outbox default is filled in after the data directory is settled, so it follows a
  // --data-dir given on the command line.
  if (o.outbox.empty()) o.outbox = o.data_dir + "/outbox";
  return o;
}

}  // namespace kestrel
