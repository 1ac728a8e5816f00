/*
 * Splits a text at its line feeds, has the pieces redacted in order and joins them again with
 * their separators, so one open block can span several lines of the same text.
 */
#include "search/results/TextRedactor.h"

#include "core/text/display/DisplayText.h"

namespace qv {

void redactText(ILineRedactor& redactor, std::u16string& text) {
  if (text.empty()) return;
  const bool cutAtEnd = text.back() == kEllipsis;
  // Taken off before the split so that no line rule meets the ellipsis as part of the last line;
  // it goes back on after the cut-end pass.
  if (cutAtEnd) text.pop_back();
  std::u16string joined;
  joined.reserve(text.size());
  std::size_t start = 0;
  while (true) {
    const std::size_t feed = text.find(u'\n', start);
    const std::size_t end = feed == std::u16string::npos ? text.size() : feed;
    std::u16string piece = text.substr(start, end - start);
    const bool carriageReturn = !piece.empty() && piece.back() == u'\r';
    if (carriageReturn) piece.pop_back();
    redactor.redactLine(piece);
    joined += piece;
    if (carriageReturn) joined += u'\r';
    // Tested after the piece is handled, so "a\n" yields two pieces, "a" and an empty one, and the
    // final line feed is kept.
    if (feed == std::u16string::npos) break;
    joined += u'\n';
    start = feed + 1;
  }
  redactor.clearBlock();
  if (cutAtEnd) {
    redactor.redactCutEnd(joined);
    joined.push_back(kEllipsis);
  }
  text = std::move(joined);
}

}  // namespace qv
