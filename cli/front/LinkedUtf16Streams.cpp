// libuna's calls as the front's linked libevtx calls them (the link wraps them: -Wl,--wrap). Of the two
// that make a UTF-16 string of a UTF-16 stream, a plain stream is made here, every other one by libuna;
// the two that decode a character, which libuna gets wrong for a surrogate pair, decode a valid pair here
// (eventlog/evtx/Utf16SurrogatePairs.h) and leave everything else to libuna.

#include <cstddef>
#include <cstdint>

#include "eventlog/evtx/Utf16SurrogatePairs.h"
#include "eventlog/exported/PlainUtf16Streams.h"

// The names are the linker's: --wrap sends the calls to __wrap_, and __real_ to the library's own.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {

int __real_libuna_utf16_string_size_from_utf16_stream(const std::uint8_t* stream, std::size_t streamSize,
                                                      int byteOrder, std::size_t* stringSize,
                                                      std::intptr_t** error);
int __real_libuna_utf16_string_with_index_copy_from_utf16_stream(std::uint16_t* string,
                                                                 std::size_t stringSize, std::size_t* index,
                                                                 const std::uint8_t* stream,
                                                                 std::size_t streamSize, int byteOrder,
                                                                 std::intptr_t** error);

int __real_libuna_unicode_character_copy_from_utf16_stream(std::uint32_t* character,
                                                           const std::uint8_t* stream, std::size_t streamSize,
                                                           std::size_t* index, int byteOrder,
                                                           std::intptr_t** error);
int __real_libuna_unicode_character_copy_from_utf16(std::uint32_t* character, const std::uint16_t* string,
                                                    std::size_t stringUnits, std::size_t* index,
                                                    std::intptr_t** error);

int __wrap_libuna_utf16_string_size_from_utf16_stream(const std::uint8_t* stream, std::size_t streamSize,
                                                      int byteOrder, std::size_t* stringSize,
                                                      std::intptr_t** error) {
  if (qv::sizePlainUtf16String(stringSize, stream, streamSize, byteOrder)) return 1;
  return __real_libuna_utf16_string_size_from_utf16_stream(stream, streamSize, byteOrder, stringSize, error);
}

int __wrap_libuna_utf16_string_with_index_copy_from_utf16_stream(std::uint16_t* string,
                                                                 std::size_t stringSize, std::size_t* index,
                                                                 const std::uint8_t* stream,
                                                                 std::size_t streamSize, int byteOrder,
                                                                 std::intptr_t** error) {
  if (qv::copyPlainUtf16String(string, stringSize, index, stream, streamSize, byteOrder)) return 1;
  return __real_libuna_utf16_string_with_index_copy_from_utf16_stream(string, stringSize, index, stream,
                                                                      streamSize, byteOrder, error);
}

int __wrap_libuna_unicode_character_copy_from_utf16_stream(std::uint32_t* character,
                                                           const std::uint8_t* stream, std::size_t streamSize,
                                                           std::size_t* index, int byteOrder,
                                                           std::intptr_t** error) {
  if (qv::decodeUtf16StreamCharacter(character, stream, streamSize, index, byteOrder)) return 1;
  return __real_libuna_unicode_character_copy_from_utf16_stream(character, stream, streamSize, index,
                                                                byteOrder, error);
}

int __wrap_libuna_unicode_character_copy_from_utf16(std::uint32_t* character, const std::uint16_t* string,
                                                    std::size_t stringUnits, std::size_t* index,
                                                    std::intptr_t** error) {
  if (qv::decodeUtf16Character(character, string, stringUnits, index)) return 1;
  return __real_libuna_unicode_character_copy_from_utf16(character, string, stringUnits, index, error);
}

}  // extern "C"
// NOLINTEND(bugprone-reserved-identifier)
