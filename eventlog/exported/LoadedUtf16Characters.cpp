#include "eventlog/exported/LoadedUtf16Characters.h"

#include <dlfcn.h>

#include <atomic>

#include "eventlog/evtx/EvtxReaderLimits.h"
#include "eventlog/evtx/Utf16SurrogatePairs.h"

namespace {

using StreamCharacterCall = decltype(&libuna_unicode_character_copy_from_utf16_stream);
using StringCharacterCall = decltype(&libuna_unicode_character_copy_from_utf16);

// libuna's own definition of `name`, kept once found: every character that is not a pair comes here. The
// reader loads libevtx with RTLD_LOCAL, out of the scope that RTLD_NEXT searches; then the loaded library
// is asked. Nothing while no libuna is loaded, and then nothing is kept.
template <typename Call>
Call libunasOwn(std::atomic<Call>& kept, const char* name) {
  if (Call call = kept.load(std::memory_order_acquire)) return call;
  void* found = ::dlsym(RTLD_NEXT, name);
  if (found == nullptr) {
    if (void* library = ::dlopen(qv::kEvtxLibraryName, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD))
      found = ::dlsym(library, name);
  }
  const auto call = reinterpret_cast<Call>(found);
  kept.store(call, std::memory_order_release);
  return call;
}

// What is left to libuna, apart so that the common answer above saves no registers for it.
[[gnu::noinline]] int streamCharacterOfLibuna(std::uint32_t* character, const std::uint8_t* stream,
                                              std::size_t streamSize, std::size_t* index, int byteOrder,
                                              std::intptr_t** error) {
  static std::atomic<StreamCharacterCall> kept{nullptr};
  const auto own = libunasOwn(kept, "libuna_unicode_character_copy_from_utf16_stream");
  return own == nullptr ? -1 : own(character, stream, streamSize, index, byteOrder, error);
}

[[gnu::noinline]] int characterOfLibuna(std::uint32_t* character, const std::uint16_t* string,
                                        std::size_t stringUnits, std::size_t* index, std::intptr_t** error) {
  static std::atomic<StringCharacterCall> kept{nullptr};
  const auto own = libunasOwn(kept, "libuna_unicode_character_copy_from_utf16");
  return own == nullptr ? -1 : own(character, string, stringUnits, index, error);
}

}  // namespace

extern "C" {

int libuna_unicode_character_copy_from_utf16_stream(std::uint32_t* character, const std::uint8_t* stream,
                                                    std::size_t streamSize, std::size_t* index, int byteOrder,
                                                    std::intptr_t** error) {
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
