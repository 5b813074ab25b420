// Outgoing e-mail. There is no mail server: every message becomes one file in the outbox
// directory, readable by the service's user only, and the console says where it went.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "result.h"

namespace kestrel {

class Outbox {
 public:
  explicit Outbox(std::string dir) : dir_(std::move(dir)) {}

  // Writes "To:", "Subject:", a blank line and the body to <ms-since-1970>-<counter>.txt
  // (mode 0600) and returns the file's path. The counter is zero-padded so names sort in the
  // order the messages were written.
  Result<std::string> deliver(const std::string& to, const std::string& subject,
                              const std::string& body);

  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  std::mutex mutex_;
  std::uint64_t counter_ = 0;
};

// The message that carries a confirmation code; the code stands alone on its own line.
struct CodeMail {
  std::string subject;
  std::string body;
};
CodeMail code_mail(const std::string& code, bool registration);

}  // namespace kestrel
