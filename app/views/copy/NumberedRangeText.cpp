#include "app/views/copy/NumberedRangeText.h"

#include <algorithm>

#include "core/text/numbers/NumberText.h"

namespace qv::app {

Result<std::u16string> numberedRangeText(LineScanner& scanner, ByteSpan range,
                                         std::optional<std::uint64_t> firstLine) {
  auto start = scanner.lineStartOf(range.start);
  if (!start) return start.error();
  std::optional<std::uint64_t> number = firstLine;
  std::u16string text;
  bool atLineStart = true;
  for (std::uint64_t position = *start; position < range.end;) {
    auto line = scanner.lineAt(position);
    if (!line) return line.error();
    // A segment of a cut long line continues the line before it: no number of its own.
    if (atLineStart) {
      if (number) {
        appendDecimal(text, *number);
      } else {
        text += u'?';
      }
      text += u'\t';
    }
    ByteSpan part{std::max(line->start, range.start), std::min(line->contentEnd, range.end)};
    if (part.start < part.end) {
      auto partText = rangeText(scanner, part, kNumberedLineMaxChars, false, false, false);
      if (!partText) return partText.error();
      text += *partText;
    }
    atLineStart = line->nextStart > line->contentEnd;
    if (atLineStart) {
      if (number) ++*number;
      if (line->nextStart < range.end) text += u"\r\n";
    }
    if (line->nextStart <= position) break;
    position = line->nextStart;
  }
  return text;
}

}  // namespace qv::app
