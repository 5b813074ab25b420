// Rules of the web view that do not need a display: what the app origin is,
// which addresses may leave for the system's handler, the page's content
// security policy and the media types of the embedded files.
#pragma once

#include <string>
#include <string_view>

namespace kestrel {

inline constexpr std::string_view kAppOrigin = "kestrel://app";
inline constexpr std::string_view kEntryUri = "kestrel://app/index.html";

// True for kestrel://app/… (the page and its files).
bool is_app_uri(std::string_view uri);

// Only web, mail and telephone addresses go to the system's handler.
bool is_external_uri_allowed(std::string_view uri);

// The page may connect to its own origin and to the service's origin, nowhere else.
std::string content_security_policy(std::string_view service_origin);

// A script run before any of the page's own: it hands the page the service address as
// `window.kestrelService.url`, a property no later script can change.
std::string service_address_script(std::string_view service_url);

// Media type of an embedded file by its name's ending.
std::string_view media_type(std::string_view path);

}  // namespace kestrel
