/*
 * Limits tries per key at a steady rate with a burst, kept as one "paid off at" instant per key in
 * a map guarded by a mutex. SignInLimits prefixes each key with its rule's name, so the three
 * rules share one limiter without their keys colliding. A refused try becomes a 429 whose
 * retryAfter is the wait rounded up to whole seconds.
 */
#include "rate_limits.h"

#include <algorithm>

#include "messages.h"

namespace kestrel {

namespace {

// Rounds up so a client never retries too early. Example: a wait of 120000 ms gives 120 seconds,
// and 1 ms gives 1, which picks the singular message.
Failure too_many(std::int64_t wait_ms) {
  const std::int64_t seconds = std::max<std::int64_t>(1, (wait_ms + 999) / 1000);
  Failure f = fail(429, seconds == 1 ? std::string(msg::kTooManyRequestsOne)
                                     : msg::fill(msg::kTooManyRequests, std::to_string(seconds)));
  f.extra["retryAfter"] = seconds;
  return f;
}

}  // namespace

std::optional<std::int64_t> RateLimiter::take(const std::string& key, RateRule rule,
                                              std::int64_t now_ms) {
  std::lock_guard lock(mutex_);
  // Idle keys are pruned only when the map is full, which keeps each normal call cheap.
  if (paid_off_at_.size() >= max_keys_) forget_idle(now_ms);
  // Example with kPerAddress {10, 120000}: the slack is 9 × 120000 = 1080000. Ten tries at one
  // instant push the paid-off instant to now + 1200000, so the eleventh waits 120000 ms.
  const std::int64_t slack = (rule.burst - 1) * rule.interval_ms;
  auto it = paid_off_at_.find(key);
  const std::int64_t paid = it == paid_off_at_.end() ? now_ms : std::max(it->second, now_ms);
  if (paid - now_ms > slack) return paid - now_ms - slack;
  if (it == paid_off_at_.end()) {
    // Even after pruning, the map can be full of keys still paying off. A new key is then refused
    // for one interval, while known keys are still served.
    if (paid_off_at_.size() >= max_keys_) return rule.interval_ms;  // full of busy keys
    paid_off_at_.emplace(key, paid + rule.interval_ms);
  } else {
    it->second = paid + rule.interval_ms;
  }
  return std::nullopt;
}

void RateLimiter::forget_idle(std::int64_t now_ms) {
  // A key whose tries are paid off is the same as one never seen.
  for (auto it = paid_off_at_.begin(); it != paid_off_at_.end();)
    it = it->second <= now_ms ? paid_off_at_.erase(it) : std::next(it);
}

std::optional<Failure> SignInLimits::client(const std::string& remote_addr, std::int64_t now_ms) {
  if (auto wait = limiter_.take("client " + remote_addr, kPerClient, now_ms))
    return too_many(*wait);
  return std::nullopt;
}

std::optional<Failure> SignInLimits::address(const std::string& email_key, std::int64_t now_ms) {
  if (auto wait = limiter_.take("address " + email_key, kPerAddress, now_ms))
    return too_many(*wait);
  return std::nullopt;
}

std::optional<Failure> SignInLimits::code_checks(const std::string& email_key,
                                                 std::int64_t now_ms) {
  if (auto wait = limiter_.take("code " + email_key, kCodeChecksPerAddress, now_ms))
    return too_many(*wait);
  return std::nullopt;
}

}  // namespace kestrel
