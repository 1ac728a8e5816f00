#pragma once
// The measured metrics of the document views' text font, in device-independent pixels.

#include <cstdint>

namespace qv {

struct ViewMetrics {
  float charWidth = 0;          // advance of one digit
  float lineHeight = 0;         // one text row, a whole number
  float baseline = 0;           // from the row's top to the text baseline
  std::uint8_t cjkCells = 2;    // cells one CJK ideograph takes, 1 to 4
  std::uint8_t emojiCells = 2;  // cells one emoji takes, 1 to 4
};

}  // namespace qv
