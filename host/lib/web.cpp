/*
 * Pure string functions behind the web view. They decide whether an address belongs to the app
 * origin or may be handed to the system, build the content security policy and the start-up script
 * that hands the page the service address, and map file names to media types.
 */
#include "web.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <nlohmann/json.hpp>
#include <utility>

namespace kestrel {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

bool is_app_uri(std::string_view uri) {
  const std::string prefix = std::string(kAppOrigin) + "/";
  return uri.substr(0, prefix.size()) == prefix || uri == kAppOrigin;
}

bool is_external_uri_allowed(std::string_view uri) {
  const auto colon = uri.find(':');
  // No colon, or a colon at the very start, means there is no scheme, as with "/relative/path" or
  // "".
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view scheme_part = uri.substr(0, colon);
  // A scheme is a letter followed by letters, digits, "+", "-" or "."; anything
  // else before the first colon means this is not an absolute address.
  if (!std::isalpha(static_cast<unsigned char>(scheme_part[0]))) return false;
  for (unsigned char c : scheme_part) {
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  // A control byte anywhere, such as a newline in the path, refuses the whole address.
  for (unsigned char c : uri) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  const std::string scheme = lower(scheme_part);
  const std::string_view rest = uri.substr(colon + 1);
  if (scheme == "http" || scheme == "https") return rest.size() > 2 && rest.substr(0, 2) == "//";
  if (scheme == "mailto" || scheme == "tel") return !rest.empty();
  return false;
}

std::string content_security_policy(std::string_view service_origin) {
  std::string csp;
  csp += "default-src 'self'; ";
  csp += "script-src 'self'; ";
  csp += "style-src 'self' 'unsafe-inline'; ";
  csp += "img-src 'self' data:; ";
  csp += "font-src 'self'; ";
  csp += "connect-src 'self' ";
  // The service origin goes into connect-src as given, with no escaping.
  csp += service_origin;
  csp += "; ";
  csp += "worker-src 'self'; ";
  csp += "frame-src 'none'; ";
  csp += "child-src 'none'; ";
  csp += "object-src 'none'; ";
  csp += "base-uri 'self'; ";
  csp += "form-action 'none'";
  return csp;
}

std::string service_address_script(std::string_view service_url) {
  // Dumping a JSON string gives a double-quoted literal with quotes, backslashes and control
  // characters escaped, so the text stays one string in the script.
  const std::string url = nlohmann::json(std::string(service_url)).dump();
  return "Object.defineProperty(window, 'kestrelService', { value: Object.freeze({ url: " + url +
         " }), writable: false, configurable: false, enumerable: false });";
}

std::string_view media_type(std::string_view path) {
  // The size must match the number of entries, since an unfilled slot would hold an empty ending
  // that every name ends with. Every ending starts with a dot, so none is a suffix of another and
  // their order does not change the result.
  static const std::array<std::pair<std::string_view, std::string_view>, 19> types = {{
      {".html", "text/html"},    {".js", "text/javascript"},    {".mjs", "text/javascript"},
      {".css", "text/css"},      {".json", "application/json"}, {".map", "application/json"},
      {".svg", "image/svg+xml"}, {".png", "image/png"},         {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},   {".gif", "image/gif"},         {".webp", "image/webp"},
      {".ico", "image/x-icon"},  {".woff2", "font/woff2"},      {".woff", "font/woff"},
      {".ttf", "font/ttf"},      {".otf", "font/otf"},          {".wasm", "application/wasm"},
      {".txt", "text/plain"},
  }};
  // Lowering first makes "index.CSS" match ".css".
  const std::string name = lower(path);
  for (const auto& [ending, type] : types) {
    if (ends_with(name, ending)) return type;
  }
  return "application/octet-stream";
}

}  // namespace kestrel
