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

// The forward search (32 bytes a step for one-byte text where the processor has AVX2, 16 otherwise)
// finds the first line end a walk unit by unit finds, at every place around its steps.
TEST(LineBreaks, FindTerminatorAgreesWithAWalkFromTheStart) {
  std::mt19937 random(7);
  for (const UnitOrder order : {UnitOrder::Byte, UnitOrder::Utf16Le, UnitOrder::Utf16Be}) {
    const std::size_t unit = unitBytes(order);
    for (int round = 0; round < 600; ++round) {
      std::vector<std::uint8_t> data(random() % 140);
      for (auto& byte : data) byte = static_cast<std::uint8_t>("abxyz\x00"[random() % 6]);
      // One line end or none, anywhere, often in the other half of a UTF-16 unit.
      if (!data.empty() && round % 4 != 0) data[random() % data.size()] = round % 2 == 0 ? '\n' : '\r';
      const std::size_t whole = data.size() - data.size() % unit;
      std::size_t expected = whole;
      for (std::size_t at = 0; at < whole; at += unit) {
        if (isTerminator(unitAt(data.data() + at, order))) {
          expected = at;
          break;
        }
      }
      EXPECT_EQ(findTerminator(data.data(), data.size(), order), expected)
          << "order " << static_cast<int>(order) << " round " << round;
    }
  }
}

}  // namespace
}  // namespace qv::linebreaks
