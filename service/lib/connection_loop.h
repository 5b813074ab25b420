// How the service holds its connections. The library serves a connection on one worker thread
// from the first byte to the close, so idle keep-alive clients and clients that send their
// headers slowly would hold every worker. Here one thread watches all connections that wait:
// idle ones for their next request, plain HTTP ones until their header block is there whole.
// Workers only serve requests that have arrived, and what a request may cost in time and
// header bytes is bounded.
#pragma once

#include <httplib.h>
#include <openssl/ssl.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace kestrel {

struct ConnectionLimits {
  // A kept-alive connection without a new request is closed after this.
  std::chrono::milliseconds idle{30'000};
  // From a request's first byte its header block (or a TLS handshake) must be complete
  // within this.
  std::chrono::milliseconds header{10'000};
  // The most header bytes of one request (request line and all header lines).
  std::size_t header_bytes = 16 * 1024;
  // A body must keep arriving at this average rate once a grace time as long as `header` is
  // over; a single read or write waits at most `io`.
  std::size_t body_bytes_per_second = 16 * 1024;
  std::chrono::milliseconds io{10'000};
  // Connections held at once; more are closed at once.
  std::size_t connections = 10'000;
  // Workers serving requests that have arrived.
  std::size_t workers = 128;
};

// The instant the request the calling worker serves began to arrive (its first byte).
std::chrono::steady_clock::time_point request_started();

// Closes the connection the calling worker serves once its answer is written (for a request
// whose body was left unread, so the connection cannot carry another).
void close_after_answer();

class ConnectionLoop {
 public:
  // Serves one request that has arrived on `strm`; what the library's request processing does.
  // `close` asks it to close the connection after the answer; it sets `closed` when it did.
  using ServeRequest = std::function<bool(httplib::Stream& strm, bool close, bool& closed)>;

  ConnectionLoop(ConnectionLimits limits, ServeRequest serve, SSL_CTX* tls);
  ~ConnectionLoop();
  ConnectionLoop(const ConnectionLoop&) = delete;
  ConnectionLoop& operator=(const ConnectionLoop&) = delete;

  // Takes over an accepted connection; returns at once.
  void adopt(int fd);
  // Closes every connection and ends the threads; requests being served finish first.
  void stop();

  struct Connection;

 private:
  void watch();
  void work();
  void wait_for_request(std::unique_ptr<Connection> c);
  void serve(std::unique_ptr<Connection> c);
  void readable(int fd);
  void expire();

  ConnectionLimits limits_;
  ServeRequest serve_request_;
  SSL_CTX* tls_;
  int epoll_ = -1;
  int wake_ = -1;  // an eventfd that tells the watching thread to look at `incoming_`

  std::mutex mutex_;
  std::condition_variable ready_cv_;
  bool stopping_ = false;
  std::vector<std::unique_ptr<Connection>> incoming_;  // to be watched
  std::deque<std::unique_ptr<Connection>> ready_;      // to be served
  std::size_t open_ = 0;                               // connections held

  // Owned by the watching thread.
  std::unordered_map<int, std::unique_ptr<Connection>> waiting_;

  std::thread watcher_;
  std::vector<std::thread> workers_;
};

// A task queue for the library's accept loop that hands each accepted connection straight to
// the loop (the library enqueues one task per connection).
class AdoptingQueue : public httplib::TaskQueue {
 public:
  explicit AdoptingQueue(ConnectionLoop& loop) : loop_(loop) {}
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override { loop_.stop(); }

 private:
  ConnectionLoop& loop_;
};

}  // namespace kestrel
