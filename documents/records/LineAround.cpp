/*
 * Finds the physical line around a position by walking back over the scanner's pieces to the true
 * start and forward to the piece with the terminator. Both walks begin at the piece holding the
 * position and measure their reach from the position itself. An error means a scan failed, while
 * an empty result means the limit was passed.
 */
#include "documents/records/LineAround.h"

#include <algorithm>

namespace qv {

Result<std::optional<std::uint64_t>> findTrueLineStart(LineScanner& scanner, std::uint64_t pieceStart,
                                                       std::uint64_t reference, std::uint64_t limit) {
  std::uint64_t start = pieceStart;
  for (;;) {
    auto inside = scanner.continuesLine(start);
    if (!inside) return inside.error();
    if (!*inside) return std::optional<std::uint64_t>(start);
    auto previous = scanner.prevLineStart(start);
    if (!previous) return previous.error();
    start = *previous;
    // Comparing first keeps the unsigned subtraction from wrapping. With reference 1000 and limit
    // 100, a start of 900 is still accepted and 899 gives up.
    if (reference > start && reference - start > limit) return std::optional<std::uint64_t>();
  }
}

Result<std::optional<LineExtent>> findLineEnd(LineScanner& scanner, std::uint64_t pieceStart,
                                              std::uint64_t reference, std::uint64_t limit) {
  auto piece = scanner.lineAt(pieceStart);
  if (!piece) return piece.error();
  while (!hasTerminator(*piece) && piece->nextStart < scanner.dataEnd()) {
    // Stops before scanning another piece. The subtraction is unsigned, so the reference must not
    // lie beyond the end of the first piece.
    if (piece->nextStart - reference > limit) return std::optional<LineExtent>();
    piece = scanner.lineAt(piece->nextStart);
    if (!piece) return piece.error();
  }
  // The last piece is measured by its content, without the terminator. A position inside the
  // terminator lies after contentEnd, and the first test keeps that case from wrapping.
  if (piece->contentEnd > reference && piece->contentEnd - reference > limit)
    return std::optional<LineExtent>();
  return std::optional<LineExtent>(*piece);
}

Result<std::optional<LineSpan>> findLineAround(LineScanner& scanner, std::uint64_t position,
                                               std::uint64_t limit) {
  // A position outside the data is moved to its nearest end, so it finds the first or last line
  // instead of failing.
  const std::uint64_t clamped = std::clamp(position, scanner.dataStart(), scanner.dataEnd());
  auto pieceStart = scanner.lineStartOf(clamped);
  if (!pieceStart) return pieceStart.error();

  auto start = findTrueLineStart(scanner, *pieceStart, clamped, limit);
  if (!start) return start.error();
  if (!*start) return std::optional<LineSpan>();

  auto end = findLineEnd(scanner, *pieceStart, clamped, limit);
  if (!end) return end.error();
  if (!*end) return std::optional<LineSpan>();
  return std::optional<LineSpan>(LineSpan{**start, (*end)->contentEnd, hasTerminator(**end)});
}

}  // namespace qv
