#include "request_limits.h"

#include <charconv>
#include <cstdint>

#include "connection_loop.h"
#include "http_util.h"
#include "messages.h"

namespace kestrel {

namespace {

bool has_body_method(const std::string& method) {
  return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

void refuse(httplib::Response& res, int status, const char* text) {
  send_error(res, status, text);
  // The body was not read: the connection cannot carry another request.
  res.set_header("Connection", "close");
  close_after_answer();
}

}  // namespace

std::size_t body_limit(const std::string& method, const std::string& path) {
  if (method == "PUT" && path == "/vault") return kMaxBodyBytes;
  if ((method == "POST" || method == "PUT") && path.rfind("/mandates", 0) == 0)
    return kMaxMandateBodyBytes;
  return kMaxSmallBodyBytes;
}

bool refuse_request(const httplib::Request& req, httplib::Response& res) {
  // The library inflates compressed bodies without a bound on what they grow to.
  const std::string coding = req.get_header_value("Content-Encoding");
  if (!coding.empty() && coding != "identity") {
    refuse(res, 415, msg::kCompressedBody);
    return true;
  }
  if (!has_body_method(req.method)) return false;
  const std::size_t limit = body_limit(req.method, req.path);
  if (req.has_header("Transfer-Encoding")) {
    // A chunked body's size shows only as it is read; the routes that read it piece by piece
    // stop at their limit, the others would take it whole.
    if (req.get_header_value("Transfer-Encoding") != "chunked") {
      refuse(res, 400, msg::kBadRequest);
      return true;
    }
    if (limit < kMaxBodyBytes) {
      refuse(res, 411, msg::kLengthRequired);
      return true;
    }
    return false;
  }
  if (!req.has_header("Content-Length")) {
    // Without a length or a transfer coding a request has no body; the library would read one
    // until the client closes, without a bound.
    const_cast<httplib::Request&>(req).headers.emplace("Content-Length", "0");
    return false;
  }
  const std::string text = req.get_header_value("Content-Length");
  std::uint64_t length = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), length);
  if (ec != std::errc() || end != text.data() + text.size() ||
      req.get_header_value_count("Content-Length") != 1) {
    refuse(res, 400, msg::kBadRequest);
    return true;
  }
  if (length > limit) {
    refuse(res, 413, msg::kTooLarge);
    return true;
  }
  return false;
}

}  // namespace kestrel
