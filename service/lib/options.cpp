#include "options.h"

#include "clock.h"

namespace kestrel {

std::string usage() {
  return "Usage: kestrel-service [options]\n"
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

Result<Options> parse_options(const std::vector<std::string>& args,
                              const std::string& xdg_data_home, const std::string& home) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
      return o;
    }
    std::string name = a, value;
    bool has_value = false;
    if (const auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      has_value = true;
    }
    auto take = [&]() -> std::optional<std::string> {
      if (has_value) return value;
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    if (name == "--listen" || name == "--data-dir" || name == "--outbox" || name == "--tls-cert" ||
        name == "--tls-key" || name == "--fixed-clock") {
      auto v = take();
      if (!v || v->empty()) return fail(2, name + " needs a value");
      if (name == "--listen") {
        const auto colon = v->rfind(':');
        if (colon == std::string::npos) return fail(2, "--listen expects ADDR:PORT");
        std::string host = v->substr(0, colon);
        const std::string port = v->substr(colon + 1);
        if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
          host = host.substr(1, host.size() - 2);
        if (host.empty() || port.empty() || port.size() > 5 ||
            port.find_first_not_of("0123456789") != std::string::npos || std::stoi(port) > 65535)
          return fail(2, "--listen expects ADDR:PORT");
        o.host = host;
        o.port = std::stoi(port);
      } else if (name == "--data-dir") {
        o.data_dir = *v;
      } else if (name == "--outbox") {
        o.outbox = *v;
      } else if (name == "--tls-cert") {
        o.tls_cert = *v;
      } else if (name == "--tls-key") {
        o.tls_key = *v;
      } else {
        const auto ms = parse_iso_instant(*v);
        if (!ms)
          return fail(2, "--fixed-clock expects an ISO 8601 instant such as 2026-03-01T09:00:00Z");
        o.fixed_clock_ms = *ms;
      }
    } else {
      return fail(2, "unknown option " + a);
    }
  }
  if (o.tls_cert.empty() != o.tls_key.empty())
    return fail(2, "--tls-cert and --tls-key go together");
  if (o.data_dir.empty()) {
    if (!xdg_data_home.empty() && xdg_data_home.front() == '/')
      o.data_dir = xdg_data_home + "/kestrel-service";
    else if (!home.empty())
      o.data_dir = home + "/.local/share/kestrel-service";
    else
      return fail(2, "no data directory: set HOME or pass --data-dir");
  }
  if (o.outbox.empty()) o.outbox = o.data_dir + "/outbox";
  return o;
}

}  // namespace kestrel
