#pragma once
// A coloured run of a line's decoded text; the style selects a palette entry of the line renderer.

#include <cstdint>

namespace qv {

enum class TextStyle : std::uint8_t {
  Key = 1,
  Scalar = 2,
  Number = 3,
  Literal = 4,
  Comment = 12,
  DocumentMarker = 15,
};

struct StyleSpan {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  TextStyle style{};  // a palette entry, 1 to 16

  friend bool operator==(const StyleSpan&, const StyleSpan&) = default;
};

}  // namespace qv
