#pragma once
// The text of a byte range of a document, as every copy takes it: whole lines decoded, line breaks as
// they are or as CR LF, control characters optionally shown as their Control Pictures signs.

#include <cstdint>
#include <string>

#include "core/base/Result.h"
#include "sources/lines/LineScanner.h"

namespace qv {

struct ByteSpan {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

// `range` is clamped in place to the data. `fieldSeparators` shows U+0001 as "|" (FIX) when controls
// are shown. The text is cut to `maxChars` units.
Result<std::u16string> rangeText(LineScanner& scanner, ByteSpan& range, std::size_t maxChars, bool crlfBreaks,
                                 bool showControls, bool fieldSeparators);

// Every U+0001 becomes "|" when enabled.
void showFieldSeparators(std::u16string& text, bool enabled);

}  // namespace qv
