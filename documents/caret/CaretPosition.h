#pragma once
// The caret's line piece and its column in code points from the start of its physical line. A caret
// deep inside a line cut into pieces is counted back over at most 4 MiB here; a longer walk is left to
// the column job, and the column stays unknown (0) until its answer is in the column cache.

#include <cstdint>

#include "core/base/Result.h"
#include "documents/caret/ColumnCache.h"
#include "documents/layout/RowLayoutCache.h"
#include "sources/lines/LineScanner.h"

namespace qv {

struct CaretPosition {
  std::uint64_t pieceStart = 0;
  std::uint64_t pieceEnd = 0;    // the content end, before a terminator
  std::uint64_t pieceNext = 0;   // the next piece or line
  std::uint32_t unitOffset = 0;  // of the caret's unit within the piece
  std::uint64_t lineStart = 0;   // of the physical line, when found (exact)
  std::uint64_t lineNumber = 0;  // filled by the session from its line index
  bool lineNumberKnown = false;
  std::uint64_t column = 0;  // 1-based; 0 when not known
  bool exact = false;
};

// The most the window thread walks over earlier pieces of the caret's line.
inline constexpr std::uint64_t kCaretWalkBytes = 4'194'304;

// Everything but the line number. `cache` belongs to the session and is emptied when its generation is
// not `generation`; a walk that reaches the line start fills it. A long piece is decoded through a layout
// of `shown` (the layouts of the view that shows the caret, over the same data) when it holds one, so
// that a caret moved into a long piece does not lay the piece out a second time; else through `layouts`.
Result<CaretPosition> caretPosition(LineScanner& scanner, RowLayoutCache& layouts, ColumnCache& cache,
                                    std::uint64_t generation, std::uint64_t caret, std::uint32_t tabWidth,
                                    const RowLayoutCache* shown = nullptr);

}  // namespace qv
