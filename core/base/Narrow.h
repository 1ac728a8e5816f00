#pragma once
// Offsets and lengths inside one line or record fit 32 bits; the callers bound them before narrowing.

#include <cstddef>
#include <cstdint>

namespace qv {

constexpr std::uint32_t u32(std::size_t n) {
  return static_cast<std::uint32_t>(n);
}

}  // namespace qv
