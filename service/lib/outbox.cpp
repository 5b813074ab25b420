/*
 * Writes each outgoing message to its own new file in dir_, under a mutex so the counter and file
 * creation happen one message at a time. File names come from wall-clock milliseconds and a
 * running counter. O_EXCL makes an existing file never be overwritten; a taken name just moves on
 * to the next counter. code_mail builds the German subject and body that carry a confirmation
 * code.
 */
#include "outbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace kestrel {

Result<std::string> Outbox::deliver(const std::string& to, const std::string& subject,
                                    const std::string& body) {
  const std::string content = "To: " + to + "\nSubject: " + subject + "\n\n" + body;
  std::lock_guard lock(mutex_);
  // The wall clock, not the service clock: file names must keep growing across restarts even
  // when the service runs on a fixed clock.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  // Each taken name advances the counter. After 1000 taken names in a row the delivery fails with
  // 500.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char name[64];
    // Example: at 1234 ms with the counter at 7, the name is "/1234-000007.txt".
    std::snprintf(name, sizeof name, "/%lld-%06llu.txt", static_cast<long long>(ms),
                  static_cast<unsigned long long>(counter_++));
    const std::string path = dir_ + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return fail(500, "cannot write " + path + ": " + std::strerror(errno));
    }
    std::size_t written = 0;
    // write may store fewer bytes than asked, so the loop continues from the offset reached. An
    // interrupted call is retried.
    while (written < content.size()) {
      const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        const std::string error = std::strerror(errno);
        ::close(fd);
        ::unlink(path.c_str());
        return fail(500, "cannot write " + path + ": " + error);
      }
      written += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return path;
  }
  return fail(500, "no free file name in " + dir_);
}

// The registration flag picks the wording. Both texts put the code alone on its own line and state
// a ten-minute validity, which is not enforced here.
CodeMail code_mail(const std::string& code, bool registration) {
  CodeMail mail;
  if (registration) {
    mail.subject = "Ihr Bestätigungscode für Kestrel";
    mail.body =
        "Guten Tag\n\n"
        "Mit diesem Code bestätigen Sie Ihre E-Mail-Adresse und eröffnen Ihr Kestrel-Konto:\n\n" +
        code +
        "\n\nDer Code ist 10 Minuten gültig. Haben Sie kein Konto eröffnet, können Sie diese "
        "Nachricht ignorieren.\n\nFreundliche Grüsse\nIhr Kestrel-Team\n";
  } else {
    mail.subject = "Ihr Anmeldecode für Kestrel";
    mail.body =
        "Guten Tag\n\n"
        "Mit diesem Code schliessen Sie Ihre Anmeldung bei Kestrel ab:\n\n" +
        code +
        "\n\nDer Code ist 10 Minuten gültig. Haben Sie sich nicht selbst angemeldet, geben Sie "
        "den Code bitte nicht weiter: Ohne ihn kommt niemand in Ihr Konto.\n\n"
        "Freundliche Grüsse\nIhr Kestrel-Team\n";
  }
  return mail;
}

}  // namespace kestrel
