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

// The character of the units `unitAt(0)` (and `unitAt(1)`, where `more` says there is one), and how many
// units it takes: a unit outside the surrogates is its own character (most of an event's text: answered
// here rather than through a second call into libuna for each); a pair its code point; a high surrogate
// before any other unit U+FFFD alone. 0, for libuna to answer, for a low surrogate first or a high
// surrogate with nothing after it.
template <typename UnitAt>
std::size_t characterAt(UnitAt unitAt, bool more, std::uint32_t* character) {
  const std::uint32_t first = unitAt(0);
  if (first < 0xD800 || first > 0xDFFF) {
    *character = first;
    return 1;
  }
  if (!more) return 0;
  return pairCodePoint(first, unitAt(1), character);
}

}  // namespace

bool decodeUtf16StreamCharacter(std::uint32_t* character, const std::uint8_t* stream, std::size_t streamSize,
                                std::size_t* index, int byteOrder) {
  if (character == nullptr || stream == nullptr || index == nullptr || streamSize > kMostSize) return false;
  if (byteOrder != kUtf16LittleEndianStream && byteOrder != kUtf16BigEndianStream) return false;
  if (*index >= streamSize || streamSize - *index < 2) return false;
  const std::uint8_t* at = stream + *index;
  const auto unit = [&](std::size_t n) { return streamUnit(at + 2 * n, byteOrder); };
  const std::size_t units = characterAt(unit, streamSize - *index >= 4, character);
  *index += 2 * units;
  return units != 0;
}

bool decodeUtf16Character(std::uint32_t* character, const std::uint16_t* string, std::size_t stringUnits,
                          std::size_t* index) {
  if (character == nullptr || string == nullptr || index == nullptr || stringUnits > kMostSize) return false;
  if (*index >= stringUnits) return false;
  const std::uint16_t* at = string + *index;
  const auto unit = [&](std::size_t n) -> std::uint32_t { return at[n]; };
  const std::size_t units = characterAt(unit, stringUnits - *index >= 2, character);
  *index += units;
  return units != 0;
}

}  // namespace qv
