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
  static constexpr double kPow10[] = {1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8,
                                      1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1, 1e0,
                                      1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,  1e8,
                                      1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15};
  if (x == 0.0 || !std::isfinite(x)) return x;
  const double a = std::fabs(x);
  if (a < 1e-9 || a >= 1e15) return x;
  int mag = 0;  // floor(log10(a)) by table, without the cost of log10
  while (mag < 14 && kPow10[mag + 16] <= a) ++mag;
  while (mag > -9 && kPow10[mag + 15] > a) --mag;
  const int shift = 5 - mag;
  return shift >= 0 ? std::round(x * kPow10[shift + 15]) / kPow10[shift + 15]
                    : std::round(x / kPow10[-shift + 15]) * kPow10[-shift + 15];
}

inline double round_to(double x, int decimals) {
  double scale = std::pow(10.0, decimals);
  return std::round(x * scale) / scale;
}

}  // namespace kestrel::market
