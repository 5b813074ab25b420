#pragma once
// Shared HTTP helpers of the service.
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

namespace kestrel {

inline void send_error(httplib::Response& res, int status, const std::string& german_text) {
  res.status = status;
  res.set_content(nlohmann::json{{"error", german_text}}.dump(), "application/json");
}

inline std::string error_unauthorised() { return "Nicht angemeldet oder Sitzung abgelaufen."; }

}  // namespace kestrel
