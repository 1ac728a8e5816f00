#pragma once
// VARNEK_DPI forces the display scale (tests and screenshots), at creation and on every DPI change.

#include <cstdint>
#include <string_view>

namespace qv::app {

inline constexpr std::uint32_t kMinForcedDpi = 96;
inline constexpr std::uint32_t kMaxForcedDpi = 480;

// The override a value of the variable gives: a decimal number of at most 16 characters from 96 to
// 480, else 0 (no override).
std::uint32_t parseForcedDpi(std::string_view text);

// The override of this process; 0 when the variable is not set or not a usable number.
std::uint32_t readDpiOverride();

}  // namespace qv::app
