// Small helpers every handler of the service shares: JSON answers and German error bodies.
#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

namespace kestrel {

// The text a request without a valid, unexpired session token receives (status 401).
inline std::string error_unauthorised() { return "Sitzung abgelaufen. Bitte neu anmelden."; }

// Answers `value` as compact JSON with the given status.
inline void send_json(httplib::Response& res, int status, const nlohmann::json& value) {
  res.status = status;
  res.set_content(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                  "application/json; charset=utf-8");
}

// Answers {"error": german_text} with the given status; the interface shows the text as it stands.
inline void send_error(httplib::Response& res, int status, const std::string& german_text) {
  send_json(res, status, nlohmann::json{{"error", german_text}});
}

}  // namespace kestrel
