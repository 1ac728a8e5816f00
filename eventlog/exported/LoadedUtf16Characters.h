#pragma once
// libuna's two calls that decode a character of UTF-16, defined by each executable that loads the shared
// libevtx (which carries libuna and calls them through its procedure linkage table): exported from the
// executable (-Wl,--export-dynamic-symbol, varnek_export_utf16_characters in CMake), they take the place
// of libuna's own, whose pairs come out wrong (eventlog/evtx/Utf16SurrogatePairs.h). Built into the
// executables, not the eventlog library: only an executable's own definitions reach the library.

#include <cstddef>
#include <cstdint>

extern "C" {

int libuna_unicode_character_copy_from_utf16_stream(std::uint32_t* character, const std::uint8_t* stream,
                                                    std::size_t streamSize, std::size_t* index, int byteOrder,
                                                    std::intptr_t** error);

int libuna_unicode_character_copy_from_utf16(std::uint32_t* character, const std::uint16_t* string,
                                             std::size_t stringUnits, std::size_t* index,
                                             std::intptr_t** error);

}  // extern "C"
