#pragma once
// A value, or the sentence that says why there is none: what a check returns when people read its
// refusal (a tool call's arguments, a member of a file) and an Error's fixed step would not say enough.
// The caller looks before it uses: `if (!limit) return refuse(limit.problem());`.
// Result<T> is the same shape when code acts on an Error instead; neither converts to the other.
// A refusal may also carry the Error that caused it, for callers that act on the kind (an exit code,
// a tool's not_found, a newer schema told from damage) and still show the sentence; its text may then
// be empty when the cause's own text says enough.

#include <cstdlib>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "core/base/Error.h"
#include "core/base/ValueOr.h"

namespace qv {

// The refusal a Checked carries: one sentence for people, kept word for word, and the Error behind it
// where one caused it.
struct Refusal {
  Refusal() = default;
  Refusal(std::u16string sentence, std::optional<Error> error = std::nullopt)  // NOLINT
      : text(std::move(sentence)), cause(error) {}

  std::u16string text;
  std::optional<Error> cause;
};

template <typename T>
class [[nodiscard]] Checked : public detail::ValueOr<T, Refusal> {
  using Base = detail::ValueOr<T, Refusal>;

 public:
  Checked(const T& value) : Base(std::in_place_index<0>, value) {}                // NOLINT
  Checked(T&& value) : Base(std::in_place_index<0>, std::move(value)) {}          // NOLINT
  Checked(Refusal refusal) : Base(std::in_place_index<1>, std::move(refusal)) {}  // NOLINT
  template <typename U,
            typename = std::enable_if_t<
                std::is_constructible_v<T, U&&> && !std::is_same_v<std::decay_t<U>, T> &&
                !std::is_same_v<std::decay_t<U>, Refusal> && !std::is_same_v<std::decay_t<U>, Checked>>>
  Checked(U&& value) : Base(std::in_place_index<0>, T(std::forward<U>(value))) {}  // NOLINT

  const std::u16string& problem() const { return this->other().text; }
  bool hasCause() const { return this->other().cause.has_value(); }
  // The cause; reading it from a refusal without one is a programming fault.
  const Error& error() const {
    if (!hasCause()) std::abort();
    return *this->other().cause;
  }
  // The refusal as it passes up to a caller that refuses for the same reason.
  Refusal refusal() const { return this->other(); }
};

// For a check or a change with nothing to return: done, or the refusal.
template <>
class [[nodiscard]] Checked<void> {
 public:
  Checked() = default;
  Checked(Refusal refusal) : refusal_(std::move(refusal)), refused_(true) {}  // NOLINT

  bool hasValue() const { return !refused_; }
  explicit operator bool() const { return !refused_; }
  const std::u16string& problem() const { return refused().text; }
  bool hasCause() const { return refused().cause.has_value(); }
  const Error& error() const {
    if (!hasCause()) std::abort();
    return *refusal_.cause;
  }
  Refusal refusal() const { return refused(); }

 private:
  const Refusal& refused() const {
    if (!refused_) std::abort();  // reading the refusal of a success is a programming fault
    return refusal_;
  }
  Refusal refusal_;
  bool refused_ = false;
};

}  // namespace qv
