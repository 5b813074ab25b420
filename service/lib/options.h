// Command-line options of kestrel-service.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace kestrel {

inline constexpr int kDefaultPort = 47821;

struct Options {
  std::string host = "127.0.0.1";
  int port = kDefaultPort;  // 0: any free port (the chosen one is printed)
  std::string data_dir;
  std::string outbox;
  std::string tls_cert;
  std::string tls_key;
  std::optional<std::int64_t> fixed_clock_ms;
  bool help = false;
};

// `xdg_data_home` and `home` are the environment's values (empty when unset); they give the
// default data directory $XDG_DATA_HOME/kestrel-service or ~/.local/share/kestrel-service.
// `--config FILE` reads the file first; every option on the command line overrides it. Mistakes
// on the command line fail with status 2, a configuration file that cannot be read or is wrong
// with status 1 and a message naming the file and line.
Result<Options> parse_options(const std::vector<std::string>& args,
                              const std::string& xdg_data_home, const std::string& home);

// Applies the text of a configuration file (named `file` in messages) to `o`: UTF-8 lines
// "key = value" with the long option names listen, data-dir, outbox, tls-cert and tls-key, each
// at most once; blank lines and lines starting with '#' are skipped.
Result<Done> apply_config(Options& o, std::string_view text, const std::string& file);

std::string usage();

}  // namespace kestrel
