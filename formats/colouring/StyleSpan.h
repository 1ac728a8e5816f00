#pragma once
// A coloured run of a line's decoded text; the style selects a palette entry of the line renderer.

#include <cstdint>

namespace qv {

enum TextStyle : std::uint8_t {
  kStyleKey = 1,
  kStyleScalar = 2,
  kStyleNumber = 3,
  kStyleLiteral = 4,
  kStyleComment = 12,
  kStyleDocumentMarker = 15,
};

struct StyleSpan {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::uint8_t style = 0;  // 1 to 16

  friend bool operator==(const StyleSpan&, const StyleSpan&) = default;
};

}  // namespace qv
