/*
 * Lets a function return either its value or an Error through a plain return statement, since the
 * constructors convert implicitly. Result<T> keeps one of the two in its ValueOr base, while
 * Result<void> keeps an Error and a flag. Reading the side that is absent ends the process.
 */
#pragma once
// Value-or-error results. The caller looks before it uses: `if (!r) return r.error();`.

#include <cstdlib>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/base/Error.h"
#include "core/base/ValueOr.h"

namespace qv {

template <typename T>
class [[nodiscard]] Result : public detail::ValueOr<T, Error> {
  using Base = detail::ValueOr<T, Error>;

 public:
  Result(const T& value) : Base(std::in_place_index<0>, value) {}  // NOLINT(google-explicit-constructor)
  Result(T&& value) : Base(std::in_place_index<0>, std::move(value)) {}  // NOLINT
  Result(const Error& error) : Base(std::in_place_index<1>, error) {}    // NOLINT
  // Takes anything T can be built from, even by an explicit constructor. T, Error and Result
  // itself are excluded so that they reach their own constructors.
  template <typename U,
            typename = std::enable_if_t<
                std::is_constructible_v<T, U&&> && !std::is_same_v<std::decay_t<U>, T> &&
                !std::is_same_v<std::decay_t<U>, Error> && !std::is_same_v<std::decay_t<U>, Result>>>
  Result(U&& value) : Base(std::in_place_index<0>, T(std::forward<U>(value))) {}  // NOLINT

  template <typename U>
  T valueOr(U&& fallback) const& {
    // The test has just been made, so the value is read without a second check.
    return this->hasValue() ? this->unchecked() : static_cast<T>(std::forward<U>(fallback));
  }

  const Error& error() const { return this->other(); }
};

// For operations with nothing to return: success, or the error.
template <>
class [[nodiscard]] Result<void> {
 public:
  // A default-built one is a success, which is why `return {};` reports success.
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
