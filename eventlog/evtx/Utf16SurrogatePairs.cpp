#include "eventlog/evtx/Utf16SurrogatePairs.h"

#include <cstdint>

namespace qv {
namespace {

// libuna refuses a size past the signed range (its SSIZE_MAX) before it reads anything: left to it.
constexpr std::size_t kMostSize = PTRDIFF_MAX;

bool isHighSurrogate(std::uint32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(std::uint32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The code point of a high and a low surrogate, where they are such a pair.
bool pairCodePoint(std::uint32_t high, std::uint32_t low, std::uint32_t* character) {
  if (!isHighSurrogate(high) || !isLowSurrogate(low)) return false;
  *character = 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
  return true;
}

std::uint32_t streamUnit(const std::uint8_t* bytes, int byteOrder) {
  return byteOrder == kUtf16LittleEndianStream ? bytes[0] | (bytes[1] << 8) : (bytes[0] << 8) | bytes[1];
}

}  // namespace

bool copyUtf16StreamPair(std::uint32_t* character, const std::uint8_t* stream, std::size_t streamSize,
                         std::size_t* index, int byteOrder) {
  if (character == nullptr || stream == nullptr || index == nullptr || streamSize > kMostSize) return false;
  if (byteOrder != kUtf16LittleEndianStream && byteOrder != kUtf16BigEndianStream) return false;
  if (*index >= streamSize || streamSize - *index < 4) return false;
  const std::uint8_t* at = stream + *index;
  if (!pairCodePoint(streamUnit(at, byteOrder), streamUnit(at + 2, byteOrder), character)) return false;
  *index += 4;
  return true;
}

bool copyUtf16Pair(std::uint32_t* character, const std::uint16_t* string, std::size_t stringUnits,
                   std::size_t* index) {
  if (character == nullptr || string == nullptr || index == nullptr || stringUnits > kMostSize) return false;
  if (*index >= stringUnits || stringUnits - *index < 2) return false;
  if (!pairCodePoint(string[*index], string[*index + 1], character)) return false;
  *index += 2;
  return true;
}

}  // namespace qv
