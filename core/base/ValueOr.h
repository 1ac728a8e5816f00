#pragma once
// The value side that Result and Checked share: a value, or what stands in its place, which the
// caller looks at before it uses the value.

#include <cstdlib>
#include <utility>
#include <variant>

namespace qv::detail {

template <typename T, typename Other>
class ValueOr {
 public:
  using value_type = T;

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

 protected:
  template <typename... Args>
  explicit ValueOr(std::in_place_index_t<0> at, Args&&... args) : state_(at, std::forward<Args>(args)...) {}
  template <typename... Args>
  explicit ValueOr(std::in_place_index_t<1> at, Args&&... args) : state_(at, std::forward<Args>(args)...) {}

  const Other& other() const {
    if (hasValue()) std::abort();  // reading the failure of a success is a programming fault
    return std::get<1>(state_);
  }
  const T& unchecked() const { return std::get<0>(state_); }

 private:
  void check() const {
    if (!hasValue()) std::abort();  // using the value of a failure is a programming fault
  }
  std::variant<T, Other> state_;
};

}  // namespace qv::detail
