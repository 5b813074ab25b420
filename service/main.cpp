// kestrel-service: wires the options, the database, the outbox and the listener.
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "lib/account_store.h"
#include "lib/listener.h"
#include "lib/options.h"
#include "lib/outbox.h"
#include "lib/service.h"
#include "lib/tls_setup.h"

namespace {

bool make_dirs(const std::string& path) {
  std::string partial;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || (path[i] == '/' && i > 0)) {
      partial = path.substr(0, i);
      if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::mutex log_mutex;

void log_line(const std::string& line) {
  std::lock_guard lock(log_mutex);
  std::fprintf(stderr, "kestrel-service: %s\n", line.c_str());
  std::fflush(stderr);
}

const char* env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

int main(int argc, char** argv) {
  // Everything the service creates (database, journal, vault and outbox files) is private to its
  // user.
  ::umask(077);
  // Every client holds a descriptor while its connection is open: allow as many as permitted.
  if (rlimit files{}; ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }

  auto options = kestrel::parse_options(std::vector<std::string>(argv + 1, argv + argc),
                                        env("XDG_DATA_HOME"), env("HOME"));
  if (!options) {
    // Status 2: a mistake on the command line, shown with the usage; 1: a bad configuration file.
    const int status = options.failure().status;
    std::cerr << "kestrel-service: " << options.failure().message << "\n"
              << (status == 2 ? kestrel::usage() : "");
    return status;
  }
  if (options->help) {
    std::cout << kestrel::usage();
    return 0;
  }
  if (!make_dirs(options->data_dir)) {
    log_line("cannot create data directory " + options->data_dir + ": " + std::strerror(errno));
    return 1;
  }
  kestrel::Outbox outbox(options->outbox);
  if (!make_dirs(options->outbox)) {
    log_line("cannot create outbox " + options->outbox + ": " + std::strerror(errno));
    return 1;
  }
  const std::string db_path = options->data_dir + "/kestrel.db";
  auto store = kestrel::AccountStore::open(db_path, options->data_dir + "/vaults");
  if (!store) {
    log_line("cannot open database: " + store.failure().message);
    return 1;
  }
  ::chmod(db_path.c_str(), 0600);

  // SIGINT and SIGTERM stop the listener cleanly; a dedicated thread waits for them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  const bool tls = !options->tls_cert.empty();
  std::unique_ptr<httplib::Server> server;
  if (tls) {
    std::string tls_problem;
    server = std::make_unique<kestrel::Listener<httplib::SSLServer>>(
        kestrel::ConnectionLimits{}, [&](SSL_CTX& ctx) {
          auto done = kestrel::configure_tls(ctx, options->tls_cert, options->tls_key);
          if (!done) tls_problem = done.failure().message;
          return done.ok();
        });
    if (!server->is_valid()) {
      log_line(tls_problem.empty() ? "cannot set up TLS" : tls_problem);
      return 1;
    }
  } else {
    server = std::make_unique<kestrel::Listener<httplib::Server>>(kestrel::ConnectionLimits{});
  }
  server->set_payload_max_length(kestrel::kMaxBodyBytes);
  server->set_tcp_nodelay(true);
  // Address reuse only: the library's default also sets SO_REUSEPORT, which lets a second service
  // start on a port that is in use and share its connections with the first.
  server->set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });

  const kestrel::Clock clock =
      options->fixed_clock_ms ? kestrel::Clock(*options->fixed_clock_ms) : kestrel::Clock();
  auto service = kestrel::Service::open(**store, outbox, clock, log_line);
  if (!service) {
    log_line("cannot open database: " + service.failure().message);
    return 1;
  }
  (*service)->install(*server);

  int port = options->port;
  if (port == 0) {
    port = server->bind_to_any_port(options->host);
    if (port < 0) port = 0;
  } else if (!server->bind_to_port(options->host, port)) {
    port = 0;
  }
  if (port == 0) {
    log_line("cannot listen on " + options->host + ":" + std::to_string(options->port));
    return 1;
  }
  const std::string host =
      options->host.find(':') != std::string::npos ? "[" + options->host + "]" : options->host;
  log_line(std::string("listening on ") + (tls ? "https://" : "http://") + host + ":" +
           std::to_string(port) + ", data in " + options->data_dir + ", outbox " + options->outbox +
           (options->fixed_clock_ms ? ", fixed clock" : ""));

  std::atomic<bool> listening_ended = false;
  std::thread stopper([&] {
    int sig = 0;
    sigwait(&stop_signals, &sig);
    // A signal that arrives while the listener is still starting would be lost on a server
    // that is not running yet, and the service would then never stop: wait until it runs.
    while (!server->is_running() && !listening_ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    server->stop();
  });
  const bool ok = server->listen_after_bind();
  listening_ended = true;
  if (stopper.joinable()) {
    // The listener may also end on its own; wake the waiting thread then.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
  }
  log_line("stopped");
  return ok ? 0 : 1;
}
