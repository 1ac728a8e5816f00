#include "sources/lines/LineBreaks.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace qv::linebreaks {
namespace {

// The vector search backwards finds what a walk unit by unit from the end finds, for every length
// around the sixteen-byte blocks and every place of the last line end.
TEST(LineBreaks, FindLastTerminatorAgreesWithAWalkFromTheEnd) {
  std::mt19937 random(5);
  for (const UnitOrder order : {UnitOrder::Byte, UnitOrder::Utf16Le, UnitOrder::Utf16Be}) {
    const std::size_t unit = unitBytes(order);
    for (int round = 0; round < 400; ++round) {
      std::vector<std::uint8_t> data(random() % 80);
      // Bytes that look like a line end in the other half of a UTF-16 unit must not count.
      for (auto& byte : data) byte = static_cast<std::uint8_t>("ab\n\r\x0A\x00x"[random() % 7]);
      if (round % 3 == 0)
        for (auto& byte : data) byte = byte == '\n' || byte == '\r' ? 'q' : byte;
      std::size_t expected = data.size() - data.size() % unit;
      for (std::size_t at = expected; at >= unit;) {
        at -= unit;
        if (isTerminator(unitAt(data.data() + at, order))) {
          expected = at;
          break;
        }
      }
      EXPECT_EQ(findLastTerminator(data.data(), data.size(), order), expected)
          << "order " << static_cast<int>(order) << " round " << round;
    }
  }
}

}  // namespace
}  // namespace qv::linebreaks
