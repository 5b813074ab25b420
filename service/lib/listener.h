// The service's HTTP or HTTPS server: the library's request handling, with its connections held
// by a ConnectionLoop instead of one worker thread each, and a listen backlog that takes bursts
// of new clients.
#pragma once

#include <httplib.h>
#include <sys/socket.h>

#include <cstdlib>
#include <memory>
#include <type_traits>
#include <utility>

#include "connection_loop.h"

namespace kestrel {

template <class Base>
class Listener : public Base {
 public:
  template <class... Args>
  explicit Listener(ConnectionLimits limits, Args&&... args)
      : Base(std::forward<Args>(args)...), limits_(limits) {
    // The library calls this once it listens, on its accepting thread.
    this->new_task_queue = [this]() -> httplib::TaskQueue* {
      SSL_CTX* tls = nullptr;
      if constexpr (std::is_base_of_v<httplib::SSLServer, Base>) {
        tls = this->ssl_context();
        if (!tls) std::abort();  // never plain text where TLS was asked for
      }
      // The library's backlog of 5 refuses new clients while a crowd connects.
      ::listen(this->svr_sock_, SOMAXCONN);
      loop_ = std::make_unique<ConnectionLoop>(
          limits_,
          [this](httplib::Stream& strm, bool close, bool& closed) {
            return this->process_request(strm, close, closed, nullptr);
          },
          tls);
      return new AdoptingQueue(*loop_);
    };
  }

  ~Listener() override { loop_.reset(); }

 private:
  bool process_and_close_socket(socket_t sock) override {
    loop_->adopt(sock);
    return true;
  }

  ConnectionLimits limits_;
  std::unique_ptr<ConnectionLoop> loop_;
};

}  // namespace kestrel
