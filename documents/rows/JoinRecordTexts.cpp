/*
 * Appends the rows in order, each break going before a row rather than after it, so none trails.
 */
#include "documents/rows/JoinRecordTexts.h"

#include "core/text/lists/JoinedText.h"

namespace qv {

std::u16string joinRecordTexts(const std::vector<VisibleLine>& lines, const VisibleLineText& rangeText) {
  std::u16string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const VisibleLine& line = lines[i];
    if (i > 0 && !line.continuation) text += kJoinedLineBreak;
    // Without a `rangeText` to call, the row's own text is used.
    if (line.coversByteRange && rangeText) {
      text += rangeText(line);
    } else {
      text += line.text;
    }
  }
  return text;
}

}  // namespace qv
