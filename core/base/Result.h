#pragma once
// Value-or-error results. The caller looks before it uses: `if (!r) return r.error();`.

#include <cstdlib>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/base/Error.h"

namespace qv {

template <typename T>
class [[nodiscard]] Result {
 public:
  using value_type = T;

  Result(const T& value) : state_(std::in_place_index<0>, value) {}  // NOLINT(google-explicit-constructor)
  Result(T&& value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT
  Result(const Error& error) : state_(std::in_place_index<1>, error) {}    // NOLINT
  template <typename U,
            typename = std::enable_if_t<
                std::is_constructible_v<T, U&&> && !std::is_same_v<std::decay_t<U>, T> &&
                !std::is_same_v<std::decay_t<U>, Error> && !std::is_same_v<std::decay_t<U>, Result>>>
  Result(U&& value) : state_(std::in_place_index<0>, T(std::forward<U>(value))) {}  // NOLINT

  bool hasValue() const { return state_.index() == 0; }
  explicit operator bool() const { return hasValue(); }

  T& value() & { return check(), std::get<0>(state_); }
  const T& value() const& { return check(), std::get<0>(state_); }
  T&& value() && { return check(), std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  template <typename U>
  T valueOr(U&& fallback) const& {
    return hasValue() ? std::get<0>(state_) : static_cast<T>(std::forward<U>(fallback));
  }

  const Error& error() const {
    if (hasValue()) std::abort();  // reading the error of a success is a programming fault
    return std::get<1>(state_);
  }

 private:
  void check() const {
    if (!hasValue()) std::abort();  // using the value of a failure is a programming fault
  }
  std::variant<T, Error> state_;
};

// For operations with nothing to return: success, or the error.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(const Error& error) : error_(error), failed_(true) {}  // NOLINT(google-explicit-constructor)

  bool hasValue() const { return !failed_; }
  explicit operator bool() const { return !failed_; }
  const Error& error() const {
    if (!failed_) std::abort();
    return error_;
  }

 private:
  Error error_{};
  bool failed_ = false;
};

using Status = Result<void>;

inline Status ok() {
  return Status();
}

}  // namespace qv
