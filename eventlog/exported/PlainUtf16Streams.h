#pragma once
// A record's string values (a provider's name, an event's data) are UTF-16LE streams that libevtx turns
// into UTF-16 strings through libuna, a character at a time through two calls each: ~180 us of an
// 18-record log's query. A plain stream (little-endian, of whole units, none a surrogate or a byte-order
// mark) becomes its own units with a NUL after them where it does not end in one. libevtx has those
// made here, the front's linked copy (cli/front/LinkedUtf16Streams.cpp) and the shared library alike
// (eventlog/exported/LoadedUtf16Streams.h), and leaves every other stream, and every call without room or
// with a missing argument, to libuna, which answers it in its own way.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace qv {

// The units of the string libuna makes of `stream`, its NUL included; nothing where it is not plain.
std::optional<std::size_t> plainUtf16StringUnits(const std::uint8_t* stream, std::size_t streamSize,
                                                 int byteOrder);

// Sets `*stringSize` to those units, as libuna's size call does; false, with nothing set, where the stream
// is not plain or `stringSize` is missing.
bool sizePlainUtf16String(std::size_t* stringSize, const std::uint8_t* stream, std::size_t streamSize,
                          int byteOrder);

// Writes the string of a plain `stream` at `*index` of `string` and moves `*index` past its NUL, as libuna
// does; false, with nothing written, where the stream is not plain or the string has no room for it.
bool copyPlainUtf16String(std::uint16_t* string, std::size_t stringUnits, std::size_t* index,
                          const std::uint8_t* stream, std::size_t streamSize, int byteOrder);

}  // namespace qv
