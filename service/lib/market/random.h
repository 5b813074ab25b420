#pragma once
// Counter-based randomness: every figure of the synthetic market is a pure function of
// (symbol seed, day, slot), so any day can be generated on its own and answers never depend
// on the order in which requests arrive.
#include <cmath>
#include <cstdint>
#include <string_view>

namespace kestrel::market {

inline std::uint64_t mix64(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

inline std::uint64_t hash_text(std::string_view text) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char ch : text) h = (h ^ ch) * 0x100000001b3ULL;
  return mix64(h);
}

inline std::uint64_t key(std::uint64_t seed, std::int64_t a, std::int64_t b = 0) {
  return mix64(seed ^ mix64(static_cast<std::uint64_t>(a) * 0x2545f4914f6cdd1dULL +
                            static_cast<std::uint64_t>(b)));
}

/// Uniform in [0, 1).
inline double uniform(std::uint64_t k) { return static_cast<double>(k >> 11) * 0x1.0p-53; }

/// Standard normal from one key (Box-Muller on two derived uniforms).
inline double normal(std::uint64_t k) {
  double u1 = uniform(mix64(k ^ 0x1234567ULL));
  double u2 = uniform(mix64(k ^ 0x89abcdefULL));
  if (u1 < 1e-300) u1 = 1e-300;
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

/// A small sequential stream for loops that need many draws from one key.
class Stream {
 public:
  explicit Stream(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() { return mix64(state_ += 0x9e3779b97f4a7c15ULL); }
  double uniform() { return market::uniform(next()); }
  /// Approximately normal (sum of four uniforms, rescaled): cheap and bounded, enough for
  /// intraday wiggles.
  double wiggle() {
    std::uint64_t a = next(), b = next();
    double s = static_cast<double>(a & 0xffffffffULL) + static_cast<double>(a >> 32) +
               static_cast<double>(b & 0xffffffffULL) + static_cast<double>(b >> 32);
    return (s / 4294967296.0 - 2.0) * 1.7320508075688772;
  }
  double normal() { return market::normal(next()); }

 private:
  std::uint64_t state_;
};

/// Rounds to six significant digits: prices travel short and cross rates still agree to 1e-5.
inline double sig6(double x) {
  if (x == 0.0 || !std::isfinite(x)) return x;
  double mag = std::floor(std::log10(std::fabs(x)));
  double scale = std::pow(10.0, 5.0 - mag);
  return std::round(x * scale) / scale;
}

inline double round_to(double x, int decimals) {
  double scale = std::pow(10.0, decimals);
  return std::round(x * scale) / scale;
}

}  // namespace kestrel::market
