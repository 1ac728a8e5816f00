/*
 * Answers libuna's size and copy calls for UTF-16 streams, taking the plain streams itself and
 * handing the rest to libuna's own definition. A caller asks for the size, NUL included, and then
 * copies into a string with that much room, so both calls must count units alike; both rest on the
 * same test in PlainUtf16Streams.cpp.
 */
#include "eventlog/exported/LoadedUtf16Streams.h"

#include <atomic>

#include "eventlog/exported/LibunasOwnCall.h"
#include "eventlog/exported/PlainUtf16Streams.h"

namespace {

using StringSizeCall = decltype(&libuna_utf16_string_size_from_utf16_stream);
using StringCopyCall = decltype(&libuna_utf16_string_with_index_copy_from_utf16_stream);

[[gnu::noinline]] int stringSizeOfLibuna(const std::uint8_t* stream, std::size_t streamSize, int byteOrder,
                                         std::size_t* stringSize, std::intptr_t** error) {
  // Holds the address of this one call; the copy call has its own, as its type and name differ.
  static std::atomic<StringSizeCall> kept{nullptr};
  const auto own = qv::libunasOwnCall(kept, "libuna_utf16_string_size_from_utf16_stream");
  return own == nullptr ? -1 : own(stream, streamSize, byteOrder, stringSize, error);
}

[[gnu::noinline]] int stringCopyOfLibuna(std::uint16_t* string, std::size_t stringSize, std::size_t* index,
                                         const std::uint8_t* stream, std::size_t streamSize, int byteOrder,
                                         std::intptr_t** error) {
  static std::atomic<StringCopyCall> kept{nullptr};
  const auto own = qv::libunasOwnCall(kept, "libuna_utf16_string_with_index_copy_from_utf16_stream");
  return own == nullptr ? -1 : own(string, stringSize, index, stream, streamSize, byteOrder, error);
}

}  // namespace

extern "C" {

int libuna_utf16_string_size_from_utf16_stream(const std::uint8_t* stream, std::size_t streamSize,
                                               int byteOrder, std::size_t* stringSize,
                                               std::intptr_t** error) {
  // The bytes 41 00 42 00 give 3: two units and the NUL that the copy will add. With 00 00 after
  // them the answer is still 3.
  if (qv::sizePlainUtf16String(stringSize, stream, streamSize, byteOrder)) return 1;
  return stringSizeOfLibuna(stream, streamSize, byteOrder, stringSize, error);
}

int libuna_utf16_string_with_index_copy_from_utf16_stream(std::uint16_t* string, std::size_t stringSize,
                                                          std::size_t* index, const std::uint8_t* stream,
                                                          std::size_t streamSize, int byteOrder,
                                                          std::intptr_t** error) {
  // A false here has written nothing and left `*index` alone, so libuna starts from the caller's
  // own arguments. With `*index` 0, those four bytes need `stringSize` 3; at 2 the call goes to
  // libuna.
  if (qv::copyPlainUtf16String(string, stringSize, index, stream, streamSize, byteOrder)) return 1;
  return stringCopyOfLibuna(string, stringSize, index, stream, streamSize, byteOrder, error);
}

}  // extern "C"
