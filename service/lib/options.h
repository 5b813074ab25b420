// Command-line options of kestrel-service.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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
Result<Options> parse_options(const std::vector<std::string>& args,
                              const std::string& xdg_data_home, const std::string& home);

std::string usage();

}  // namespace kestrel
