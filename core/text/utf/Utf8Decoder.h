#pragma once
// The one UTF-8 decoder behind every conversion of bytes to UTF-16 text: the whole-text conversions, the
// lenient reader of stored JSON text and the line decoder of the sources.

#include <cstddef>
#include <cstdint>

namespace qv {

// How much of a broken sequence one U+FFFD stands for.
enum class Utf8Recovery : std::uint8_t {
  MaximalSubpart,  // the longest prefix that could have begun a valid sequence (at least its lead byte)
  LeadByteOnly,    // only the lead byte: the bytes after it are read again as sequences of their own
};

// How far the sequence at the start of [bytes, bytes + size) (not empty) goes: the bytes that could still
// begin a valid sequence (at least 1), and whether they are one.
struct Utf8SequenceScan {
  std::size_t accepted;
  bool complete;
};
Utf8SequenceScan scanUtf8Sequence(const std::uint8_t* bytes, std::size_t size);

// The length of the sequence a byte begins: 1 for ASCII, 2 to 4, or 0 when it cannot begin one.
std::size_t utf8SequenceLength(std::uint8_t lead);

// Decodes `size` bytes into `out`, which needs room for `size` units (UTF-8 never gives more units than
// bytes), and gives the number of units written. With `offsets` (room for `size` entries as well), each
// unit also gets the offset of the first byte of the character it came from. Overlong forms, surrogates,
// values above U+10FFFF and truncated sequences become U+FFFD; nothing fails.
std::size_t decodeUtf8(const std::uint8_t* bytes, std::size_t size, char16_t* out, std::uint32_t* offsets,
                       Utf8Recovery recovery);

// The same, one byte at a time: the reference the vector path is checked against.
std::size_t decodeUtf8Scalar(const std::uint8_t* bytes, std::size_t size, char16_t* out,
                             std::uint32_t* offsets, Utf8Recovery recovery);

}  // namespace qv
