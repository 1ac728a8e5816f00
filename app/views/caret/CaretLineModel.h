#pragma once
// The caret of a log view over the line that holds it: reads that line (a window of it when it is over
// 64 KiB), moves the caret by characters, words, rows, lines and to the ends of lines and of the data,
// and places it, keeping or moving the selection's anchor. Built for each caret operation.

#include <cstdint>

#include "app/views/caret/LineOffsets.h"
#include "app/views/state/TabView.h"
#include "core/base/Result.h"
#include "documents/layout/RowLayoutCache.h"
#include "sources/lines/LineScanner.h"

namespace qv {

class CaretLineModel {
 public:
  CaretLineModel(LineScanner& scanner, RowLayoutCache& layouts, TabView& view);

  // The caret's line: the last line for a caret at or past the data end, the previous line for a caret
  // at a line start that shows at the end of the previous row.
  Result<LineExtent> caretLineBounds();
  Status readCaretLine();
  Status readLine(std::uint64_t lineStart, LineRequest request, std::uint64_t value, LineOffsets& out);
  const std::vector<std::uint32_t>& rowStarts() const { return line_.rowStarts; }
  // Loads the caret's line again around `column` when its window does not hold it.
  Status ensureCovers(std::uint32_t column);
  std::uint32_t caretRow() const;
  const LineOffsets& line() const { return line_; }

  // The common end of every move: the offset limited to the data; `caretAtEnd` set when it is at the end
  // of the last line's text.
  Status placeCaret(std::uint64_t offset, bool affinity, bool extend, bool keepGoal);
  // For an offset that may fall inside a character (a click, a position from elsewhere).
  Status caretFromOffset(std::uint64_t offset, bool affinity, bool extend);

  Status moveByRows(std::int64_t rows, bool extend);
  Status moveVertically(std::int64_t count, bool extend);
  Status moveByCharacter(int direction, bool extend);
  Status moveByWord(int direction, bool extend);
  Status moveToLineStart(bool extend);
  Status moveToLineEnd(bool extend);
  Status moveToDocumentStart(bool extend);
  Status moveToDocumentEnd(bool extend);

 private:
  Status ensureCovers(LineOffsets& line, std::uint32_t column);
  Status readAround(LineOffsets& line, std::uint64_t position);
  std::uint64_t dataEnd() const { return scanner_.dataEnd(); }
  bool continuesBeforeEnd(const LineOffsets& line) const {
    return !line.hasTerminator() && line.next < dataEnd();
  }
  std::size_t caretUnit() const;
  Status characterBack(std::uint64_t position, std::uint64_t& target);
  Status characterForward(std::uint64_t position, std::uint64_t& target, bool& affinity);
  std::uint32_t wrapWidth() const { return view_.wraps() ? view_.wrapColumns : 0; }

  LineScanner& scanner_;
  RowLayoutCache& layouts_;
  TabView& view_;
  LineOffsets line_;   // the caret's line
  LineOffsets other_;  // a second line: the one moved to
};

struct CoveredLines {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool found = false;
};

// The whole lines that hold the bytes [begin, end): the first line's start and the later line end; for an
// empty range the line around `begin`. Not found when a line reaches more than 16 MiB from its position.
Result<CoveredLines> linesCovering(LineScanner& scanner, std::uint64_t begin, std::uint64_t end);

}  // namespace qv
