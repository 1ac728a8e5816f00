#pragma once
// What a log view asks of the rows of one long line: its display options, the room it has, and the
// caret, reveal target and highlights that fall on the line.

#include <cstdint>
#include <optional>
#include <vector>

#include "documents/layout/RowLayout.h"
#include "documents/rows/LineRows.h"
#include "documents/rows/VisibleRow.h"

namespace qv {

struct LongLineView {
  std::uint32_t tabWidth = 4;
  RowWrap wrap;                        // columns 0: no word wrap
  std::uint32_t hScroll = 0;           // the first shown column without word wrap
  std::uint32_t visibleColumns = 0;    // the text area's width in columns, 0 when unknown
  std::uint64_t maxRows = 0;           // rows are added while the frame holds fewer
  std::optional<std::uint64_t> caret;  // the caret's position, when it shows on this line
  bool caretAffinity = false;
  std::optional<std::uint64_t> revealStart;  // a reveal target that begins on this line
  std::uint64_t revealEnd = 0;
  std::vector<RowHighlightRange> highlights;
  bool separatorsAsBars = false;  // SOH-separated formats show their separators as "|"
  VisibleRow head;                // the line's offsets, number, observation time and continuation
};

}  // namespace qv
