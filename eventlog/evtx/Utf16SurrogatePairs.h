#pragma once
// The libuna that libevtx carries (20181227) decodes a UTF-16 surrogate pair 0x3FF short of its code
// point: U+1F600 comes out as U+1F201 and U+10000 as U+FC01, so every character outside the Basic
// Multilingual Plane in an event's text became another. Its two calls that decode a character of UTF-16
// are answered here for a unit outside the surrogates and a valid pair, and for a high surrogate before
// a unit that is no low surrogate (libuna swallows that unit with it; here it is U+FFFD alone and the
// unit after it is read next); everything else (a lone low surrogate, a high one at the end, input cut
// short, a missing argument, an unknown byte order) is left to libuna, which answers it, its error
// included, in its own way. Every executable that reads saved logs
// puts these in place of libuna's own: for the shared libevtx it loads,
// eventlog/exported/LoadedUtf16Characters.h; for the front's linked copy, cli/front/LinkedUtf16Streams.cpp.

#include <cstddef>
#include <cstdint>

namespace qv {

// libuna's byte orders of a UTF-16 stream.
inline constexpr int kUtf16BigEndianStream = 'b';
inline constexpr int kUtf16LittleEndianStream = 'l';

// As libuna_unicode_character_copy_from_utf16_stream, for the character at byte `*index` of `stream`: writes
// its code point to `*character` and moves `*index` past it; for a high surrogate followed by something
// else (within the stream), U+FFFD and `*index` past the high surrogate only. False, with nothing
// written, for what is left to libuna.
bool decodeUtf16StreamCharacter(std::uint32_t* character, const std::uint8_t* stream, std::size_t streamSize,
                                std::size_t* index, int byteOrder);

// As libuna_unicode_character_copy_from_utf16, for the character at unit `*index` of `string`.
bool decodeUtf16Character(std::uint32_t* character, const std::uint16_t* string, std::size_t stringUnits,
                          std::size_t* index);

}  // namespace qv
