/*
 * Reads the physical line around a caret as text, with a byte offset for each unit and a count of
 * code points. The line's bounds come from a hint or from limited scans in both directions. A line
 * with known bounds that is short enough is taken whole; otherwise a window grows around the
 * caret's piece. Either range is then decoded piece by piece. A bound that lies beyond the scan
 * limit is no error: it is left marked as not known.
 */
#include "documents/caretline/WholeLine.h"

#include <algorithm>

#include "core/text/find/CharClass.h"
#include "documents/records/LineAround.h"

namespace qv {

namespace {

void clearResult(WholeLine& result) {
  // The two buffers are moved out and back so that their storage can be used again while the other
  // fields return to their defaults. They still hold the old contents then, hence the clearing.
  result = WholeLine{.text = std::move(result.text), .byteOffsets = std::move(result.byteOffsets)};
  result.text.clear();
  result.byteOffsets.clear();
}

Status findStart(LineScanner& scanner, std::uint64_t pieceStart, const WholeLineLimits& limits,
                 WholeLine& result) {
  auto start = findTrueLineStart(scanner, pieceStart, pieceStart, limits.maxScanBytes);
  if (!start) return start.error();
  if (*start) {
    result.start = **start;
    result.startKnown = true;
  }
  return ok();
}

Status findEnd(LineScanner& scanner, const LineExtent& caretPiece, const WholeLineLimits& limits,
               WholeLine& result) {
  LineExtent piece = caretPiece;
  std::uint64_t walked = 0;
  while (!hasTerminator(piece) && piece.nextStart < scanner.dataEnd()) {
    // Counts the pieces already passed, not the one about to be fetched. With a limit of 100 and
    // pieces of 60 bytes the second piece is still looked at (60), the third is not (120), and the
    // end stays unknown.
    walked += piece.nextStart - piece.start;
    if (walked > limits.maxScanBytes) return ok();
    auto next = scanner.lineAt(piece.nextStart);
    if (!next) return next.error();
    piece = *next;
  }
  result.end = piece.contentEnd;
  result.endKnown = true;
  // False when the line ends only because the data does.
  result.terminated = hasTerminator(piece);
  return ok();
}

// Grows the caret's piece forwards and backwards in turn, a piece at a time, while the line goes on and
// the window stays within its limit.
Status growWindow(LineScanner& scanner, const LineExtent& caretPiece, const WholeLineLimits& limits,
                  WholeLine& result) {
  // The caret's piece is kept even if it alone exceeds the limit, since only growth is checked.
  // With a limit of 100 and unterminated pieces of 30 bytes the window grows forward to 60 and
  // backward to 90, then both directions stop.
  std::uint64_t windowStart = caretPiece.start;
  LineExtent last = caretPiece;
  bool forward = true;
  bool backward = true;
  while (forward || backward) {
    if (forward) {
      // Set again only when a piece was added, so a direction that has stopped is not tried again.
      forward = false;
      if (!hasTerminator(last) && last.nextStart < scanner.dataEnd()) {
        auto next = scanner.lineAt(last.nextStart);
        if (!next) return next.error();
        if (next->contentEnd - windowStart <= limits.maxWindowBytes) {
          last = *next;
          forward = true;
        }
      }
    }
    if (backward) {
      backward = false;
      bool inside = false;
      // A known start settles this by comparison, without asking the scanner.
      if (result.startKnown) {
        inside = windowStart > result.start;
      } else {
        auto continues = scanner.continuesLine(windowStart);
        if (!continues) return continues.error();
        inside = *continues;
      }
      if (inside) {
        auto previous = scanner.prevLineStart(windowStart);
        if (!previous) return previous.error();
        if (last.contentEnd - *previous <= limits.maxWindowBytes) {
          windowStart = *previous;
          backward = true;
        }
      }
    }
  }
  result.textStart = windowStart;
  result.textEnd = last.contentEnd;
  return ok();
}

Status decodeRange(LineScanner& scanner, WholeLine& result, std::vector<std::uint8_t>& scratch) {
  std::vector<std::uint32_t> offsets;
  for (std::uint64_t at = result.textStart; at < result.textEnd && at < scanner.dataEnd();) {
    auto piece = scanner.lineAt(at);
    if (!piece) return piece.error();
    // Ends at the piece's content, so terminators inside the range do not reach the text.
    const std::uint64_t partEnd = std::min(piece->contentEnd, result.textEnd);
    if (auto read = scanner.readBytes(piece->start, partEnd, scratch); !read) return read;
    std::size_t length = scratch.size();
    // Only at the end of the data can no later bytes complete the tail, so it is left out there.
    if (partEnd >= scanner.dataEnd()) length -= incompleteTailLength(scanner.encoding(), scratch);
    offsets.clear();
    decodeLineBytes(scanner.encoding(), std::span<const std::uint8_t>(scratch.data(), length), result.text,
                    &offsets);
    // The decoder counts offsets from the piece, the result from the range: for a piece at 1000 in
    // a range from 900, offset 4 becomes 104. The sum has 32 bits, so the limits must keep a range
    // below 4 GiB.
    const auto distance = static_cast<std::uint32_t>(piece->start - result.textStart);
    for (std::uint32_t offset : offsets) result.byteOffsets.push_back(distance + offset);
    // A piece that does not advance would repeat this loop forever.
    if (piece->nextStart <= at) break;
    at = piece->nextStart;
  }
  return ok();
}

}  // namespace

Status readWholeLineText(LineScanner& scanner, std::uint64_t pieceStart, std::uint64_t caret,
                         const WholeLineLimits& limits, WholeLine& result, const WholeLineHint* hint,
                         std::vector<std::uint8_t>& scratch) {
  clearResult(result);
  const std::uint64_t dataStart = scanner.dataStart();
  const std::uint64_t dataEnd = scanner.dataEnd();
  // Empty data is a complete line of no text. It must return here, because the clamp below needs
  // room for at least one unit.
  if (dataStart >= dataEnd) {
    result.start = result.end = result.textStart = result.textEnd = dataStart;
    result.startKnown = result.endKnown = result.textIsWholeLine = result.hasCodePoints = true;
    return ok();
  }

  // A caret at the end of the data moves back one unit, so that the piece looked up holds data:
  // with data from 0 to 10 and two-byte units, 10 becomes 8.
  const std::uint64_t clampedCaret = std::clamp(caret, dataStart, dataEnd - scanner.unitSize());
  auto caretStart = scanner.lineStartOf(clampedCaret);
  if (!caretStart) return caretStart.error();
  auto caretPiece = scanner.lineAt(*caretStart);
  if (!caretPiece) return caretPiece.error();

  // A hint replaces both scans only if it covers the piece start and the caret and ends within the
  // data. A hint of 100 to 500 serves a caret at 500, but not one at 501.
  if (hint != nullptr && pieceStart >= hint->start && caret <= hint->end && hint->end <= dataEnd) {
    result.start = hint->start;
    result.end = hint->end;
    result.terminated = hint->terminated;
    result.startKnown = result.endKnown = true;
  } else {
    if (auto found = findStart(scanner, pieceStart, limits, result); !found) return found;
    if (auto found = findEnd(scanner, *caretPiece, limits, result); !found) return found;
  }

  if (result.startKnown && result.endKnown && result.end - result.start <= limits.maxTextBytes) {
    result.textStart = result.start;
    result.textEnd = result.end;
    result.textIsWholeLine = true;
  } else if (auto grown = growWindow(scanner, *caretPiece, limits, result); !grown) {
    return grown;
  }

  if (auto decoded = decodeRange(scanner, result, scratch); !decoded) return decoded;
  // A surrogate pair counts once, through its high half, so a letter and an emoji stored as a pair
  // are three units but two code points.
  result.codePoints = static_cast<std::uint64_t>(std::count_if(
      result.text.begin(), result.text.end(), [](char16_t unit) { return !isLowSurrogate(unit); }));
  result.hasCodePoints = true;
  return ok();
}

}  // namespace qv
