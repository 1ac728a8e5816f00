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

constexpr std::uint32_t kReplacementCharacter = 0xFFFD;

// The code point of a high surrogate and the unit after it, and how many units it takes: both for a
// pair; the high surrogate alone, as U+FFFD, where the next unit is no low surrogate (libuna took that
// unit with it, so the letter or the pair after a stray high surrogate was lost). 0 for anything else.
std::size_t pairCodePoint(std::uint32_t high, std::uint32_t next, std::uint32_t* character) {
  if (!isHighSurrogate(high)) return 0;
  if (!isLowSurrogate(next)) {
    *character = kReplacementCharacter;
    return 1;
  }
  *character = 0x10000 + ((high - 0xD800) << 10) + (next - 0xDC00);
  return 2;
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
  const std::size_t units =
      pairCodePoint(streamUnit(at, byteOrder), streamUnit(at + 2, byteOrder), character);
  *index += 2 * units;
  return units != 0;
}

bool copyUtf16Pair(std::uint32_t* character, const std::uint16_t* string, std::size_t stringUnits,
                   std::size_t* index) {
  if (character == nullptr || string == nullptr || index == nullptr || stringUnits > kMostSize) return false;
  if (*index >= stringUnits || stringUnits - *index < 2) return false;
  const std::size_t units = pairCodePoint(string[*index], string[*index + 1], character);
  *index += units;
  return units != 0;
}

}  // namespace qv
