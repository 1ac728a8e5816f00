#pragma once
// Code lengths of a length-limited Huffman code, and the canonical codes they give.

#include <cstdint>
#include <span>

namespace qv::deflate {

// Fills `lengths` (one per frequency) with code lengths of at most `bitLimit` bits. At least two symbols
// always get a code, so an inflater never meets a one-code alphabet; unused symbols get 0. Equal weights
// join in the order their nodes were made, so the result depends on the frequencies alone.
void huffmanLengths(std::span<const std::uint32_t> frequencies, int bitLimit,
                    std::span<std::uint8_t> lengths);

// Canonical codes for `lengths` (by length, then by symbol), bit-reversed so they are written least
// significant bit first.
void canonicalCodes(std::span<const std::uint8_t> lengths, std::span<std::uint16_t> codes);

}  // namespace qv::deflate
