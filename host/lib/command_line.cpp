/*
 * Walks the arguments once, setting a flag for each option it knows and passing over any other.
 * The service address comes either as the following argument or after "=", and is stored together
 * with the label of its source. A trailing option with no value, or a second address in either
 * form, stops parsing with an error.
 */
#include "command_line.hpp"

#include <string>

namespace kestrel {

Result<CommandLine> parse_command_line(const std::vector<std::string_view>& args) {
  CommandLine line;
  const std::string with_value = std::string(kServiceUrlOption) + "=";
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    std::optional<std::string_view> url;
    if (arg == kServiceUrlOption) {
      if (i + 1 == args.size()) {
        return fail("Die Option " + std::string(kServiceUrlOption) + " braucht eine Adresse.");
      }
      url = args[++i];
    } else if (arg.substr(0, with_value.size()) == with_value) {
      url = arg.substr(with_value.size());
    } else if (arg == "--automation") {
      line.automation = true;
    } else if (arg == "--report-first-paint") {
      line.report_first_paint = true;
    } else if (arg == "--version") {
      line.version = true;
    } else if (arg == "--help") {
      line.help = true;
    }
    if (url) {
      // Two addresses on one command line: neither is obviously the one meant.
      if (line.service_url) {
        return fail("Die Option " + std::string(kServiceUrlOption) + " ist mehrfach angegeben.");
      }
      line.service_url = Setting{std::string(*url), "Option " + std::string(kServiceUrlOption)};
    }
  }
  return line;
}

}  // namespace kestrel
