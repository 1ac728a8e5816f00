/*
 * Finds where lines start and end in encoded bytes read through a block cache, forwards and
 * backwards, and cuts overlong lines at multiples of the maximum length counted from offset zero,
 * so both directions meet at the same cut points. A reset fixes the encoding, unit size and data
 * range; before it the range is empty and line queries fail. lineAt and prevLineStart try the ring
 * of remembered long lines, then the cheap searches, then the segment rules, and store long
 * results in the ring. Positions count bytes, and a block shorter than the snapshot promises
 * becomes a FileChanged error.
 */
#include "sources/lines/LineScanner.h"

#include <algorithm>

#include "core/text/display/DisplayText.h"
#include "core/text/find/CharClass.h"
#include "core/text/utf/Utf8Bytes.h"
#include "sources/lines/LineBreaks.h"

namespace qv {

namespace {

using linebreaks::isTerminator;
using linebreaks::kCr;
using linebreaks::kLf;

// Keeps divisions by the maximum away from zero, and keeps cut points further apart than the three
// bytes safeSplit may move one, so segments stay in order.
constexpr std::uint64_t kMinLineLength = 16;
// How far before the window of a backward search it may reach past the maximum line length.
constexpr std::uint64_t kBackwardSlack = 8;

// Counts the ellipses too: a text cut on both sides shows 158 of its own units.
constexpr std::size_t kExcerptUnits = 160;
// Units of context kept before the position when the front of a text is cut.
constexpr std::size_t kExcerptLead = 24;

// Clearing the lowest bit keeps multiples of the length on two-byte unit boundaries when the data
// starts at an even offset. Asked 5 gives 16, asked 101 gives 100.
std::uint64_t normalLineLength(std::uint64_t asked) {
  return std::max(asked, kMinLineLength) & ~std::uint64_t{1};
}

}  // namespace

LineScanner::LineScanner(BlockCache& cache, std::uint64_t maxLineLength)
    : cache_(cache), maxLineLength_(normalLineLength(maxLineLength)) {}

// Returns the end rounded down to whole units, which can be lower than `dataEnd`.
std::uint64_t LineScanner::reset(const TextEncoding& encoding, std::uint64_t dataEnd,
                                 std::uint64_t dataStart) {
  encoding_ = encoding;
  unitSize_ = codeUnitSize(encoding);
  // A `dataStart` inside the byte-order mark is moved behind it, so the mark is never read as
  // text.
  dataStart_ = std::max<std::uint64_t>(bomLength(encoding), dataStart);
  forgetLongLines();
  ++shrinkCount_;
  // With the old end dropped first, setDataEnd sees no shrink, and the count rises once for a
  // reset instead of twice.
  dataEnd_ = dataStart_;
  return setDataEnd(dataEnd);
}

std::uint64_t LineScanner::setDataEnd(std::uint64_t end) {
  // Whole units are counted from the data start, not from offset zero. With two-byte units, a
  // start of 2 and an end of 9, the result is 2 + 7 / 2 * 2 = 8; the odd byte stays out until its
  // other half arrives.
  const std::uint64_t newEnd =
      end > dataStart_ ? dataStart_ + (end - dataStart_) / unitSize_ * unitSize_ : dataStart_;
  // Growth keeps the remembered lines, and `usable` then sorts out those that touched the old end.
  // After a shrink their offsets may point at bytes that are gone, so all are dropped.
  if (newEnd < dataEnd_) {
    forgetLongLines();
    ++shrinkCount_;
  }
  dataEnd_ = newEnd;
  return dataEnd_;
}

std::uint64_t LineScanner::alignDown(std::uint64_t position) const {
  if (position <= dataStart_) return dataStart_;
  return dataStart_ + (position - dataStart_) / unitSize_ * unitSize_;
}

// Looks into one block, so `position` must be the first byte of a unit that lies whole in that
// block. There is no check against the data start.
Result<char16_t> LineScanner::unitAt(std::uint64_t position) {
  const std::uint64_t blockSize = cache_.blockSize();
  auto view = cache_.block(position / blockSize, dataEnd_);
  if (!view) return view.error();
  const std::uint64_t inBlock = position % blockSize;
  if (view->size() < inBlock + unitSize_)
    return makeError(ErrorKind::FileChanged, "LineScanner: unit beyond data");
  return linebreaks::unitAt(view->data() + inBlock, linebreaks::unitOrderOf(encoding_));
}

Result<bool> LineScanner::continuesLine(std::uint64_t position) {
  // The first position of the data begins a line although no terminator stands before it. The data
  // end itself is accepted, since the unit before it exists.
  if (position <= dataStart_ || position > dataEnd_) return false;
  auto before = unitAt(position - unitSize_);
  if (!before) return before.error();
  return !isTerminator(*before);
}

// Gives the first terminator unit in [from, to), crossing blocks as needed, or an empty optional.
// For a CR LF pair that is the CR; extentEndingAt adds the LF.
Result<std::optional<std::uint64_t>> LineScanner::findForward(std::uint64_t from, std::uint64_t to) {
  const std::uint64_t blockSize = cache_.blockSize();
  const auto order = linebreaks::unitOrderOf(encoding_);
  for (std::uint64_t position = from; position < to;) {
    auto view = cache_.block(position / blockSize, dataEnd_);
    if (!view) return view.error();
    const std::uint64_t inBlock = position % blockSize;
    const std::uint64_t wanted = std::min(blockSize - inBlock, to - position);
    // Requires one whole unit at `position`, which also keeps the subtraction below from wrapping.
    // A block that is short further on is still searched as far as it goes; the next round comes
    // back to it and fails here.
    if (view->size() < inBlock + std::min<std::uint64_t>(wanted, unitSize_)) {
      return makeError(ErrorKind::FileChanged, "LineScanner: block shorter than snapshot");
    }
    const std::uint64_t n = std::min<std::uint64_t>(view->size() - inBlock, wanted);
    const std::size_t found = linebreaks::findTerminator(view->data() + inBlock, n, order);
    // The search reports a miss by an offset that leaves no room for a whole unit, so this sum is
    // the test for a hit.
    if (found + unitSize_ <= n) return std::optional<std::uint64_t>(position + found);
    position += n;
  }
  return std::optional<std::uint64_t>();
}

// The position after the last LF or CR in [from, to), a CR right before `to` not counting when an LF
// stands at `to` (the pair is one terminator, and the line starts after it).
Result<std::optional<std::uint64_t>> LineScanner::findLastLineStart(std::uint64_t from, std::uint64_t to) {
  bool lfAtEnd = false;
  // Read before the walk so that a CR just before `to` can be told from a lone CR. At the data end
  // nothing can follow, and such a CR counts.
  if (to < dataEnd_) {
    auto unit = unitAt(to);
    if (!unit) return unit.error();
    lfAtEnd = *unit == kLf;
  }
  const std::uint64_t blockSize = cache_.blockSize();
  const auto order = linebreaks::unitOrderOf(encoding_);
  for (std::uint64_t upper = to; upper > from;) {
    // `upper` is exclusive, so the block is that of the byte before it: with blocks of 4096, an
    // upper of 8192 means block 1, not block 2.
    const std::uint64_t index = (upper - 1) / blockSize;
    const std::uint64_t blockStart = index * blockSize;
    auto view = cache_.block(index, dataEnd_);
    if (!view) return view.error();
    if (view->size() < upper - blockStart) {
      return makeError(ErrorKind::FileChanged, "LineScanner: block shorter than snapshot");
    }
    const std::uint64_t lower = std::max(from, blockStart);
    // Back over a long line's bytes with the vector search: a page up over a line of many megabytes
    // walks them at every frame.
    for (std::uint64_t end = upper; end >= lower + unitSize_;) {
      const std::uint8_t* base = view->data() + (lower - blockStart);
      const std::size_t found = linebreaks::findLastTerminator(base, end - lower, order);
      if (found + unitSize_ > end - lower) break;
      const std::uint64_t position = lower + found;
      const char16_t unit = linebreaks::unitAt(base + found, order);
      // This CR is the first half of the pair whose LF stands at `to`. Taking it would put a line
      // start between the two units, so the search goes on below it.
      if (unit == kCr && lfAtEnd && position + unitSize_ == to) {
        end = position;
        continue;
      }
      return std::optional<std::uint64_t>(position + unitSize_);
    }
    upper = lower;
  }
  return std::optional<std::uint64_t>();
}

// Moves a split point off the inside of a character: over UTF-8 continuation bytes, past a UTF-16 low
// surrogate.
Result<std::uint64_t> LineScanner::safeSplit(std::uint64_t position) {
  switch (encoding_.kind) {
    case EncodingKind::Utf8: {
      // A UTF-8 character has at most three continuation bytes. The limit also stops a long run of
      // stray ones in malformed data from carrying the split far from its multiple.
      for (int stepped = 0; stepped < 3 && position < dataEnd_; ++stepped, ++position) {
        auto unit = unitAt(position);
        if (!unit) return unit.error();
        if (!isUtf8Continuation(static_cast<std::uint8_t>(*unit))) break;  // a UTF-8 unit is one byte
      }
      return position;
    }
    case EncodingKind::Utf16Le:
    case EncodingKind::Utf16Be: {
      // There is no unit to look at here, and the data end always counts as a boundary.
      if (position >= dataEnd_) return position;
      auto unit = unitAt(position);
      if (!unit) return unit.error();
      if (isLowSurrogate(*unit)) return std::min(position + 2, dataEnd_);
      return position;
    }
    // No adjustment is made for code pages: each byte position is taken as a boundary.
    case EncodingKind::CodePage:
      break;
  }
  return position;
}

Result<std::uint64_t> LineScanner::nextBlockStart(std::uint64_t position) {
  const std::uint64_t m = maxLineLength_;
  // The multiple at or below `position` may have been moved past it. With a maximum of 100 and
  // continuation bytes at 200 and 201, the cut lies at 202: asked from 200 this gives 202, asked
  // from 202 it gives 300. Below the first multiple there is nothing to check.
  if (position >= m) {
    auto below = safeSplit(position / m * m);
    if (!below) return below;
    if (*below > position) return std::min(*below, dataEnd_);
  }
  auto next = safeSplit((position / m + 1) * m);
  if (!next) return next;
  return std::min(*next, dataEnd_);
}

Result<CharacterRange> LineScanner::breakAt(std::uint64_t position, std::span<const std::uint8_t> held,
                                            std::uint64_t heldStart) {
  if (position < dataStart_ || position >= dataEnd_) {
    return makeError(ErrorKind::InvalidArgument, "LineScanner::breakAt: position outside data");
  }
  // A finder that walks its own reads asks at every line end: the bytes it holds spare it a block read.
  const auto isHeld = [&](std::uint64_t at) {
    return at >= heldStart && at - heldStart + unitSize_ <= held.size();
  };
  // The held bytes settle line ends only. An ordinary character, or a CR whose next unit is not
  // held, falls through to the blocks below.
  if (isHeld(position)) {
    const auto order = linebreaks::unitOrderOf(encoding_);
    const char16_t first = linebreaks::unitAt(held.data() + (position - heldStart), order);
    CharacterRange range{cache_.source(), position, position + unitSize_};
    if (first == kLf || (first == kCr && range.end >= dataEnd_)) return range;
    if (first == kCr && isHeld(range.end)) {
      if (linebreaks::unitAt(held.data() + (range.end - heldStart), order) == kLf) range.end += unitSize_;
      return range;
    }
  }
  auto unit = unitAt(position);
  if (!unit) return unit.error();
  CharacterRange range{cache_.source(), position, position + unitSize_};
  if (*unit == kLf) return range;
  if (*unit == kCr) {
    if (range.end >= dataEnd_) return range;
    auto after = unitAt(range.end);
    if (!after) return after.error();
    if (*after == kLf) range.end += unitSize_;
    return range;
  }
  // Extends an ordinary character over its remaining units: a three-byte UTF-8 character at 10
  // starts with an end of 11 and ends up as [10, 13).
  auto boundary = nextCharBoundary(range.end);
  if (!boundary) return boundary.error();
  range.end = *boundary;
  return range;
}

// `terminator` must be the position of an LF or CR. The text stops there, and the next line starts
// one unit later, or two for CR LF. A CR as the last unit of the data counts alone.
Result<LineExtent> LineScanner::extentEndingAt(std::uint64_t start, std::uint64_t terminator) {
  auto unit = unitAt(terminator);
  if (!unit) return unit.error();
  std::uint64_t next = terminator + unitSize_;
  if (*unit == kCr && next < dataEnd_) {
    auto after = unitAt(next);
    if (!after) return after.error();
    if (*after == kLf) next += unitSize_;
  }
  return LineExtent{start, terminator, next};
}

// The usual line, after a terminator and ending in the same block, with one look into the cache where
// the general way takes four: a scan of every line of a log asks for little more.
Result<bool> LineScanner::lineWithinBlock(std::uint64_t start, LineExtent& line) {
  const std::uint64_t blockSize = cache_.blockSize();
  const std::uint64_t blockStart = start / blockSize * blockSize;
  const std::uint64_t inBlock = start - blockStart;
  // The first line of the data and a line whose preceding unit lies in another block are left to
  // computeLine. False means undecided here, not that there is no line.
  if (start <= dataStart_ || inBlock < unitSize_) return false;
  auto view = cache_.block(start / blockSize, dataEnd_);
  if (!view) return view.error();
  if (view->size() < inBlock + unitSize_) return false;
  const auto order = linebreaks::unitOrderOf(encoding_);
  const std::uint8_t* bytes = view->data();
  // Without a terminator before it, `start` is a later segment of a cut line, which ends by other
  // rules.
  if (!isTerminator(linebreaks::unitAt(bytes + inBlock - unitSize_, order))) return false;
  std::uint64_t end = std::min(dataEnd_, start + maxLineLength_);
  // One more unit lets a terminator exactly at the maximum count. With one-byte units, start 1000
  // and maximum 100, the search covers [1000, 1101), and an LF at 1100 ends a line of 100 bytes.
  if (end < dataEnd_) end += unitSize_;
  const std::uint64_t n = std::min<std::uint64_t>(view->size(), end - blockStart) - inBlock;
  const std::size_t found = linebreaks::findTerminator(bytes + inBlock, n, order);
  // No terminator in reach: the line goes on into another block, is too long, or is the
  // unterminated last one.
  if (found + unitSize_ > n) return false;
  const std::uint64_t at = inBlock + found;
  std::uint64_t next = start + found + unitSize_;
  if (linebreaks::unitAt(bytes + at, order) == kCr && next < dataEnd_) {
    // The CR is the last unit of the view, so whether an LF follows must be read from the next
    // block.
    if (at + 2 * unitSize_ > view->size()) return false;
    if (linebreaks::unitAt(bytes + at + unitSize_, order) == kLf) next += unitSize_;
  }
  line = LineExtent{start, start + found, next};
  return true;
}

Result<std::span<const std::uint8_t>> LineScanner::linesWithinBlock(std::uint64_t start, std::uint64_t end,
                                                                    std::size_t maxLines,
                                                                    std::vector<LineExtent>& lines) {
  lines.clear();
  const std::uint64_t blockSize = cache_.blockSize();
  const std::uint64_t blockStart = start / blockSize * blockSize;
  if (start <= dataStart_ || start >= dataEnd_ || start - blockStart < unitSize_)
    return std::span<const std::uint8_t>();
  auto view = cache_.block(start / blockSize, dataEnd_);
  if (!view) return view.error();
  const auto order = linebreaks::unitOrderOf(encoding_);
  const std::uint8_t* bytes = view->data();
  const std::uint64_t size = view->size();
  // Each further line starts right after a terminator just found. No other cache call happens in
  // this loop, so the returned bytes are those the extents were read from.
  for (std::uint64_t at = start; lines.size() < maxLines && at < end && at < dataEnd_;) {
    // As lineWithinBlock: a line after a terminator that ends in this block.
    const std::uint64_t inBlock = at - blockStart;
    if (size < inBlock + unitSize_ || !isTerminator(linebreaks::unitAt(bytes + inBlock - unitSize_, order)))
      break;
    if (!ring_.empty() && std::any_of(ring_.begin(), ring_.end(), [at](const LongLine& entry) {
          return entry.valid && entry.extent.start == at;
        })) {
      break;  // lineAt answers from its memory
    }
    std::uint64_t lineEnd = std::min(dataEnd_, at + maxLineLength_);
    if (lineEnd < dataEnd_) lineEnd += unitSize_;
    const std::uint64_t n = std::min<std::uint64_t>(size, lineEnd - blockStart) - inBlock;
    const std::size_t found = linebreaks::findTerminator(bytes + inBlock, n, order);
    // Stops without an error. The lines gathered so far stand, and the caller asks lineAt for the
    // one at `at`.
    if (found + unitSize_ > n) break;
    const std::uint64_t terminator = inBlock + found;
    std::uint64_t next = at + found + unitSize_;
    if (linebreaks::unitAt(bytes + terminator, order) == kCr && next < dataEnd_) {
      if (terminator + 2 * unitSize_ > size) break;
      if (linebreaks::unitAt(bytes + terminator + unitSize_, order) == kLf) next += unitSize_;
    }
    lines.push_back({at, at + found, next});
    at = next;
  }
  return view->subspan(start - blockStart);
}

Result<LineExtent> LineScanner::computeLine(std::uint64_t start) {
  auto inside = continuesLine(start);
  if (!inside) return inside.error();
  // A line that starts after a terminator is first tried whole, even across a multiple of the
  // maximum. With a maximum of 100, a line from 30 to an LF at 120 stays one line; were the LF at
  // 400, the first segment would be [30, 100).
  if (!*inside) {
    // A line that fits the maximum keeps its terminator even when that lies exactly at the maximum.
    std::uint64_t end = std::min(dataEnd_, start + maxLineLength_);
    if (end < dataEnd_) end += unitSize_;
    auto terminator = findForward(start, end);
    if (!terminator) return terminator.error();
    if (*terminator) return extentEndingAt(start, **terminator);
    if (end == dataEnd_) return LineExtent{start, dataEnd_, dataEnd_};
  }
  auto split = nextBlockStart(start);
  if (!split) return split.error();
  const std::uint64_t segmentEnd = std::min(*split, dataEnd_);
  // Includes the unit at the split, so a terminator lying there ends this segment instead of
  // forming an empty line of its own.
  const std::uint64_t searchEnd = *split >= dataEnd_ ? dataEnd_ : *split + unitSize_;
  auto terminator = findForward(start, searchEnd);
  if (!terminator) return terminator.error();
  if (*terminator) return extentEndingAt(start, **terminator);
  // A segment without a terminator: its text end and the next start are the same position.
  return LineExtent{start, segmentEnd, segmentEnd};
}

Result<LineExtent> LineScanner::lineAt(std::uint64_t start) {
  if (start < dataStart_ || start >= dataEnd_) {
    return makeError(ErrorKind::InvalidArgument, "LineScanner::lineAt: start outside data");
  }
  for (std::size_t i = 0; i < ring_.size(); ++i) {
    if (ring_[i].valid && ring_[i].extent.start == start && usable(ring_[i])) return ring_[i].extent;
  }
  LineExtent quick;
  auto decided = lineWithinBlock(start, quick);
  if (!decided) return decided.error();
  if (*decided) {
    // The terminator counts towards the length here, as it does in prevLineStart.
    if (quick.nextStart - quick.start >= kLongLineBytes) remember(quick);
    return quick;
  }
  auto extent = computeLine(start);
  if (extent && extent->nextStart - extent->start >= kLongLineBytes) remember(*extent);
  return extent;
}

Result<std::uint64_t> LineScanner::lineStartOf(std::uint64_t position) {
  if (dataStart_ >= dataEnd_) return makeError(ErrorKind::InvalidArgument, "LineScanner: no data");
  const std::uint64_t lastUnit = dataEnd_ - unitSize_;
  // Positions past the end are taken as the last unit, so asking with the data end gives the last
  // line.
  const std::uint64_t clipped = std::min(position, lastUnit);
  for (std::size_t i = 0; i < ring_.size(); ++i) {
    const LongLine& entry = ring_[i];
    if (entry.valid && entry.extent.start <= clipped && clipped < entry.extent.nextStart && usable(entry)) {
      return entry.extent.start;
    }
  }

  std::uint64_t b = alignDown(clipped);
  auto unit = unitAt(b);
  if (!unit) return unit.error();
  bool onTerminator = *unit == kCr;
  if (*unit == kLf) {
    // A CR LF pair belongs wholly to the line it ends.
    onTerminator = true;
    if (b > dataStart_) {
      auto before = unitAt(b - unitSize_);
      if (!before) return before.error();
      // Stepping onto the CR keeps the backward search from finding it and returning a start
      // between CR and LF.
      if (*before == kCr) b -= unitSize_;
    }
  }

  // For a line start exactly the maximum back, the terminator before it lies one unit further, so
  // the window must be wider than the maximum.
  const std::uint64_t window = maxLineLength_ + kBackwardSlack;
  const std::uint64_t from = b - dataStart_ > window ? alignDown(b - window) : dataStart_;
  auto found = findLastLineStart(from, b);
  if (!found) return found.error();
  std::optional<std::uint64_t> candidate = *found;
  // The window reached the data start without a terminator, so the first line holds `b`.
  if (!candidate && from == dataStart_) candidate = dataStart_;

  // A near start is not enough: the line may run on past the maximum and be cut. The forward
  // search confirms that it ends in time or runs out with the data; otherwise its segments decide.
  if (candidate && b - *candidate <= maxLineLength_) {
    std::uint64_t end = std::min(dataEnd_, *candidate + maxLineLength_);
    if (end < dataEnd_) end += unitSize_;
    auto terminator = findForward(b, end);
    if (!terminator) return terminator.error();
    if (*terminator || end == dataEnd_) return *candidate;
  }
  return segmentStartHolding(b, onTerminator, candidate);
}

std::optional<LineExtent> LineScanner::heldLineHolding(std::uint64_t position,
                                                       std::span<const std::uint8_t> held,
                                                       std::uint64_t heldStart) const {
  if (position < dataStart_ || position >= dataEnd_ || position < heldStart) return std::nullopt;
  const std::uint64_t b = alignDown(position);
  // Whole units of the data only: held bytes may begin inside one.
  const std::uint64_t lowest = heldStart <= dataStart_ ? dataStart_ : alignDown(heldStart + unitSize_ - 1);
  const std::uint64_t heldEnd = std::min(alignDown(heldStart + held.size()), dataEnd_);
  if (b < lowest || b + unitSize_ > heldEnd) return std::nullopt;
  // The entry may be outdated, but that is left to lineStartOf and lineAt, which check it with
  // `usable`.
  if (std::any_of(ring_.begin(), ring_.end(), [b](const LongLine& entry) {
        return entry.valid && entry.extent.start <= b && b < entry.extent.nextStart;
      })) {
    return std::nullopt;
  }
  const auto order = linebreaks::unitOrderOf(encoding_);
  const auto at = [&](std::uint64_t offset) { return held.data() + (offset - heldStart); };
  // A line end may be half of a pair, which needs the step back that lineStartOf makes.
  if (isTerminator(linebreaks::unitAt(at(b), order))) return std::nullopt;
  // The last line end before `b` in the window lineStartOf looks back over.
  const std::uint64_t window = maxLineLength_ + kBackwardSlack;
  const std::uint64_t from = b - dataStart_ > window ? alignDown(b - window) : dataStart_;
  const std::uint64_t lower = std::max(from, lowest);
  const std::size_t last = linebreaks::findLastTerminator(at(lower), b - lower, order);
  std::uint64_t start = dataStart_;
  if (last + unitSize_ <= b - lower) {
    start = lower + last + unitSize_;
  } else if (lower != dataStart_) {
    return std::nullopt;  // the held bytes begin too late, or the line is cut into segments
  }
  if (b - start > maxLineLength_) return std::nullopt;
  std::uint64_t end = std::min(dataEnd_, start + maxLineLength_);
  if (end < dataEnd_) end += unitSize_;
  // Searches no further than both the permitted line and the held bytes go.
  const std::uint64_t reach = std::min(end, heldEnd);
  const std::size_t found = linebreaks::findTerminator(at(b), reach - b, order);
  if (found + unitSize_ > reach - b) {
    // No terminator up to the data end, with all of it held and within the maximum: the
    // unterminated last line. If either limit stopped the search earlier, nothing is decided.
    if (reach == dataEnd_ && end == dataEnd_) return LineExtent{start, dataEnd_, dataEnd_};
    return std::nullopt;
  }
  const std::uint64_t terminator = b + found;
  std::uint64_t next = terminator + unitSize_;
  if (linebreaks::unitAt(at(terminator), order) == kCr && next < dataEnd_) {
    if (next + unitSize_ > heldEnd) return std::nullopt;
    if (linebreaks::unitAt(at(next), order) == kLf) next += unitSize_;
  }
  return LineExtent{start, terminator, next};
}

// The line holding `b` is longer than the maximum: the start of its segment. A terminator exactly at a
// split point belongs to the segment before it.
Result<std::uint64_t> LineScanner::segmentStartHolding(std::uint64_t b, bool onTerminator,
                                                       std::optional<std::uint64_t> candidate) {
  // Tries the multiples at or below `b` from the highest down. With a maximum of 100, a line from
  // 30 and its LF at 200, the cut at 200 is passed over because `b` is that terminator, and 100 is
  // the answer, as computeLine(100) also ends at 200.
  for (std::uint64_t k = b / maxLineLength_; k >= 1; --k) {
    auto split = safeSplit(k * maxLineLength_);
    if (!split) return split;
    // The cut was moved forward past `b`, so `b` still belongs to the segment before it.
    if (*split > b) continue;
    // The line itself begins at or after this cut, so no cut lies between its start and `b`.
    if (candidate && *candidate >= *split) return *candidate;
    if (*split != b || !onTerminator) return split;
  }
  return candidate.value_or(dataStart_);
}

Result<std::uint64_t> LineScanner::prevLineStart(std::uint64_t start) {
  // `start` is expected to be a line start or the data end; the unit before it then lies in the
  // line wanted.
  if (start <= dataStart_ || start > dataEnd_) {
    return makeError(ErrorKind::InvalidArgument, "LineScanner::prevLineStart: no previous line");
  }
  for (std::size_t i = 0; i < ring_.size(); ++i) {
    if (ring_[i].valid && ring_[i].extent.nextStart == start && usable(ring_[i]))
      return ring_[i].extent.start;
  }
  auto previous = lineStartOf(start - unitSize_);
  if (!previous) return previous;
  // A later segment of a cut line is found only after a search back over the whole maximum length,
  // however short the segment is: it is remembered as a long line is.
  bool remembered = start - *previous >= kLongLineBytes;
  if (!remembered) {
    auto continues = continuesLine(*previous);
    if (!continues) return continues.error();
    remembered = *continues;
  }
  if (remembered) {
    // Rebuilds the end of the text from the last units: with one-byte units, a start of 302 and CR
    // LF at 300 and 301, it becomes 300. A segment cut without a terminator keeps `start`.
    std::uint64_t contentEnd = start;
    auto last = unitAt(start - unitSize_);
    if (!last) return last.error();
    if (isTerminator(*last)) {
      contentEnd -= unitSize_;
      // The bound keeps the look back for a CR inside this line.
      if (*last == kLf && contentEnd >= *previous + unitSize_) {
        auto before = unitAt(contentEnd - unitSize_);
        if (!before) return before.error();
        if (*before == kCr) contentEnd -= unitSize_;
      }
    }
    remember({*previous, contentEnd, start});
  }
  return previous;
}

Result<std::uint64_t> LineScanner::lastLineStart() {
  if (dataStart_ >= dataEnd_) return makeError(ErrorKind::InvalidArgument, "LineScanner: no data");
  // When the data ends with a terminator, this is the line it ends, not an empty line after it.
  return lineStartOf(dataEnd_ - unitSize_);
}

Result<std::uint64_t> LineScanner::nextCharBoundary(std::uint64_t position) {
  if (position >= dataEnd_) return dataEnd_;
  return safeSplit(position);
}

Status LineScanner::readBytes(std::uint64_t start, std::uint64_t end, std::vector<std::uint8_t>& bytes) {
  end = std::min(end, dataEnd_);
  if (start >= end) {
    bytes.clear();
    return ok();
  }
  bytes.resize(end - start);  // every byte is written below, or the read fails
  auto copied = cache_.read(start, bytes, dataEnd_);
  if (!copied) return copied.error();
  // A short copy means the data no longer reaches the snapshot's end. `bytes` keeps its new size
  // then, so its content must not be used after an error.
  if (*copied < bytes.size()) return makeError(ErrorKind::FileChanged, "LineScanner::readBytes: short read");
  return ok();
}

Result<std::span<const std::uint8_t>> LineScanner::viewBytes(std::uint64_t start, std::uint64_t end,
                                                             std::vector<std::uint8_t>& scratch) {
  end = std::min(end, dataEnd_);
  if (start >= end) return std::span<const std::uint8_t>();
  const std::uint64_t blockSize = cache_.blockSize();
  // The end is exclusive, hence the minus one: with blocks of 4096, [4000, 4096) lies in one block
  // and needs no copy.
  if (start / blockSize != (end - 1) / blockSize) {
    if (Status read = readBytes(start, end, scratch); !read) return read.error();
    return std::span<const std::uint8_t>(scratch);
  }
  auto view = cache_.block(start / blockSize, dataEnd_);
  if (!view) return view.error();
  const std::uint64_t inBlock = start % blockSize;
  if (view->size() < inBlock + (end - start)) {
    return makeError(ErrorKind::FileChanged, "LineScanner::viewBytes: short read");
  }
  return view->subspan(inBlock, end - start);
}

// An entry cannot have changed when its line ended inside the data, or when the data has not moved.
bool LineScanner::usable(const LongLine& entry) const {
  // A line that reached the old end can change when data is added: more text may follow it, or an
  // LF may join its final CR. Such an entry holds only while the end is the same.
  return entry.extent.nextStart < entry.snapshotEnd || dataEnd_ == entry.snapshotEnd;
}

void LineScanner::remember(const LineExtent& extent) {
  for (std::size_t i = 0; i < ring_.size(); ++i) {
    // A line already known is refreshed in its slot, so no two entries share a start and the next
    // slot to overwrite stays as it was.
    if (ring_[i].valid && ring_[i].extent.start == extent.start) {
      ring_[i] = {extent, dataEnd_, true};
      return;
    }
  }
  if (ring_.size() < kLongLineSlots) {
    ring_.push_back({extent, dataEnd_, true});
  } else {
    ring_[ringNext_] = {extent, dataEnd_, true};
  }
  // Advances while the ring still grows as well, so it is back at 0, the oldest entry, when the
  // last slot has been filled.
  ringNext_ = (ringNext_ + 1) % kLongLineSlots;
}

void LineScanner::forgetLongLines() {
  ring_.clear();
  ringNext_ = 0;
}

std::u16string lineExcerpt(std::u16string_view text, std::size_t position, bool showSoh) {
  std::u16string excerpt;
  std::size_t from = 0;
  // The leading "…" takes a unit's place: a cut of a single unit would only hide that unit behind it.
  if (position > kExcerptLead + 1 && text.size() > kExcerptUnits) {
    // Position 100 in a text of 1000 units begins the excerpt at 76. The minimum covers a position
    // beyond the text, which leaves just the ellipsis.
    from = std::min(position - kExcerptLead, text.size());
    // Never begin with the low half of a pair.
    if (from > 0 && from < text.size() && isLowSurrogate(text[from]) && isHighSurrogate(text[from - 1]))
      ++from;
    excerpt.push_back(kEllipsis);
  }
  // Written in place: this runs for every stored hit of a search.
  const std::size_t lead = excerpt.size();
  // The leading ellipsis uses up one unit of the limit: from 76 the copy ends at 76 + 159 = 235.
  const std::size_t end = std::min(text.size(), from + (kExcerptUnits - lead));
  excerpt.resize(lead + (end - from));
  char16_t* out = excerpt.data() + lead;
  for (std::size_t i = from; i < end; ++i) {
    const char16_t unit = text[i];
    // SOH is tested first, since the test for control characters below would turn it into a space
    // regardless of `showSoh`.
    if (unit == 0x0001)
      *out++ = showSoh ? u'|' : u' ';
    else
      *out++ = unit < 0x20 || unit == 0x7F ? u' ' : unit;
  }
  if (end < text.size()) {
    // The ellipsis takes the last unit's place; when that was the low half of a pair the high half goes too.
    excerpt.pop_back();
    if (!excerpt.empty() && isHighSurrogate(excerpt.back())) excerpt.pop_back();
    excerpt.push_back(kEllipsis);
  } else if (!excerpt.empty() && isHighSurrogate(excerpt.back())) {
    // The text itself ends with half a pair; it is dropped so that the excerpt does not end in a
    // broken character.
    excerpt.pop_back();
  }
  return excerpt;
}

}  // namespace qv
