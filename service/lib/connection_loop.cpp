#include "connection_loop.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "messages.h"

namespace kestrel {

using Clock = std::chrono::steady_clock;

namespace {

thread_local Clock::time_point current_request_started;
thread_local bool close_requested = false;

// How long a worker keeps a connection after an answer in case its next request follows at
// once (a client sending request after request), before it goes back to waiting.
constexpr std::chrono::milliseconds kLinger{2};
// How long an answered connection whose request was not read whole is drained before it is
// closed anyway.
constexpr std::chrono::milliseconds kDrain{30'000};

int millis_until(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<std::int64_t>(left, 0, 60'000));
}

bool wait_for(int fd, short events, int timeout_ms) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int n = ::poll(&p, 1, timeout_ms);
    if (n < 0 && errno == EINTR) continue;
    return n > 0;
  }
}

void address_of(const sockaddr_storage& addr, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = "";
  if (addr.ss_family == AF_INET) {
    const auto& a = reinterpret_cast<const sockaddr_in&>(addr);
    ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    port = ntohs(a.sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(addr);
    ::inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
    port = ntohs(a.sin6_port);
  }
  ip = text;
}

}  // namespace

std::chrono::steady_clock::time_point request_started() { return current_request_started; }

void close_after_answer() { close_requested = true; }

struct ConnectionLoop::Connection {
  explicit Connection(int socket) : fd(socket) {}
  ~Connection() {
    if (ssl) {
      SSL_shutdown(ssl);  // one close_notify, not waited for
      SSL_free(ssl);
    }
    ::close(fd);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  int fd;
  SSL* ssl = nullptr;
  Clock::time_point deadline;    // while waiting: when the connection is given up
  Clock::time_point first_byte;  // of the request waited for
  bool has_first_byte = false;
  // Answered and half closed: what the client still sends is read and dropped until it
  // closes, so it reads the answer instead of meeting a reset while it sends its body.
  bool draining = false;
  // Bytes read from the connection and not yet taken by the request reader.
  std::array<char, 4096> buffer{};
  std::size_t buffered_from = 0, buffered_to = 0;
  bool has_buffered() const { return buffered_from < buffered_to; }
};

namespace {

// One request's reading and writing on a connection, bounded in time and header bytes.
class ConnectionStream : public httplib::Stream {
 public:
  ConnectionStream(ConnectionLoop::Connection& c, const ConnectionLimits& limits,
                   Clock::time_point started)
      : c_(c), limits_(limits), started_(started) {}

  bool is_readable() const override {
    return c_.has_buffered() || (c_.ssl && SSL_pending(c_.ssl) > 0) ||
           wait_for(c_.fd, POLLIN, millis_until(deadline()));
  }
  bool is_writable() const override { return wait_for(c_.fd, POLLOUT, millis_until(deadline())); }

  ssize_t read(char* ptr, std::size_t size) override {
    if (!c_.has_buffered()) {
      const ssize_t n = receive(c_.buffer.data(), c_.buffer.size());
      if (n <= 0) return n;
      c_.buffered_from = 0;
      c_.buffered_to = static_cast<std::size_t>(n);
    }
    const std::size_t n = std::min(size, c_.buffered_to - c_.buffered_from);
    const char* from = c_.buffer.data() + c_.buffered_from;
    if (!count_header(from, n)) return -1;
    std::memcpy(ptr, from, n);
    c_.buffered_from += n;
    moved_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, std::size_t size) override {
    for (;;) {
      ssize_t n;
      int want = POLLOUT;
      if (c_.ssl) {
        n = SSL_write(c_.ssl, ptr, static_cast<int>(std::min<std::size_t>(size, INT32_MAX)));
        if (n <= 0) {
          const int e = SSL_get_error(c_.ssl, static_cast<int>(n));
          if (e != SSL_ERROR_WANT_WRITE && e != SSL_ERROR_WANT_READ) return -1;
          want = e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
        }
      } else {
        n = ::send(c_.fd, ptr, size, MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR) return -1;
      }
      if (n > 0) {
        moved_ += static_cast<std::size_t>(n);
        return n;
      }
      if (!wait_for(c_.fd, static_cast<short>(want), millis_until(deadline()))) return -1;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(c_.fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
      address_of(addr, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(c_.fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
      address_of(addr, ip, port);
  }
  socket_t socket() const override { return c_.fd; }

 private:
  // The exchange must keep going: after a grace time, at least the minimum rate on average;
  // a single wait never longer than the io limit.
  Clock::time_point deadline() const {
    const auto earned = std::chrono::milliseconds(
        static_cast<std::int64_t>(moved_ * 1000 / limits_.body_bytes_per_second));
    return std::min(started_ + limits_.header + earned, Clock::now() + limits_.io);
  }

  ssize_t receive(char* ptr, std::size_t size) {
    for (;;) {
      ssize_t n;
      int want = POLLIN;
      if (c_.ssl) {
        n = SSL_read(c_.ssl, ptr, static_cast<int>(size));
        if (n <= 0) {
          const int e = SSL_get_error(c_.ssl, static_cast<int>(n));
          if (e == SSL_ERROR_ZERO_RETURN) return 0;
          if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) return -1;
          want = e == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN;
        }
      } else {
        n = ::recv(c_.fd, ptr, size, 0);
        if (n < 0 && errno != EAGAIN && errno != EINTR) return -1;
      }
      if (n >= 0) return n;
      if (!wait_for(c_.fd, static_cast<short>(want), millis_until(deadline()))) return -1;
    }
  }

  // Follows the header block to its blank line; false once it is longer than allowed.
  bool count_header(const char* p, std::size_t n) {
    for (std::size_t i = 0; i < n && !header_done_; ++i) {
      tail_ = (tail_ << 8) | static_cast<unsigned char>(p[i]);
      if ((tail_ & 0xffffffff) == 0x0d0a0d0a) {
        header_done_ = true;
      } else if (++header_seen_ > limits_.header_bytes) {
        return false;
      }
    }
    return true;
  }

  ConnectionLoop::Connection& c_;
  const ConnectionLimits& limits_;
  Clock::time_point started_;
  std::size_t moved_ = 0;  // bytes read and written
  std::size_t header_seen_ = 0;
  std::uint64_t tail_ = 0;
  bool header_done_ = false;
};

// The answer to a header block past the limit; the connection closes after it.
const std::string& header_too_large() {
  static const std::string answer = [] {
    const std::string body = std::string("{\"error\":\"") + msg::kHeaderTooLarge + "\"}";
    return "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Type: application/json; "
           "charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  }();
  return answer;
}

// Whether the header block of the plain HTTP request waiting on `fd` has arrived whole; nullopt
// when the connection is closed or failed, or the block is past the limit (answered then).
std::optional<bool> header_arrived(int fd, std::size_t limit) {
  thread_local std::vector<char> peek;
  peek.resize(limit);
  const ssize_t n = ::recv(fd, peek.data(), peek.size(), MSG_PEEK);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
  if (n <= 0) return std::nullopt;
  const std::string_view seen(peek.data(), static_cast<std::size_t>(n));
  if (seen.find("\r\n\r\n") != std::string_view::npos) return true;
  if (seen.size() < limit) return false;
  const std::string& answer = header_too_large();
  [[maybe_unused]] auto _ = ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
  return std::nullopt;
}

}  // namespace

ConnectionLoop::ConnectionLoop(ConnectionLimits limits, ServeRequest serve, SSL_CTX* tls)
    : limits_(limits), serve_request_(std::move(serve)), tls_(tls) {
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = wake_;
  ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &ev);
  watcher_ = std::thread([this] { watch(); });
  for (std::size_t i = 0; i < limits_.workers; ++i) workers_.emplace_back([this] { work(); });
}

ConnectionLoop::~ConnectionLoop() {
  stop();
  ::close(epoll_);
  ::close(wake_);
}

void ConnectionLoop::adopt(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  auto c = std::make_unique<Connection>(fd);
  c->deadline = Clock::now() + limits_.idle;
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || open_ >= limits_.connections) return;  // closed by the destructor
    ++open_;
    incoming_.push_back(std::move(c));
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] auto _ = ::write(wake_, &one, sizeof one);
}

void ConnectionLoop::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  ready_cv_.notify_all();
  const std::uint64_t one = 1;
  [[maybe_unused]] auto _ = ::write(wake_, &one, sizeof one);
  if (watcher_.joinable()) watcher_.join();
  for (auto& w : workers_)
    if (w.joinable()) w.join();
  std::lock_guard lock(mutex_);
  ready_.clear();
  incoming_.clear();
}

void ConnectionLoop::watch() {
  std::array<epoll_event, 256> events;
  auto next_expiry = Clock::now();
  for (;;) {
    const int n = ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), 100);
    std::vector<std::unique_ptr<Connection>> fresh;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
      fresh.swap(incoming_);
    }
    for (auto& c : fresh) {
      const int fd = c->fd;
      epoll_event ev{};
      ev.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
      ev.data.fd = fd;
      waiting_[fd] = std::move(c);
      // Bytes already there are reported at once (the next request of a busy client).
      ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
    }
    for (int i = 0; i < n; ++i) {
      if (events[i].data.fd == wake_) {
        std::uint64_t count;
        [[maybe_unused]] auto _ = ::read(wake_, &count, sizeof count);
      } else {
        readable(events[i].data.fd);
      }
    }
    if (Clock::now() >= next_expiry) {
      expire();
      next_expiry = Clock::now() + std::chrono::milliseconds(100);
    }
  }
  std::lock_guard lock(mutex_);
  open_ -= waiting_.size();
  waiting_.clear();
}

void ConnectionLoop::readable(int fd) {
  const auto it = waiting_.find(fd);
  if (it == waiting_.end()) return;
  Connection& c = *it->second;
  const auto now = Clock::now();
  auto drop = [&] {
    waiting_.erase(it);  // closes it (and takes it out of the epoll set)
    std::lock_guard lock(mutex_);
    --open_;
  };
  if (c.draining) {
    // A bounded share per event: more arrives while the client keeps sending, and each
    // arrival is a new event.
    thread_local std::vector<char> scratch(256 * 1024);
    for (int i = 0; i < 4; ++i) {
      const ssize_t n = ::recv(fd, scratch.data(), scratch.size(), 0);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
      if (n <= 0) return drop();
    }
    return;
  }
  bool arrived = true;
  if (!tls_) {
    // Plain HTTP: the request is left in the socket until its header block is there whole.
    const auto whole = header_arrived(fd, limits_.header_bytes);
    if (!whole) return drop();
    arrived = *whole;
  }
  if (!c.has_first_byte) {
    c.has_first_byte = true;
    c.first_byte = now;
    c.deadline = now + limits_.header;
  }
  if (!arrived) return;
  ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
  {
    std::lock_guard lock(mutex_);
    ready_.push_back(std::move(it->second));
  }
  waiting_.erase(it);
  ready_cv_.notify_one();
}

void ConnectionLoop::expire() {
  const auto now = Clock::now();
  std::size_t dropped = 0;
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    if (it->second->deadline <= now) {
      it = waiting_.erase(it);
      ++dropped;
    } else {
      ++it;
    }
  }
  if (dropped == 0) return;
  std::lock_guard lock(mutex_);
  open_ -= dropped;
}

void ConnectionLoop::work() {
  for (;;) {
    std::unique_ptr<Connection> c;
    {
      std::unique_lock lock(mutex_);
      ready_cv_.wait(lock, [this] { return stopping_ || !ready_.empty(); });
      if (stopping_) return;
      c = std::move(ready_.front());
      ready_.pop_front();
    }
    serve(std::move(c));
  }
}

void ConnectionLoop::serve(std::unique_ptr<Connection> c) {
  auto drop = [&] {
    c.reset();
    std::lock_guard lock(mutex_);
    --open_;
  };
  Clock::time_point started = c->has_first_byte ? c->first_byte : Clock::now();
  if (tls_ && !c->ssl) {
    // The handshake is bounded like a header block.
    c->ssl = SSL_new(tls_);
    if (!c->ssl || SSL_set_fd(c->ssl, c->fd) != 1) return drop();
    const auto until = started + limits_.header;
    for (;;) {
      const int r = SSL_accept(c->ssl);
      if (r == 1) break;
      const int e = SSL_get_error(c->ssl, r);
      if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) return drop();
      if (!wait_for(c->fd, e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, millis_until(until)))
        return drop();
    }
    // The request follows the handshake; waiting for it counts as idle time again.
    if (SSL_pending(c->ssl) == 0 && !wait_for(c->fd, POLLIN, millis_until(until))) return drop();
    started = Clock::now();
  }
  c->has_first_byte = false;
  for (;;) {
    current_request_started = started;
    close_requested = false;
    ConnectionStream stream(*c, limits_, started);
    bool closed = false;
    const bool served = serve_request_(stream, false, closed);
    if (served && close_requested) {
      if (c->ssl) SSL_shutdown(c->ssl);
      ::shutdown(c->fd, SHUT_WR);
      c->draining = true;
      c->has_first_byte = false;
      c->deadline = Clock::now() + kDrain;
      break;
    }
    if (!served || closed) return drop();
    bool others_waiting;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) {
        --open_;
        return;
      }
      others_waiting = !ready_.empty();
    }
    // The next request is served here when it is already there or follows at once, and (for
    // plain HTTP, which can be looked at before it is read) its header block is whole; while
    // other connections wait for a worker, it queues behind them instead.
    const bool next_is_here =
        c->has_buffered() || (c->ssl && SSL_pending(c->ssl) > 0) ||
        wait_for(c->fd, POLLIN, others_waiting ? 0 : static_cast<int>(kLinger.count()));
    if (!next_is_here) break;
    started = Clock::now();
    if (!tls_ && !c->has_buffered()) {
      const auto whole = header_arrived(c->fd, limits_.header_bytes);
      if (!whole) return drop();
      if (!*whole) {
        c->has_first_byte = true;
        c->first_byte = started;
        c->deadline = started + limits_.header;
        break;
      }
    }
    if (others_waiting) {
      c->has_first_byte = true;
      c->first_byte = started;
      {
        std::lock_guard lock(mutex_);
        ready_.push_back(std::move(c));
      }
      ready_cv_.notify_one();
      return;
    }
  }
  if (!c->has_first_byte && !c->draining) c->deadline = Clock::now() + limits_.idle;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) {
      --open_;
      return;
    }
    incoming_.push_back(std::move(c));
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] auto _ = ::write(wake_, &one, sizeof one);
}

}  // namespace kestrel
