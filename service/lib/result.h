// A value or the reason there is none: the error carries the HTTP status and the German text
// the interface shows, plus optional extra fields for the error body.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <variant>

namespace kestrel {

struct Failure {
  int status = 500;
  std::string message;
  nlohmann::json extra = nlohmann::json::object();  // merged into the {"error": …} body
};

template <class T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}            // NOLINT(google-explicit-constructor)
  Result(Failure failure) : state_(std::move(failure)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<T>(state_); }
  const T& value() const { return std::get<T>(state_); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() { return value(); }
  const Failure& failure() const { return std::get<Failure>(state_); }

 private:
  std::variant<T, Failure> state_;
};

struct Done {};  // the value of an operation that only succeeds or fails

inline Failure fail(int status, std::string message) {
  return Failure{status, std::move(message), {}};
}

}  // namespace kestrel
