// The host's command line. Arguments it does not know are left alone: the desktop and GTK may
// pass their own.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "result.hpp"
#include "service_address.hpp"

namespace kestrel {

struct CommandLine {
  // Lets WebKitWebDriver drive the window (tests only, not in the help).
  bool automation = false;
  // Prints the monotonic clock when the page has painted (benchmarks only, not in the help).
  bool report_first_paint = false;
  bool version = false;
  bool help = false;
  // "--service-url URL" or "--service-url=URL".
  std::optional<Setting> service_url;
};

// `args` without the program's name.
Result<CommandLine> parse_command_line(const std::vector<std::string_view>& args);

}  // namespace kestrel
