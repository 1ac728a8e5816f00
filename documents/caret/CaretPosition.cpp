#include "documents/caret/CaretPosition.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/text/find/CharClass.h"
#include "documents/caret/CodePointCount.h"
#include "sources/text/TextEncoding.h"

namespace qv {

namespace {

// The caret's piece, decoded whole or, for a long piece, around the caret.
struct DecodedPiece {
  std::u16string text;
  std::vector<std::uint32_t> offsets;  // from the piece start
  std::uint64_t decodedEnd = 0;        // document position after the decoded units
  std::uint64_t codePointsBefore = 0;  // in the piece, before the decoded part
};

Status decodePiece(LineScanner& scanner, RowLayoutCache& layouts, const RowLayoutCache* shown,
                   const LineExtent& piece, std::uint64_t caret, std::uint32_t tabWidth, DecodedPiece& out) {
  if (piece.contentEnd - piece.start <= RowLayout::kPieceBytes) {
    std::vector<std::uint8_t> bytes;
    if (const Status read = scanner.readBytes(piece.start, piece.contentEnd, bytes); !read) return read;
    decodeLineBytes(scanner.encoding(), bytes, out.text, &out.offsets);
    out.decodedEnd = piece.contentEnd;
    return ok();
  }
  // Units and code points do not depend on the tab width or the wrap a layout was made for.
  std::shared_ptr<const RowLayout> layout = shown == nullptr ? nullptr : shown->find(scanner, piece);
  if (!layout) {
    auto built = layouts.get(scanner, piece, tabWidth);
    if (!built) return built.error();
    layout = std::move(*built);
  }
  RowSegment segment;
  if (const Status read = layout->segmentAroundOffset(scanner, caret, segment); !read) return read;
  out.text = std::move(segment.text);
  out.offsets = std::move(segment.unitOffsets);
  out.decodedEnd = piece.start + segment.byteEnd;
  out.codePointsBefore = segment.startCodePoint;
  return ok();
}

struct LineBase {
  std::uint64_t lineStart = 0;
  std::uint64_t codePointsBefore = 0;  // from the line start to the piece start
};

// Counts forward from the piece to the cache's piece of the same line, when that is near.
Result<std::optional<LineBase>> countForwardToCache(LineScanner& scanner, const ColumnCache& cache,
                                                    std::uint64_t pieceStart) {
  if (!cache.valid || pieceStart >= cache.position || pieceStart < cache.lineStart ||
      cache.position - pieceStart > kCaretWalkBytes) {
    return std::optional<LineBase>();
  }
  std::vector<std::uint8_t> bytes;
  std::u16string text;
  std::uint64_t counted = 0;
  std::uint64_t at = pieceStart;
  while (at < cache.position) {
    auto piece = scanner.lineAt(at);
    if (!piece) return piece.error();
    if (piece->nextStart > piece->contentEnd || piece->nextStart <= at) break;  // the line ended first
    auto n = countCodePoints(scanner, piece->start, piece->contentEnd, bytes, text);
    if (!n) return n.error();
    counted += *n;
    at = piece->nextStart;
  }
  if (at != cache.position || counted > cache.codePointsBefore) return std::optional<LineBase>();
  return std::optional<LineBase>(LineBase{cache.lineStart, cache.codePointsBefore - counted});
}

// Walks back piece by piece to the line start, the cache's piece or the walking limit. A walk that gives
// up leaves in `lowest` the last piece start it found inside the line.
Result<std::optional<LineBase>> countBackToLineStart(LineScanner& scanner, const ColumnCache& cache,
                                                     std::uint64_t pieceStart, std::uint64_t& lowest) {
  std::vector<std::uint8_t> bytes;
  std::u16string text;
  std::uint64_t counted = 0;
  std::uint64_t at = pieceStart;
  for (;;) {
    if (cache.valid && at == cache.position)
      return std::optional<LineBase>(LineBase{cache.lineStart, counted + cache.codePointsBefore});
    auto inside = scanner.continuesLine(at);
    if (!inside) return inside.error();
    if (!*inside) return std::optional<LineBase>(LineBase{at, counted});
    lowest = at;
    auto previous = scanner.prevLineStart(at);
    if (!previous) return previous.error();
    if (pieceStart - *previous > kCaretWalkBytes) return std::optional<LineBase>();
    auto n = countCodePoints(scanner, *previous, at, bytes, text);
    if (!n) return n.error();
    counted += *n;
    at = *previous;
  }
}

// Whether countBackToLineStart from `pieceStart`, a piece of the cache's given-up line at or after
// `walkLow`, would give up: the pieces down to `walkLow` are known to continue the line (and none of them
// is the cache's piece), so only those below are looked at, and none is counted. `lowest` as there.
Result<bool> walkGivesUp(LineScanner& scanner, const ColumnCache& cache, std::uint64_t pieceStart,
                         std::uint64_t& lowest) {
  std::uint64_t at = cache.walkLow;
  lowest = at;
  for (;;) {
    auto previous = scanner.prevLineStart(at);
    if (!previous) return previous.error();
    if (pieceStart - *previous > kCaretWalkBytes) return true;
    at = *previous;
    if (cache.valid && at == cache.position) return false;
    auto inside = scanner.continuesLine(at);
    if (!inside) return inside.error();
    if (!*inside) return false;
    lowest = at;
  }
}

// The walk back from the caret's piece, none when it gave up (noted in the cache); a walk known to give up
// is not made.
Result<std::optional<LineBase>> walkBack(LineScanner& scanner, ColumnCache& cache, std::uint64_t pieceStart) {
  const bool inGivenUpLine = cache.walkGaveUp && pieceStart >= cache.walkLow && pieceStart <= cache.walkHigh;
  if (inGivenUpLine && pieceStart >= cache.walkGivesUpFrom) return std::optional<LineBase>();
  std::uint64_t lowest = pieceStart;
  if (inGivenUpLine) {
    auto givesUp = walkGivesUp(scanner, cache, pieceStart, lowest);
    if (!givesUp) return givesUp.error();
    if (!*givesUp) return countBackToLineStart(scanner, cache, pieceStart, lowest);
  } else {
    auto base = countBackToLineStart(scanner, cache, pieceStart, lowest);
    if (!base || *base) return base;
  }
  // Later pieces of the line give up too: its start is further from them.
  if (!inGivenUpLine) cache.walkHigh = pieceStart;
  cache.walkGaveUp = true;
  cache.walkLow = std::min(lowest, inGivenUpLine ? cache.walkLow : lowest);
  cache.walkGivesUpFrom = pieceStart;
  return std::optional<LineBase>();
}

}  // namespace

Result<CaretPosition> caretPosition(LineScanner& scanner, RowLayoutCache& layouts, ColumnCache& cache,
                                    std::uint64_t generation, std::uint64_t caret, std::uint32_t tabWidth,
                                    const RowLayoutCache* shown) {
  if (cache.generation != generation) cache = ColumnCache{false, 0, 0, 0, generation, false, 0, 0, 0};
  caret = std::clamp(caret, scanner.dataStart(), std::max(scanner.dataStart(), scanner.dataEnd()));
  auto start = scanner.lineStartOf(caret);
  if (!start) return start.error();
  auto piece = scanner.lineAt(*start);
  if (!piece) return piece.error();

  DecodedPiece decoded;
  if (const Status read = decodePiece(scanner, layouts, shown, *piece, caret, tabWidth, decoded); !read)
    return read.error();
  caret = std::clamp(caret, piece->start, std::max(piece->start, decoded.decodedEnd));
  const auto relative = static_cast<std::uint32_t>(caret - piece->start);
  const std::size_t unit = static_cast<std::size_t>(
      std::lower_bound(decoded.offsets.begin(), decoded.offsets.end(), relative) - decoded.offsets.begin());

  CaretPosition out;
  out.pieceStart = piece->start;
  out.pieceEnd = piece->contentEnd;
  out.pieceNext = piece->nextStart;
  out.unitOffset = unit < decoded.offsets.size()
                       ? decoded.offsets[unit]
                       : static_cast<std::uint32_t>(decoded.decodedEnd - piece->start);
  const std::uint64_t inPiece =
      decoded.codePointsBefore + countCodePoints(std::u16string_view(decoded.text).substr(0, unit));

  auto base = countForwardToCache(scanner, cache, piece->start);
  if (!base) return base.error();
  if (!*base) {
    base = walkBack(scanner, cache, piece->start);
    if (!base) return base.error();
  }
  if (*base) {
    const LineBase& found = **base;
    out.lineStart = found.lineStart;
    out.column = found.codePointsBefore + inPiece + 1;
    out.exact = true;
    cache =
        ColumnCache{true, piece->start, found.lineStart, found.codePointsBefore, generation, false, 0, 0, 0};
  }
  return out;
}

}  // namespace qv
