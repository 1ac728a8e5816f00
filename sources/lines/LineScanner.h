#pragma once
// Line boundaries over a block cache for one text encoding, on a snapshot of the data's end. A line
// ends at LF, CR or CR LF; a line longer than the maximum line length is cut into segments at fixed
// byte positions (multiples of that length), each a line of its own.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Result.h"
#include "sources/lines/BlockCache.h"
#include "sources/text/TextEncoding.h"

namespace qv {

struct LineExtent {
  std::uint64_t start = 0;
  std::uint64_t contentEnd = 0;  // where the text stops, before the terminator
  std::uint64_t nextStart = 0;   // after the terminator; contentEnd when there is none

  friend bool operator==(const LineExtent&, const LineExtent&) = default;
};

// The bytes of one character of a source, as the scanner of that source reads them.
struct CharacterRange {
  const ByteSource* source = nullptr;
  std::uint64_t start = 0;
  std::uint64_t end = 0;

  friend bool operator==(const CharacterRange&, const CharacterRange&) = default;
};

class LineScanner {
 public:
  // Lines of this many bytes or more are remembered, so that moving over them again reads nothing.
  static constexpr std::uint64_t kLongLineBytes = 16384;
  static constexpr std::size_t kLongLineSlots = 256;

  // `cache` is borrowed and must outlive the scanner. The maximum line length is raised to at least 16
  // and made even.
  LineScanner(BlockCache& cache, std::uint64_t maxLineLength);

  // Takes the encoding (and the data start after its byte-order mark, or `dataStart` when that is later:
  // bytes kept from a line start on) and empties the caches.
  std::uint64_t reset(const TextEncoding& encoding, std::uint64_t dataEnd, std::uint64_t dataStart = 0);
  // Moves the snapshot's end; a smaller end empties the caches. Gives the new end (whole units).
  std::uint64_t setDataEnd(std::uint64_t end);

  Result<char16_t> unitAt(std::uint64_t position);
  // The position is inside a line (the unit before it is no line end); false outside the data.
  Result<bool> continuesLine(std::uint64_t position);
  Result<LineExtent> lineAt(std::uint64_t start);
  // The lines from `start` on, as lineAt gives them, that start before `end` and that the block holding
  // `start` decides alone, at most `maxLines`, into `lines` (none where lineAt must look further); gives
  // the block's bytes from `start`, valid until the next call on the scanner. A walk over every line
  // looks into the cache once for many of them.
  Result<std::span<const std::uint8_t>> linesWithinBlock(std::uint64_t start, std::uint64_t end,
                                                         std::size_t maxLines,
                                                         std::vector<LineExtent>& lines);
  Result<std::uint64_t> lineStartOf(std::uint64_t position);
  Result<std::uint64_t> prevLineStart(std::uint64_t start);
  // The start of the data's last line; "LineScanner: no data" when the scanner holds none.
  Result<std::uint64_t> lastLineStart();
  // The first character boundary at or after `position`: past UTF-8 continuation bytes (at most three)
  // and past the low half of a UTF-16 pair; the data end for a position at or past it.
  Result<std::uint64_t> nextCharBoundary(std::uint64_t position);
  // The first start of a long line's segment after `position`: a multiple of the maximum line length,
  // moved forward to a character boundary as nextCharBoundary moves it (never past the data end). The
  // boundary found from the multiple at or below `position` when that lies after it, else the one from
  // the next multiple.
  Result<std::uint64_t> nextBlockStart(std::uint64_t position);
  // The character at `position`, a CR followed by an LF taken as one break of two units, so that a
  // caller steps over a line end as the scanner does, also where the pair lies across two blocks or two
  // reads. A line end that `held` (the caller's bytes of the data from `heldStart` on) holds whole is
  // read from them, not from the blocks. "LineScanner::breakAt: position outside data" outside
  // [data start, data end).
  Result<CharacterRange> breakAt(std::uint64_t position, std::span<const std::uint8_t> held = {},
                                 std::uint64_t heldStart = 0);
  // The line holding `position`, as lineStartOf and lineAt give it, when the caller's bytes `held` (the
  // data from `heldStart` on) decide it alone: its start, its end and the break after it lie in them
  // within the maximum line length. None otherwise (the caller asks those two), also where the unit at
  // `position` is a line end or a remembered long line holds it. A finder's hit framed from the bytes it
  // read spares a block read for every hit.
  std::optional<LineExtent> heldLineHolding(std::uint64_t position, std::span<const std::uint8_t> held,
                                            std::uint64_t heldStart) const;
  // The bytes of [start, end), the end clipped to the data end.
  Status readBytes(std::uint64_t start, std::uint64_t end, std::vector<std::uint8_t>& bytes);
  // The bytes of [start, end), the end clipped to the data end, without a copy when they lie in one block:
  // then a view into the cache, valid until the next call on the scanner; else copied into `scratch`.
  Result<std::span<const std::uint8_t>> viewBytes(std::uint64_t start, std::uint64_t end,
                                                  std::vector<std::uint8_t>& scratch);

  // Changes whenever the data may have lost bytes (a reset, or an end moved backwards), so that a
  // cache of what was computed from the data can tell when to empty itself.
  std::uint64_t shrinkCount() const { return shrinkCount_; }

  const TextEncoding& encoding() const { return encoding_; }
  std::uint32_t unitSize() const { return unitSize_; }
  std::uint64_t dataStart() const { return dataStart_; }
  std::uint64_t dataEnd() const { return dataEnd_; }
  std::uint64_t maxLineLength() const { return maxLineLength_; }

 private:
  struct LongLine {
    LineExtent extent;
    std::uint64_t snapshotEnd = 0;
    bool valid = false;
  };

  Result<std::optional<std::uint64_t>> findForward(std::uint64_t from, std::uint64_t to);
  Result<std::optional<std::uint64_t>> findLastLineStart(std::uint64_t from, std::uint64_t to);
  Result<std::uint64_t> safeSplit(std::uint64_t position);
  Result<LineExtent> extentEndingAt(std::uint64_t start, std::uint64_t terminator);
  Result<LineExtent> computeLine(std::uint64_t start);
  // Whether all that decides the line at `start` lies in the block holding `start`; then that line goes to
  // `line`. Written in place: a scan of every line asks this once a line, and each copy of the extent
  // through a result costs a stalled load.
  Result<bool> lineWithinBlock(std::uint64_t start, LineExtent& line);
  Result<std::uint64_t> segmentStartHolding(std::uint64_t b, bool onTerminator,
                                            std::optional<std::uint64_t> candidate);
  std::uint64_t alignDown(std::uint64_t position) const;

  bool usable(const LongLine& entry) const;
  void remember(const LineExtent& extent);
  void forgetLongLines();

  BlockCache& cache_;
  std::uint64_t maxLineLength_;
  TextEncoding encoding_;
  std::uint32_t unitSize_ = 1;
  std::uint64_t dataStart_ = 0;
  std::uint64_t dataEnd_ = 0;
  std::uint64_t shrinkCount_ = 0;
  // Grows as long lines are met: most files have none, and a scanner is made for each file searched.
  std::vector<LongLine> ring_;
  std::size_t ringNext_ = 0;
};

// A text of at most 160 units around `position` for result lists, control characters shown as spaces
// (SOH as "|" when `showSoh`), cuts marked with "…".
std::u16string lineExcerpt(std::u16string_view text, std::size_t position, bool showSoh);

}  // namespace qv
