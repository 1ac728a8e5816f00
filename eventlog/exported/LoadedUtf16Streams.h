#pragma once
// libuna's two calls that make a UTF-16 string of a UTF-16 stream (a record's string values), defined by
// each executable that loads the shared libevtx and exported from it as the character calls are
// (eventlog/exported/LoadedUtf16Characters.h): a plain stream is made here (eventlog/exported/
// PlainUtf16Streams.h), every other stream and call by libuna's own definition.

#include <cstddef>
#include <cstdint>

extern "C" {

int libuna_utf16_string_size_from_utf16_stream(const std::uint8_t* stream, std::size_t streamSize,
                                               int byteOrder, std::size_t* stringSize, std::intptr_t** error);

int libuna_utf16_string_with_index_copy_from_utf16_stream(std::uint16_t* string, std::size_t stringSize,
                                                          std::size_t* index, const std::uint8_t* stream,
                                                          std::size_t streamSize, int byteOrder,
                                                          std::intptr_t** error);

}  // extern "C"
