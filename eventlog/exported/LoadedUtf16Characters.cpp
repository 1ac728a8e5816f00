/*
 * Answers two libuna calls under their own C names, so that libevtx reaches this code when it
 * decodes a UTF-16 character. A call first tries the decoder of Utf16SurrogatePairs.h; when that
 * declines, the same arguments go to libuna's own definition, looked up by name and then kept. The
 * names and signatures must stay exactly libuna's, because the linker and dlsym match by name
 * alone.
 */
#include "eventlog/exported/LoadedUtf16Characters.h"

#include <atomic>

#include "eventlog/evtx/Utf16SurrogatePairs.h"
#include "eventlog/exported/LibunasOwnCall.h"

namespace {

using StreamCharacterCall = decltype(&libuna_unicode_character_copy_from_utf16_stream);
using StringCharacterCall = decltype(&libuna_unicode_character_copy_from_utf16);

// What is left to libuna, apart so that the common answer below saves no registers for it.
[[gnu::noinline]] int streamCharacterOfLibuna(std::uint32_t* character, const std::uint8_t* stream,
                                              std::size_t streamSize, std::size_t* index, int byteOrder,
                                              std::intptr_t** error) {
  // Null until the first successful lookup; later calls load the kept address. It is atomic
  // because threads may arrive here together.
  static std::atomic<StreamCharacterCall> kept{nullptr};
  const auto own = qv::libunasOwnCall(kept, "libuna_unicode_character_copy_from_utf16_stream");
  // Without a libuna there is nothing to pass the call to: the result is -1 and `error` stays
  // untouched.
  return own == nullptr ? -1 : own(character, stream, streamSize, index, byteOrder, error);
}

[[gnu::noinline]] int characterOfLibuna(std::uint32_t* character, const std::uint16_t* string,
                                        std::size_t stringUnits, std::size_t* index, std::intptr_t** error) {
  static std::atomic<StringCharacterCall> kept{nullptr};
  const auto own = qv::libunasOwnCall(kept, "libuna_unicode_character_copy_from_utf16");
  return own == nullptr ? -1 : own(character, string, stringUnits, index, error);
}

}  // namespace

extern "C" {

int libuna_unicode_character_copy_from_utf16_stream(std::uint32_t* character, const std::uint8_t* stream,
                                                    std::size_t streamSize, std::size_t* index, int byteOrder,
                                                    std::intptr_t** error) {
  // False from the decoder is not yet a failure: libuna then gives the result, its error report
  // included.
  if (qv::decodeUtf16StreamCharacter(character, stream, streamSize, index, byteOrder)) return 1;
  return streamCharacterOfLibuna(character, stream, streamSize, index, byteOrder, error);
}

int libuna_unicode_character_copy_from_utf16(std::uint32_t* character, const std::uint16_t* string,
                                             std::size_t stringUnits, std::size_t* index,
                                             std::intptr_t** error) {
  if (qv::decodeUtf16Character(character, string, stringUnits, index)) return 1;
  return characterOfLibuna(character, string, stringUnits, index, error);
}

}  // extern "C"
