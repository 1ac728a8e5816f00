#pragma once
// UTF-16 units as the bytes of a stream in either byte order, for the tests of libuna's stream calls.

#include <cstdint>
#include <vector>

namespace qv::test {

template <typename Units>
std::vector<std::uint8_t> utf16StreamBytes(const Units& units, bool littleEndian) {
  std::vector<std::uint8_t> bytes;
  for (const auto unit : units) {
    const auto low = static_cast<std::uint8_t>(unit & 0xFF);
    const auto high = static_cast<std::uint8_t>(unit >> 8);
    if (littleEndian) {
      bytes.insert(bytes.end(), {low, high});
    } else {
      bytes.insert(bytes.end(), {high, low});
    }
  }
  return bytes;
}

}  // namespace qv::test
