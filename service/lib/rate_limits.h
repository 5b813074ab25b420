// How often one client or one e-mail address may start sign-ins, ask for codes and check them:
// far above what a person does, far below what flooding a mailbox or guessing a code needs.
// Kept in memory; a restart forgets them.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "result.h"

namespace kestrel {

struct RateRule {
  int burst = 1;                 // tries allowed at once
  std::int64_t interval_ms = 0;  // then one more try per interval
};

// Tries per key, counted as a steady rate with a burst: a key may be `burst` tries ahead of
// the rate.
class RateLimiter {
 public:
  explicit RateLimiter(std::size_t max_keys = 100000) : max_keys_(max_keys) {}

  // Takes one try for `key`. Nullopt when it is allowed; else the milliseconds until it would be.
  std::optional<std::int64_t> take(const std::string& key, RateRule rule, std::int64_t now_ms);

 private:
  void forget_idle(std::int64_t now_ms);

  std::mutex mutex_;
  // Per key the instant at which its tries so far are paid off at the steady rate.
  std::unordered_map<std::string, std::int64_t> paid_off_at_;
  std::size_t max_keys_;
};

// The limits of the sign-in routes.
class SignInLimits {
 public:
  // Every sign-in request (register, login, resend, verify) from one client address.
  static constexpr RateRule kPerClient{300, 250};
  // Registrations and logins for one e-mail address: each sends a code or checks a login key.
  static constexpr RateRule kPerAddress{10, 120'000};
  // Code checks for one e-mail address over all its challenges: a six-digit code stays out of
  // reach of guessing.
  static constexpr RateRule kCodeChecksPerAddress{20, 300'000};

  // Nullopt when allowed, else the 429 with `retryAfter` in seconds.
  std::optional<Failure> client(const std::string& remote_addr, std::int64_t now_ms);
  std::optional<Failure> address(const std::string& email_key, std::int64_t now_ms);
  std::optional<Failure> code_checks(const std::string& email_key, std::int64_t now_ms);

 private:
  RateLimiter limiter_;
};

}  // namespace kestrel
