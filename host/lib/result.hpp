// A small value-or-error type: host operations return their failure as the
// plain text that the page receives, never as an exception.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace kestrel {

// Its text travels unchanged to the page as the failure message.
struct Error {
  std::string text;
};

template <class T>
class [[nodiscard]] Result {
 public:
  // Implicit constructors let a function return either a plain value or an Error, such as the one
  // fail() builds.
  Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : data_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }
  // Calling value() on a failed result, or error() on a successful one, throws
  // std::bad_variant_access.
  T& value() & { return std::get<0>(data_); }
  const T& value() const& { return std::get<0>(data_); }
  T&& value() && { return std::get<0>(std::move(data_)); }
  const std::string& error() const { return std::get<1>(data_).text; }

 private:
  std::variant<T, Error> data_;
};

struct Unit {};

template <>
class [[nodiscard]] Result<void> {
 public:
  // Default construction, which `return {};` uses, means success with an empty error text.
  Result() = default;
  Result(Error error) : error_(std::move(error.text)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_; }

 private:
  std::string error_;
  bool failed_ = false;
};

inline Error fail(std::string text) { return Error{std::move(text)}; }

}  // namespace kestrel
