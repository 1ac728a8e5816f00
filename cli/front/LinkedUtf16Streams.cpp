// libuna's two calls that make a UTF-16 string of a UTF-16 stream, as the front's linked libevtx calls
// them (the link wraps them: -Wl,--wrap): a plain stream is made here, every other one by libuna.

#include <cstddef>
#include <cstdint>

#include "cli/front/PlainUtf16Streams.h"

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

int __wrap_libuna_utf16_string_size_from_utf16_stream(const std::uint8_t* stream, std::size_t streamSize,
                                                      int byteOrder, std::size_t* stringSize,
                                                      std::intptr_t** error) {
  if (stringSize != nullptr) {
    if (const auto units = qv::app::plainUtf16StringUnits(stream, streamSize, byteOrder)) {
      *stringSize = *units;
      return 1;
    }
  }
  return __real_libuna_utf16_string_size_from_utf16_stream(stream, streamSize, byteOrder, stringSize, error);
}

int __wrap_libuna_utf16_string_with_index_copy_from_utf16_stream(std::uint16_t* string,
                                                                 std::size_t stringSize, std::size_t* index,
                                                                 const std::uint8_t* stream,
                                                                 std::size_t streamSize, int byteOrder,
                                                                 std::intptr_t** error) {
  if (qv::app::copyPlainUtf16String(string, stringSize, index, stream, streamSize, byteOrder)) return 1;
  return __real_libuna_utf16_string_with_index_copy_from_utf16_stream(string, stringSize, index, stream,
                                                                      streamSize, byteOrder, error);
}

}  // extern "C"
// NOLINTEND(bugprone-reserved-identifier)
