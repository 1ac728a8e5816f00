#include "app/views/copy/RangeText.h"

#include <algorithm>
#include <vector>

#include "app/views/caret/LineOffsets.h"
#include "core/text/display/DisplayText.h"
#include "sources/text/TextEncoding.h"

namespace qv {

namespace {

void showControlPictures(std::u16string& text) {
  for (char16_t& unit : text) {
    if (unit != u'\t') unit = controlPicture(unit);
  }
}

}  // namespace

void showFieldSeparators(std::u16string& text, bool enabled) {
  if (enabled) std::replace(text.begin(), text.end(), u'\x01', u'|');
}

Result<std::u16string> rangeText(LineScanner& scanner, ByteSpan& range, std::size_t maxChars, bool crlfBreaks,
                                 bool showControls, bool fieldSeparators) {
  range.start = std::max(range.start, scanner.dataStart());
  range.end = std::min(range.end, scanner.dataEnd());
  std::u16string text;
  if (range.start >= range.end) return text;
  auto first = scanner.lineStartOf(range.start);
  if (!first) return first.error();
  std::vector<std::uint8_t> bytes;
  std::u16string part;
  for (std::uint64_t position = *first; position < range.end && text.size() < maxChars;) {
    auto line = scanner.lineAt(position);
    if (!line) return line.error();
    const std::uint64_t from = std::max(line->start, range.start);
    const std::uint64_t to = std::min(line->contentEnd, range.end);
    if (from < to) {
      if (const Status read = scanner.readBytes(from, to, bytes); !read) return read.error();
      part.clear();
      decodeLineBytes(scanner.encoding(), bytes, part);
      if (showControls) {
        showFieldSeparators(part, fieldSeparators);
        showControlPictures(part);
      }
      text += part;
    }
    if (line->contentEnd < line->nextStart && line->contentEnd >= range.start &&
        line->contentEnd < range.end) {
      if (crlfBreaks) {
        text += u"\r\n";
      } else {
        if (const Status read =
                scanner.readBytes(line->contentEnd, std::min(line->nextStart, range.end), bytes);
            !read) {
          return read.error();
        }
        decodeLineBytes(scanner.encoding(), bytes, text);
      }
    }
    if (line->nextStart <= position) break;
    position = line->nextStart;
  }
  if (text.size() > maxChars) text = clipToLength(text, maxChars);
  return text;
}

}  // namespace qv
