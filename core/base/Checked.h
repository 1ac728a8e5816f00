#pragma once
// A value, or the sentence that says why there is none: what a check returns when people read its
// refusal (a tool call's arguments, a member of a file) and an Error's fixed step would not say enough.
// The caller looks before it uses: `if (!limit) return refuse(limit.problem());`.

#include <cstdlib>
#include <string>
#include <type_traits>
#include <utility>

#include "core/base/ValueOr.h"

namespace qv {

// The refusal a Checked carries: one sentence for people, kept word for word.
struct Refusal {
  std::u16string text;
};

template <typename T>
class [[nodiscard]] Checked : public detail::ValueOr<T, std::u16string> {
  using Base = detail::ValueOr<T, std::u16string>;

 public:
  Checked(const T& value) : Base(std::in_place_index<0>, value) {}                     // NOLINT
  Checked(T&& value) : Base(std::in_place_index<0>, std::move(value)) {}               // NOLINT
  Checked(Refusal refusal) : Base(std::in_place_index<1>, std::move(refusal.text)) {}  // NOLINT
  template <typename U,
            typename = std::enable_if_t<
                std::is_constructible_v<T, U&&> && !std::is_same_v<std::decay_t<U>, T> &&
                !std::is_same_v<std::decay_t<U>, Refusal> && !std::is_same_v<std::decay_t<U>, Checked>>>
  Checked(U&& value) : Base(std::in_place_index<0>, T(std::forward<U>(value))) {}  // NOLINT

  const std::u16string& problem() const { return this->other(); }
  // The refusal as it passes up to a caller that refuses for the same reason.
  Refusal refusal() const { return Refusal{problem()}; }
};

// For a check or a change with nothing to return: done, or the refusal.
template <>
class [[nodiscard]] Checked<void> {
 public:
  Checked() = default;
  Checked(Refusal refusal) : problem_(std::move(refusal.text)), refused_(true) {}  // NOLINT

  bool hasValue() const { return !refused_; }
  explicit operator bool() const { return !refused_; }
  const std::u16string& problem() const {
    if (!refused_) std::abort();  // reading the refusal of a success is a programming fault
    return problem_;
  }
  Refusal refusal() const { return Refusal{problem()}; }

 private:
  std::u16string problem_;
  bool refused_ = false;
};

}  // namespace qv
