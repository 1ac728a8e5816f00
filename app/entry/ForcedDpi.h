#pragma once
// VARNEK_DPI forces the display scale (tests and screenshots), at creation and on every DPI change.

#include <cstdint>

namespace qv::app {

// 0 when the variable is not set or not a usable number.
std::uint32_t forcedDpi();

}  // namespace qv::app
