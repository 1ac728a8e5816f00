#pragma once
// Positions, counts and deadlines that must stop at the largest value of their type instead of wrapping
// to a small (or negative) one.

#include <concepts>
#include <limits>
#include <type_traits>

namespace qv {

// `b` is not negative.
template <std::integral T>
constexpr T saturatingAdd(T a, std::type_identity_t<T> b) {
  constexpr T kMost = std::numeric_limits<T>::max();
  return a > kMost - b ? kMost : static_cast<T>(a + b);
}

}  // namespace qv
