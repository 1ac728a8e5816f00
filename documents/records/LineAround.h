#pragma once
// The whole physical line around a position: the scanner cuts long lines into pieces, this joins them.

#include <cstdint>
#include <optional>

#include "core/base/Result.h"
#include "sources/lines/LineScanner.h"

namespace qv {

struct LineSpan {
  std::uint64_t start = 0;
  std::uint64_t contentEnd = 0;  // before the terminator
  bool terminated = false;       // false for the last line of the data
};

// Nothing when the line reaches more than `limit` bytes before or after the position.
Result<std::optional<LineSpan>> findLineAround(LineScanner& scanner, std::uint64_t position,
                                               std::uint64_t limit);

// The start of the physical line holding the piece that starts at `pieceStart`, walking back over pieces;
// nothing once the walk reaches more than `limit` bytes before `reference`.
Result<std::optional<std::uint64_t>> findTrueLineStart(LineScanner& scanner, std::uint64_t pieceStart,
                                                       std::uint64_t reference, std::uint64_t limit);

// The last piece of the physical line whose piece starts at `pieceStart`, walking forward over pieces;
// nothing once the walk reaches more than `limit` bytes after `reference`.
Result<std::optional<LineExtent>> findLineEnd(LineScanner& scanner, std::uint64_t pieceStart,
                                              std::uint64_t reference, std::uint64_t limit);

// The pieces the scanner gave for one physical line end without a terminator, except the last.
inline bool hasTerminator(const LineExtent& line) {
  return line.contentEnd != line.nextStart;
}

}  // namespace qv
