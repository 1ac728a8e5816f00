#pragma once
// The whole physical line at the caret, joined from the pieces the scanner cuts long lines into: its
// bounds, and its text (or, for a line too long to decode whole, a window of it around the caret) with a
// byte offset per unit. Bounded walks, so a line of gigabytes costs at most the limits' reads.

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/Result.h"
#include "sources/lines/LineScanner.h"

namespace qv {

struct WholeLineLimits {
  std::uint64_t maxTextBytes = 1'048'576;    // the longest line decoded whole
  std::uint64_t maxWindowBytes = 1'048'576;  // the largest window decoded otherwise
  std::uint64_t maxScanBytes = 16'777'216;   // how far the walks for the start and the end may go
};

struct WholeLine {
  std::uint64_t start = 0;
  bool startKnown = false;
  std::uint64_t end = 0;  // the end of the content, before the terminator
  bool endKnown = false;
  bool terminated = false;  // false for the data's last line, which may still grow
  std::uint64_t textStart = 0;
  std::uint64_t textEnd = 0;
  bool textIsWholeLine = false;  // clear for a window
  std::u16string text;
  std::vector<std::uint32_t> byteOffsets;  // per unit of `text`, from `textStart`
  std::uint64_t codePoints = 0;
  bool hasCodePoints = false;
};

// What an earlier answer found, handed back so that a caret moving inside the same line walks nothing.
struct WholeLineHint {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool terminated = false;
};

// `pieceStart` is the start of the line piece holding `caret`. On a scanner error the result keeps what
// was set before it.
Status readWholeLineText(LineScanner& scanner, std::uint64_t pieceStart, std::uint64_t caret,
                         const WholeLineLimits& limits, WholeLine& result, const WholeLineHint* hint,
                         std::vector<std::uint8_t>& scratch);

}  // namespace qv
