#pragma once
// Where every 1,024th character of one long line lies in bytes, columns and code points, recorded once
// so that any part of the line can be decoded on its own: the log view and the caret show and measure a
// line of many megabytes by decoding only the stretch around what they need. A tab advances to the
// next multiple of the tab width; every other UTF-16 unit takes one column.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Result.h"
#include "sources/lines/LineScanner.h"

namespace qv {

// The values at the start of the character where the checkpoint lies; `byteOffset` counts from the
// line's start.
struct RowCheckpoint {
  std::uint32_t byteOffset = 0;
  std::uint32_t unitIndex = 0;
  std::uint32_t column = 0;
  std::uint32_t codePoints = 0;

  friend bool operator==(const RowCheckpoint&, const RowCheckpoint&) = default;
};
static_assert(sizeof(RowCheckpoint) == 16);

// A decoded stretch of a long line between two checkpoints. Byte offsets count from the line's start.
struct RowSegment {
  std::uint32_t byteStart = 0;
  std::uint32_t byteEnd = 0;
  std::uint32_t startColumn = 0;
  std::uint32_t startCodePoint = 0;
  std::u16string text;
  std::vector<std::uint32_t> unitOffsets;  // byte offset of each unit
  std::vector<std::uint32_t> unitColumns;  // display column of each unit, plus one entry for the end
  std::u16string expanded;                 // the text with tabs expanded
};

// Buffers reused from one build to the next.
struct RowLayoutScratch {
  std::vector<std::uint8_t> bytes;
  std::u16string text;
  std::vector<std::uint32_t> offsets;
  std::u16string expanded;  // display text carried between pieces while rows are wrapped
};

// How the rows of a layout are wrapped: `columns` 0 for no wrapping; the columns of a wide East Asian
// character and of an emoji.
struct RowWrap {
  std::uint32_t columns = 0;
  std::uint8_t cjkColumns = 2;
  std::uint8_t emojiColumns = 2;

  std::uint16_t widths() const { return static_cast<std::uint16_t>(cjkColumns | (emojiColumns << 8)); }
  friend bool operator==(const RowWrap&, const RowWrap&) = default;
};

class RowLayout {
 public:
  static constexpr std::uint32_t kCheckpointUnits = 1'024;
  static constexpr std::uint64_t kPieceBytes = 65'536;
  static constexpr std::uint64_t kPieceReadBytes = 65'540;  // a little more, to find a safe cut

  static constexpr std::size_t kExpandedKeep = 262'144;

  // Lays out the content of `line` (at most 4 GiB), reading it in pieces of about 64 KiB; with a wrap
  // width, also where its rows begin.
  static Result<std::shared_ptr<RowLayout>> build(LineScanner& scanner, const LineExtent& line,
                                                  std::uint32_t tabWidth, const RowWrap& wrap,
                                                  RowLayoutScratch& scratch);

  Status segmentForColumns(LineScanner& scanner, std::uint32_t first, std::uint32_t last,
                           RowSegment& out) const;
  // About 5,000 units around a document position or a column.
  Status segmentAroundOffset(LineScanner& scanner, std::uint64_t position, RowSegment& out) const;
  Status segmentAroundColumn(LineScanner& scanner, std::uint32_t column, RowSegment& out) const;
  // The display column of a document position: `columns` at or past `textEnd`, 0 before the line.
  Result<std::uint32_t> columnOfOffset(LineScanner& scanner, std::uint64_t position) const;

  std::size_t memoryBytes() const;
  // Code points of the whole line.
  std::uint32_t codePoints() const { return codePointTotal; }

  std::uint64_t lineStart = 0;
  std::uint64_t lineEnd = 0;   // before the terminator
  std::uint64_t nextLine = 0;  // after it
  // `lineEnd`, less an incomplete last character when the line is unterminated at the data's end.
  std::uint64_t textEnd = 0;
  std::uint32_t tabWidth = 4;
  std::uint32_t units = 0;
  std::uint32_t columns = 0;
  std::uint32_t codePointTotal = 0;
  std::vector<RowCheckpoint> checkpoints;  // at least one; the first is {0, 0, 0, 0}
  RowWrap wrap;                            // as built; columns 0 when not wrapped
  // With wrapping: where each row begins in the display text (a display column), the first 0.
  std::vector<std::uint32_t> rowStarts;
  std::uint64_t lastUse = 0;

 private:
  Status decodeBetween(LineScanner& scanner, std::size_t first, std::size_t last, RowSegment& out) const;
  Status segmentAround(LineScanner& scanner, std::size_t checkpoint, RowSegment& out) const;
};

// Appends `text` with its tabs expanded to spaces, the text beginning at display column `column`.
void appendExpanded(std::u16string_view text, std::uint32_t column, std::uint32_t tabWidth,
                    std::u16string& out);

// The column after a unit: a tab goes to the next multiple of the tab width (0 and 1 count as 1).
std::uint32_t columnAfter(char16_t unit, std::uint32_t column, std::uint32_t tabWidth);

}  // namespace qv
