#pragma once
// The vector searches for line ends (LF, CR, CR LF) shared by the line scanner and the line index.

#include <cstddef>
#include <cstdint>

#include "sources/text/TextEncoding.h"

namespace qv::linebreaks {

enum class UnitOrder : std::uint8_t { Byte, Utf16Le, Utf16Be };

inline constexpr char16_t kLf = 0x0A;
inline constexpr char16_t kCr = 0x0D;
// How far ahead of its loads a vector scan of text (a line-feed count, a needle's counted search) asks for
// it. Read from a map of the file's pages, the text comes from memory rather than the cache a read fills,
// and the processor's own prefetcher stops at each page: asked for a page ahead, the bytes are on their
// way before the loads reach them.
inline constexpr std::size_t kPrefetchAheadBytes = 4096;

inline UnitOrder unitOrderOf(const TextEncoding& encoding) {
  switch (encoding.kind) {
    case EncodingKind::Utf16Le:
      return UnitOrder::Utf16Le;
    case EncodingKind::Utf16Be:
      return UnitOrder::Utf16Be;
    default:
      return UnitOrder::Byte;
  }
}

inline std::size_t unitBytes(UnitOrder order) {
  return order == UnitOrder::Byte ? 1 : 2;
}

inline char16_t unitAt(const std::uint8_t* p, UnitOrder order) {
  switch (order) {
    case UnitOrder::Byte:
      return p[0];
    case UnitOrder::Utf16Le:
      return static_cast<char16_t>(p[0] | (p[1] << 8));
    case UnitOrder::Utf16Be:
      return static_cast<char16_t>((p[0] << 8) | p[1]);
  }
  return 0;
}

inline bool isTerminator(char16_t unit) {
  return unit == kLf || unit == kCr;
}

// Byte offset of the first LF or CR unit in the first `n` bytes, or `n` cut to whole units when there is
// none.
std::size_t findTerminator(const std::uint8_t* data, std::size_t n, UnitOrder order);

// Byte offset of the last LF or CR unit in the first `n` bytes (cut to whole units), or `n` so cut when
// there is none.
std::size_t findLastTerminator(const std::uint8_t* data, std::size_t n, UnitOrder order);

// As countLineEnds, a unit at a time: for a few bytes (a match's own), where setting up the vector count
// costs more than the walk.
inline std::uint64_t walkLineEnds(const std::uint8_t* data, std::size_t n, UnitOrder order, bool& lastWasCR) {
  const std::size_t unit = unitBytes(order);
  std::uint64_t count = 0;
  for (std::size_t i = 0; i + unit <= n; i += unit) {
    const char16_t u = unitAt(data + i, order);
    count += u == kCr || (u == kLf && !lastWasCR) ? 1 : 0;
    lastWasCR = u == kCr;
  }
  return count;
}

// Line ends among the whole units of the first `n` bytes, each CR counted where it stands and an LF right
// after a CR not counted again. `lastWasCR` says whether the unit before `data` was a CR and comes back
// saying whether the last unit was one.
std::uint64_t countLineEnds(const std::uint8_t* data, std::size_t n, UnitOrder order, bool& lastWasCR);
// The same for a caller that counts one text in many short pieces: `textCr` says whether an earlier piece
// showed a CR (the count is then exact from the start; without one line feeds are summed from the first
// unit, where the count alone looks at its first bytes exactly for a CR) and comes back true once a
// piece has shown one. It changes what is done, never the count.
std::uint64_t countLineEnds(const std::uint8_t* data, std::size_t n, UnitOrder order, bool& lastWasCR,
                            bool& textCr);

}  // namespace qv::linebreaks
