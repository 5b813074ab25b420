// Requests an attacker or a crowd would send, without signing in or with one account: each is
// answered with its status and German text, the process stays up and its memory stays small,
// and other clients are still served.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "harness.h"

namespace kestrel::test {
namespace {

// A connection that sends exactly the bytes given, as a hostile client would.
class RawConnection {
 public:
  explicit RawConnection(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~RawConnection() { ::close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return connected_; }

  // False once the service no longer takes bytes (it answered and closed).
  bool send(const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return false;
      at += static_cast<std::size_t>(n);
    }
    return true;
  }

  // Reads one answer (status and body by its Content-Length); status 0 when the connection
  // closed or nothing came within `wait`.
  Reply answer(std::chrono::milliseconds wait = std::chrono::seconds(20)) {
    Reply reply;
    std::string in;
    const auto until = std::chrono::steady_clock::now() + wait;
    std::size_t header_end = std::string::npos, length = 0;
    for (;;) {
      if (header_end == std::string::npos &&
          (header_end = in.find("\r\n\r\n")) != std::string::npos) {
        const auto at = in.find("Content-Length: ");
        length = at < header_end ? std::stoul(in.substr(at + 16)) : 0;
      }
      if (header_end != std::string::npos && in.size() >= header_end + 4 + length) break;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      pollfd p{fd_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return reply;
      char buf[65536];
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return reply;
      in.append(buf, static_cast<std::size_t>(n));
    }
    reply.status = std::stoi(in.substr(9, 3));
    reply.raw = in.substr(header_end + 4, length);
    reply.body = json::parse(reply.raw, nullptr, false);
    if (reply.body.is_discarded()) reply.body = nullptr;
    return reply;
  }

  // Whether the service has closed the connection (waiting up to `wait` for it).
  bool closed_by_service(std::chrono::milliseconds wait) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
    char c;
    return ::recv(fd_, &c, 1, MSG_PEEK) <= 0;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

std::size_t resident_kb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6));
  return 0;
}

bool alive(pid_t pid) { return ::kill(pid, 0) == 0; }

std::string request(const std::string& head, const std::string& body = "") {
  return head + "\r\nHost: 127.0.0.1\r\n\r\n" + body;
}

constexpr const char* kBadRequest = "Die Anfrage ist ungültig.";
constexpr const char* kTooLarge = "Die Daten sind zu gross.";

TEST(HostileTest, RefusedRequestsKeepTheServiceUpAndSmall) {
  TempDir dir;
  Server server(dir.path() + "/data", ServerOptions{"2026-03-02T09:00:00Z", "", "", {}});
  const Account a = sign_up(server, "mallory@example.ch");
  const std::string bearer = "\r\nAuthorization: Bearer " + a.token;
  const auto nested = [](std::size_t levels) {
    return "{\"a\":" + std::string(levels, '[') + std::string(levels, ']') + "}";
  };
  const std::string deep_small = nested(30000), deep_vault = nested(70000);
  std::string many_headers = "GET /me HTTP/1.1";
  for (int i = 0; i < 2000; ++i) many_headers += "\r\nX-Filler-" + std::to_string(i) + ": x";

  struct Case {
    std::string what;
    std::string bytes;
    int status;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"deeply nested JSON on a small route",
       request(
           "POST /auth/register HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: " +
               std::to_string(deep_small.size()),
           deep_small),
       400, kBadRequest},
      {"deeply nested JSON in a vault upload",
       request("PUT /vault HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: " +
                   std::to_string(deep_vault.size()) + bearer,
               deep_vault),
       400, kBadRequest},
      {"compressed body",
       request("POST /auth/login HTTP/1.1\r\nContent-Encoding: gzip\r\nContent-Length: 4",
               "\x1f\x8b\x08\x00"),
       415, "Komprimierte Anfragen nimmt der Dienst nicht an."},
      {"body past the small routes' limit",
       request("POST /auth/login HTTP/1.1\r\nContent-Length: 70000", std::string(70000, ' ')), 413,
       kTooLarge},
      {"chunked body on a small route",
       request("POST /chat/verify-password HTTP/1.1\r\nTransfer-Encoding: chunked" + bearer,
               "5\r\nhello\r\n0\r\n\r\n"),
       411, "Die Anfrage muss ihre Länge angeben."},
      {"unknown transfer coding",
       request("POST /auth/login HTTP/1.1\r\nTransfer-Encoding: gzip, chunked", "0\r\n\r\n"), 400,
       kBadRequest},
      {"two lengths",
       request("POST /auth/login HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 20", "{}"), 400,
       kBadRequest},
      {"header block past the limit", many_headers + "\r\n\r\n", 431, "Die Anfrage ist zu gross."},
      {"one header line past the limit",
       "GET /me HTTP/1.1\r\nX-Long: " + std::string(20000, 'x') + "\r\n\r\n", 431,
       "Die Anfrage ist zu gross."},
  };
  for (const auto& c : cases) {
    RawConnection conn(server.port());
    ASSERT_TRUE(conn.connected());
    conn.send(c.bytes);
    const Reply r = conn.answer();
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.raw;
    EXPECT_EQ(r.body.value("error", ""), c.error) << c.what;
    ASSERT_TRUE(alive(server.pid())) << c.what;
  }

  // A body without a length is no body: the request is answered, not read until the client
  // gives up.
  {
    RawConnection conn(server.port());
    conn.send(request("POST /auth/logout HTTP/1.1" + bearer));
    EXPECT_EQ(conn.answer(std::chrono::seconds(5)).status, 200);
  }

  // The service still serves, in little memory: no request above was held whole.
  EXPECT_EQ(server.call("GET", "/", std::nullopt).status, 200);
  EXPECT_LT(resident_kb(server.pid()), 100u * 1024);
}

TEST(HostileTest, RangesAreIgnored) {
  TempDir dir;
  Server server(dir.path() + "/data", ServerOptions{"2026-03-02T09:00:00Z", "", "", {}});
  const Account a = sign_up(server, "rita@example.ch");
  const json vault = vault_body(0, 5000);
  ASSERT_EQ(server.call("PUT", "/vault", vault, a.token).status, 200);
  for (const std::string range : {"bytes=0-10", "bytes=5-", "bytes=0-1,5-9", "bytes=-3"}) {
    const Reply r = server.call("GET", "/vault", std::nullopt, a.token, {{"Range", range}});
    EXPECT_EQ(r.status, 200) << range;
    EXPECT_EQ(r.body.value("ciphertext", ""), vault["ciphertext"]) << range;
    const Reply me = server.call("GET", "/me", std::nullopt, a.token, {{"Range", range}});
    EXPECT_EQ(me.body.value("email", ""), a.email) << range;
  }
  // A Range the library cannot read is refused before any route, never served in part.
  const Reply odd = server.call("GET", "/vault", std::nullopt, a.token, {{"Range", "lines=1"}});
  EXPECT_EQ(odd.status, 416);
  EXPECT_EQ(odd.body.value("error", ""), kBadRequest);
}

TEST(HostileTest, LoggedPathsCannotForgeLines) {
  TempDir dir;
  Server server(dir.path() + "/data");
  RawConnection conn(server.port());
  conn.send(request("GET /x%0D%0Akestrel-service:%20forged%1B%5B31m HTTP/1.1"));
  EXPECT_EQ(conn.answer().status, 404);
  RawConnection refused(server.port());  // refused before any route
  refused.send(request("POST /y%0Aforged HTTP/1.1\r\nContent-Length: 999999999"));
  EXPECT_EQ(refused.answer().status, 413);
  server.stop();
  const std::string log = server.log();
  EXPECT_EQ(log.find("\nkestrel-service: forged"), std::string::npos) << log;
  EXPECT_EQ(log.find('\x1b'), std::string::npos);
  EXPECT_NE(log.find("GET /x%0D%0Akestrel-service:%20forged%1B[31m 404"), std::string::npos) << log;
  EXPECT_NE(log.find("POST /y%0Aforged 413"), std::string::npos) << log;
}

TEST(HostileTest, SlowAndIdleClientsDoNotLockOthersOut) {
  TempDir dir;
  Server server(dir.path() + "/data");
  // Clients that send half a header block, and clients that connect and say nothing.
  std::vector<std::unique_ptr<RawConnection>> crowd;
  for (int i = 0; i < 300; ++i) {
    crowd.push_back(std::make_unique<RawConnection>(server.port()));
    ASSERT_TRUE(crowd.back()->connected());
    crowd.back()->send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  }
  for (int i = 0; i < 300; ++i) {
    crowd.push_back(std::make_unique<RawConnection>(server.port()));
    ASSERT_TRUE(crowd.back()->connected());
  }
  for (int round = 0; round < 20; ++round) {
    for (int i = 0; i < 300; i += 7) crowd[i]->send("X-Slow: " + std::to_string(round) + "\r\n");
    const Reply r = server.call("GET", "/", std::nullopt);
    ASSERT_EQ(r.status, 200) << round;
  }
  // A header block that does not arrive within its time is given up: the connection closes.
  RawConnection slow(server.port());
  slow.send("GET / HTTP/1.1\r\n");
  EXPECT_TRUE(slow.closed_by_service(std::chrono::seconds(15)));
}

}  // namespace
}  // namespace kestrel::test
