// Latency of the heaviest market endpoints over loopback, with the real clock.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "market_routes.h"
#include "universe.h"

// Accepts every request and uses the wall clock, so the timings include the real generation work.
int main() {
  using clock = std::chrono::steady_clock;
  httplib::Server server;
  kestrel::market::register_routes(
      server, [](const httplib::Request&) { return true; },
      [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
      });
  server.set_tcp_nodelay(true);
  // Binds to a free port chosen by the system on loopback, then serves on a background thread; the
  // loop below waits until the server is running.
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  std::string fifty;
  int n = 0;
  // Collects the first 50 shares of the universe: n++ == 50 breaks on the 51st share before it is
  // added. %2C is the URL-encoded comma that split_list later splits on.
  for (const auto& i : kestrel::market::universe()) {
    if (i.kind != kestrel::market::Kind::Share) continue;
    if (n++ == 50) break;
    fifty += (fifty.empty() ? "" : "%2C") + i.symbol;
  }
  struct Case {
    const char* label;
    std::string path;
    double goal_ms;
  };
  const Case cases[] = {
      {"history max (NESN.SW)", "/market/history?symbol=NESN.SW&range=max", 20},
      {"bars 1m over 5d (AAPL.US)", "/market/history?symbol=AAPL.US&interval=1m&range=5d", 20},
      {"quotes for 50 shares", "/market/quotes?symbols=" + fifty, 5},
  };
  httplib::Client client("127.0.0.1", port);
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  std::printf("%-28s %10s %10s %10s %10s %8s\n", "endpoint", "first ms", "median ms", "p90 ms",
              "bytes", "goal");
  for (const Case& c : cases) {
    std::vector<double> times;
    std::size_t bytes = 0;
    double first = 0;
    // 41 requests per case: the first is reported on its own as the cold call, and the other 40
    // give the median and p90.
    for (int k = 0; k < 41; ++k) {
      auto t0 = clock::now();
      auto res = client.Get(c.path.c_str());
      double ms = std::chrono::duration<double, std::milli>(clock::now() - t0).count();
      // Any failed or non-200 response stops the run with exit code 1.
      if (!res || res->status != 200) {
        std::printf("%s failed\n", c.label);
        return 1;
      }
      bytes = res->body.size();
      if (k == 0)
        first = ms;
      else
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    // With 40 sorted samples the median is index 20 and p90 is index 36; the goal is only printed,
    // never checked.
    std::printf("%-28s %10.2f %10.2f %10.2f %10zu %6.0fms\n", c.label, first,
                times[times.size() / 2], times[times.size() * 9 / 10], bytes, c.goal_ms);
  }
  server.stop();
  thread.join();
  return 0;
}
