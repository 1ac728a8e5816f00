#pragma once
// The CRC-32 libevtx checks each chunk with (its header, then its records, each time the chunk is
// read), answered here in place of the library's own, which takes a byte at a time: about 3 ns a byte,
// 4 % of a small log's query and half of a 60 MiB log's, whose chunks are read again and again. The
// front links it beside its linked libevtx; each executable that loads the shared libevtx exports it,
// as it does libuna's UTF-16 calls (eventlog/exported/LoadedUtf16Characters.h). The value is zlib's crc32
// carried on from `initialValue`; the call fails (-1) as the library's does, on a missing buffer or result or
// a size past SSIZE_MAX, and leaves the report of it to its caller.

#include <cstddef>
#include <cstdint>

extern "C" int libevtx_checksum_calculate_little_endian_crc32(std::uint32_t* crc32Out,
                                                              const std::uint8_t* buffer, std::size_t size,
                                                              std::uint32_t initialValue,
                                                              std::intptr_t** error);
