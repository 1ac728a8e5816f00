#pragma once
// The text of a byte range with each line's number in front ("10\t..."), as Copy with Line Numbers puts
// it on the clipboard: the first and last lines clipped to the range, CR LF between lines, "?" where the
// line index does not know the number yet.

#include <cstdint>
#include <optional>
#include <string>

#include "app/views/copy/RangeText.h"
#include "core/base/Result.h"
#include "sources/lines/LineScanner.h"

namespace qv::app {

// Each line's text is cut to this many characters.
inline constexpr std::size_t kNumberedLineMaxChars = 1'048'576;

// `firstLine` is the number of the line holding `range.start`, when known.
Result<std::u16string> numberedRangeText(LineScanner& scanner, ByteSpan range,
                                         std::optional<std::uint64_t> firstLine);

}  // namespace qv::app
