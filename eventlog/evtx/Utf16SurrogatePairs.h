#pragma once
// The libuna that libevtx carries (20181227) decodes a UTF-16 surrogate pair 0x3FF short of its code
// point: U+1F600 comes out as U+1F201 and U+10000 as U+FC01, so every character outside the Basic
// Multilingual Plane in an event's text became another. Its two calls that decode a character of UTF-16
// are answered here for a unit outside the surrogates and a valid pair, and for a high surrogate before
// a unit that is no low surrogate (libuna swallows that unit with it; here it is U+FFFD alone and the
// unit after it is read next); everything else (a lone low surrogate, a high one at the end, input cut
// short, a missing argument, an unknown byte order) is left to libuna, which answers it, its error
// included, in its own way. Every executable that reads saved logs puts these in place of libuna's own:
// for the shared libevtx it loads, eventlog/exported/LoadedUtf16Characters.h; for the front's linked
// copy, cli/front/LinkedUtf16Streams.cpp. Inline: libevtx asks for every character of an event's text
// one call at a time, and the common answer must cost no more than libuna's own.

#include <cstddef>
#include <cstdint>

namespace qv {

// libuna's byte orders of a UTF-16 stream.
inline constexpr int kUtf16BigEndianStream = 'b';
inline constexpr int kUtf16LittleEndianStream = 'l';

namespace utf16detail {

// libuna refuses a size past the signed range (its SSIZE_MAX) before it reads anything: left to it.
inline constexpr std::size_t kMostSize = PTRDIFF_MAX;
inline constexpr std::uint32_t kReplacementCharacter = 0xFFFD;

inline std::uint32_t streamUnit(const std::uint8_t* bytes, int byteOrder) {
  return byteOrder == kUtf16LittleEndianStream ? bytes[0] | (bytes[1] << 8) : (bytes[0] << 8) | bytes[1];
}

// The character of the units `unitAt(0)` (and `unitAt(1)`, where `more` says there is one), and how many
// units it takes: a unit outside the surrogates is its own character; a pair its code point; a high
// surrogate before any other unit U+FFFD alone (libuna took that unit with it, so the letter or the pair
// after a stray high surrogate was lost). 0, for libuna to answer, for a low surrogate first or a high
// surrogate with nothing after it.
template <typename UnitAt>
inline std::size_t characterAt(UnitAt unitAt, bool more, std::uint32_t* character) {
  const std::uint32_t first = unitAt(0);
  if (first < 0xD800 || first > 0xDFFF) {
    *character = first;
    return 1;
  }
  if (first > 0xDBFF || !more) return 0;
  const std::uint32_t next = unitAt(1);
  if (next < 0xDC00 || next > 0xDFFF) {
    *character = kReplacementCharacter;
    return 1;
  }
  *character = 0x10000 + ((first - 0xD800) << 10) + (next - 0xDC00);
  return 2;
}

}  // namespace utf16detail

// As libuna_unicode_character_copy_from_utf16_stream, for the character at byte `*index` of `stream`: writes
// its code point to `*character` and moves `*index` past it; for a high surrogate followed by something
// else (within the stream), U+FFFD and `*index` past the high surrogate only. False, with nothing
// written, for what is left to libuna.
inline bool decodeUtf16StreamCharacter(std::uint32_t* character, const std::uint8_t* stream,
                                       std::size_t streamSize, std::size_t* index, int byteOrder) {
  if (character == nullptr || stream == nullptr || index == nullptr || streamSize > utf16detail::kMostSize)
    return false;
  if (byteOrder != kUtf16LittleEndianStream && byteOrder != kUtf16BigEndianStream) return false;
  if (*index >= streamSize || streamSize - *index < 2) return false;
  const std::uint8_t* at = stream + *index;
  const auto unit = [&](std::size_t n) { return utf16detail::streamUnit(at + 2 * n, byteOrder); };
  const std::size_t units = utf16detail::characterAt(unit, streamSize - *index >= 4, character);
  *index += 2 * units;
  return units != 0;
}

// As libuna_unicode_character_copy_from_utf16, for the character at unit `*index` of `string`.
inline bool decodeUtf16Character(std::uint32_t* character, const std::uint16_t* string,
                                 std::size_t stringUnits, std::size_t* index) {
  if (character == nullptr || string == nullptr || index == nullptr || stringUnits > utf16detail::kMostSize)
    return false;
  if (*index >= stringUnits) return false;
  const std::uint16_t* at = string + *index;
  const auto unit = [&](std::size_t n) -> std::uint32_t { return at[n]; };
  const std::size_t units = utf16detail::characterAt(unit, stringUnits - *index >= 2, character);
  *index += units;
  return units != 0;
}

}  // namespace qv
