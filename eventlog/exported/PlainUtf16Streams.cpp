#include "eventlog/exported/PlainUtf16Streams.h"

#include <cstring>

#include "eventlog/evtx/Utf16SurrogatePairs.h"

namespace qv {
namespace {

// Not 0 for a surrogate or a byte-order mark; without branches, so that the loop over a stream runs a
// vector of units a step.
std::uint16_t notPlain(std::uint16_t unit) {
  return static_cast<std::uint16_t>(((unit & 0xF800) == 0xD800) | (unit == 0xFEFF) | (unit == 0xFFFE));
}

// The stream's units, where it is plain (and not empty, which libuna refuses to copy).
std::optional<std::size_t> plainUnits(const std::uint8_t* stream, std::size_t streamSize, int byteOrder) {
  if (stream == nullptr || byteOrder != kUtf16LittleEndianStream || streamSize == 0 || streamSize % 2 != 0)
    return std::nullopt;
  const std::size_t units = streamSize / 2;
  std::uint16_t found = 0;
  for (std::size_t i = 0; i < units; ++i) {
    std::uint16_t unit;
    std::memcpy(&unit, stream + 2 * i, 2);  // little-endian, as this processor is
    found |= notPlain(unit);
  }
  if (found != 0) return std::nullopt;
  return units;
}

bool endsInNul(const std::uint8_t* stream, std::size_t streamSize) {
  return stream[streamSize - 2] == 0 && stream[streamSize - 1] == 0;
}

}  // namespace

std::optional<std::size_t> plainUtf16StringUnits(const std::uint8_t* stream, std::size_t streamSize,
                                                 int byteOrder) {
  const auto units = plainUnits(stream, streamSize, byteOrder);
  if (!units) return std::nullopt;
  return *units + (endsInNul(stream, streamSize) ? 0 : 1);
}

bool sizePlainUtf16String(std::size_t* stringSize, const std::uint8_t* stream, std::size_t streamSize,
                          int byteOrder) {
  if (stringSize == nullptr) return false;
  const auto units = plainUtf16StringUnits(stream, streamSize, byteOrder);
  if (!units) return false;
  *stringSize = *units;
  return true;
}

bool copyPlainUtf16String(std::uint16_t* string, std::size_t stringUnits, std::size_t* index,
                          const std::uint8_t* stream, std::size_t streamSize, int byteOrder) {
  if (string == nullptr || index == nullptr || *index > stringUnits) return false;
  const auto units = plainUnits(stream, streamSize, byteOrder);
  if (!units) return false;
  const bool addNul = !endsInNul(stream, streamSize);
  if (stringUnits - *index < *units + (addNul ? 1 : 0)) return false;
  std::memcpy(string + *index, stream, streamSize);  // little-endian, as this processor is
  *index += *units;
  if (addNul) string[(*index)++] = 0;
  return true;
}

}  // namespace qv
