// Decodes arbitrary bytes a character at a time, at every offset and in both byte orders, as libevtx asks
// libuna to: a unit outside the surrogates is itself; a pair is decoded where and only where the
// reference decoder (ICU) sees a high surrogate and then a low one inside the input, to the reference's
// code point, and the index moves past it and never past the input; a high surrogate before any other
// unit is U+FFFD and moves past itself alone; everything else is left, untouched, to libuna.

#include <unicode/utf16.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "eventlog/evtx/Utf16SurrogatePairs.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

constexpr std::uint32_t kUntouched = 0xAAAAAAAA;

// What a decoder answered for the units `first` and `second`, of which `whole` (0, 1 or 2) are inside
// the input; `unit` is the size of one unit in the index.
void checkAnswer(bool decoded, std::uint32_t character, std::size_t index, std::size_t start,
                 std::size_t unit, std::size_t whole, std::uint16_t first, std::uint16_t second) {
  const bool plain = whole >= 1 && !U16_IS_SURROGATE(first);
  const bool pair = whole == 2 && U16_IS_LEAD(first) && U16_IS_TRAIL(second);
  const bool stray = whole == 2 && U16_IS_LEAD(first) && !U16_IS_TRAIL(second);
  require(decoded == (plain || pair || stray));
  if (plain) {
    require(character == first && index == start + unit);
  } else if (pair) {
    require(character == static_cast<std::uint32_t>(U16_GET_SUPPLEMENTARY(first, second)));
    require(index == start + 2 * unit);
  } else if (stray) {
    require(character == 0xFFFD && index == start + unit);
  } else {
    require(character == kUntouched && index == start);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const int order : {qv::kUtf16LittleEndianStream, qv::kUtf16BigEndianStream}) {
    const auto unitAt = [&](std::size_t at) -> std::uint16_t {
      if (at + 1 >= size) return 0;
      return order == qv::kUtf16LittleEndianStream ? data[at] | (data[at + 1] << 8)
                                                   : (data[at] << 8) | data[at + 1];
    };
    for (std::size_t start = 0; start <= size; ++start) {
      std::uint32_t character = kUntouched;
      std::size_t index = start;
      const bool decoded = qv::decodeUtf16StreamCharacter(&character, data, size, &index, order);
      checkAnswer(decoded, character, index, start, 2, std::min<std::size_t>((size - start) / 2, 2),
                  unitAt(start), unitAt(start + 2));
    }
  }
  std::vector<std::uint16_t> units(size / 2);
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<std::uint16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  for (std::size_t start = 0; start <= units.size(); ++start) {
    std::uint32_t character = kUntouched;
    std::size_t index = start;
    const bool decoded = qv::decodeUtf16Character(&character, units.data(), units.size(), &index);
    const std::size_t whole = std::min<std::size_t>(units.size() - start, 2);
    checkAnswer(decoded, character, index, start, 1, whole, whole >= 1 ? units[start] : 0,
                whole == 2 ? units[start + 1] : 0);
  }
  return 0;
}
