#include "sources/lines/LineBreaks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/VectorLevelCap.h"

namespace qv::linebreaks {
namespace {

// The vector search backwards finds what a walk unit by unit from the end finds, at every vector level,
// for every length around its 16-, 32- and 64-byte steps and every place of the last line end.
TEST(LineBreaks, FindLastTerminatorAgreesWithAWalkFromTheEnd) {
  for (const VectorLevel level : levelsOfThisProcessor()) {
    const LevelCap cap(level);
    std::mt19937 random(5);
    for (const UnitOrder order : {UnitOrder::Byte, UnitOrder::Utf16Le, UnitOrder::Utf16Be}) {
      const std::size_t unit = unitBytes(order);
      for (int round = 0; round < 600; ++round) {
        std::vector<std::uint8_t> data(random() % 200);
        // Line ends sparse enough that the search goes back over several steps.
        const bool sparse = round % 3 == 1;
        // Bytes that look like a line end in the other half of a UTF-16 unit must not count.
        for (auto& byte : data) byte = static_cast<std::uint8_t>("ab\n\r\x0A\x00x"[random() % 7]);
        if (round % 3 != 2)
          for (auto& byte : data) byte = byte == '\n' || byte == '\r' ? 'q' : byte;
        if (sparse && !data.empty()) data[random() % data.size()] = random() % 2 == 0 ? '\n' : '\r';
        std::size_t expected = data.size() - data.size() % unit;
        for (std::size_t at = expected; at >= unit;) {
          at -= unit;
          if (isTerminator(unitAt(data.data() + at, order))) {
            expected = at;
            break;
          }
        }
        EXPECT_EQ(findLastTerminator(data.data(), data.size(), order), expected)
            << "level " << static_cast<int>(level) << " order " << static_cast<int>(order) << " round "
            << round;
      }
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

// A walk unit by unit: a CR counts where it stands, an LF unless a CR is right before it.
std::uint64_t walkedLineEnds(const std::vector<std::uint8_t>& data, UnitOrder order, bool& lastWasCR) {
  const std::size_t unit = unitBytes(order);
  std::uint64_t count = 0;
  for (std::size_t at = 0; at + unit <= data.size(); at += unit) {
    const char16_t u = unitAt(data.data() + at, order);
    if (u == kCr || (u == kLf && !lastWasCR)) ++count;
    lastWasCR = u == kCr;
  }
  return count;
}

// One unit of `value`; one-byte text takes its low byte.
void pushUnit(std::vector<std::uint8_t>& data, char16_t value, UnitOrder order) {
  const auto low = static_cast<std::uint8_t>(value & 0xFF);
  const auto high = static_cast<std::uint8_t>(value >> 8);
  if (order == UnitOrder::Byte) {
    data.push_back(low);
  } else if (order == UnitOrder::Utf16Le) {
    data.insert(data.end(), {low, high});
  } else {
    data.insert(data.end(), {high, low});
  }
}

// The vector count (byte-lane sums for text without a CR, exact pairs for blocks with one) agrees with
// the walk over texts of a few blocks: LF only, a rare CR inside a line among LFs, CR LF throughout, all
// kinds mixed, CRs alone; with a CR before the first byte or not, and counted in two calls split anywhere.
TEST(LineBreaks, CountLineEndsAgreesWithAWalk) {
  struct Style {
    const char* name;
    std::vector<std::string> ends;
    bool rareCrInside;
    std::size_t longestFill;  // units before each line end, at most
  };
  // Blank lines fill every byte lane of a block's sums to the most it holds.
  const Style styles[] = {{"LF", {"\n"}, false, 120},
                          {"blank lines", {"\n"}, false, 0},
                          {"rare CR among LFs", {"\n"}, true, 120},
                          {"CR LF", {"\r\n"}, false, 120},
                          {"mixed", {"\r\n", "\n", "\r", "\n\r"}, false, 120},
                          {"CR only", {"\r"}, false, 120}};
  std::mt19937 random(11);
  for (const UnitOrder order : {UnitOrder::Byte, UnitOrder::Utf16Le, UnitOrder::Utf16Be}) {
    const std::size_t unit = unitBytes(order);
    for (const Style& style : styles) {
      for (int round = 0; round < 40; ++round) {
        const bool crBefore = round % 3 == 0;
        std::vector<std::uint8_t> data;
        const std::size_t size = random() % 30'000;
        while (data.size() < size) {
          // After a CR before the data, the first line end may be the LF of its pair.
          const bool pairAcross = crBefore && data.empty() && round % 2 == 0;
          const std::size_t fill = pairAcross ? 0 : random() % (style.longestFill + 1);
          for (std::size_t k = fill; k > 0; --k) {
            // In UTF-16, a unit with a line end's byte in its high half ends nothing.
            const bool lookalike = order != UnitOrder::Byte && k % 7 == 0;
            pushUnit(data,
                     static_cast<char16_t>((lookalike ? (k % 2 ? 0x0A00 : 0x0D00) : 0) + 'a' + random() % 26),
                     order);
          }
          if (style.rareCrInside && random() % 300 == 0) pushUnit(data, kCr, order);
          for (const char byte : style.ends[random() % style.ends.size()])
            pushUnit(data, static_cast<char16_t>(byte), order);
        }
        data.resize(size - size % unit);
        bool walked = crBefore;
        const std::uint64_t expected = walkedLineEnds(data, order, walked);
        bool counted = crBefore;
        EXPECT_EQ(countLineEnds(data.data(), data.size(), order, counted), expected)
            << style.name << " order " << static_cast<int>(order) << " round " << round;
        EXPECT_EQ(counted, walked) << style.name << " round " << round;
        const std::size_t split = data.empty() ? 0 : (random() % data.size()) / unit * unit;
        bool state = crBefore;
        std::uint64_t halves = countLineEnds(data.data(), split, order, state);
        halves += countLineEnds(data.data() + split, data.size() - split, order, state);
        EXPECT_EQ(halves, expected) << style.name << " split " << split << " round " << round;
        // In pieces of a search's sizes, told whether the text showed a CR before (wrongly, at first, in
        // every other round): the count is the same.
        bool pieceState = crBefore;
        bool textCr = round % 2 == 1;
        std::uint64_t pieces = 0;
        for (std::size_t at = 0; at < data.size();) {
          const std::size_t length = std::min(data.size() - at, (2 + random() % 9000) / unit * unit);
          pieces += countLineEnds(data.data() + at, length, order, pieceState, textCr);
          at += length;
        }
        EXPECT_EQ(pieces, expected) << style.name << " in pieces, round " << round;
        EXPECT_EQ(pieceState, walked) << style.name << " in pieces, round " << round;
      }
    }
  }
}

// A CR LF pair across any edge of the one-byte count's steps (its exact first chunks, its blocks of
// sums, the units after its last whole chunk) is one line end, and so is a CR whose LF comes first in the
// next call.
TEST(LineBreaks, CountLineEndsPairsACrLfAcrossItsSteps) {
  constexpr std::size_t kEdges[] = {1,      63,    64, 65, 255, 256, 257, 256 + 127 * 64, 256 + 2 * 127 * 64,
                                    19'968, 19'999};
  // Each vector level's steps, and the narrow level's count of the last units' bits without the
  // processor's bit count.
  for (const VectorLevel level : {VectorLevel::Sse2, VectorLevel::Avx2, VectorLevel::Avx512}) {
    const VectorLevel before = capVectorLevel(level);
    SCOPED_TRACE(static_cast<int>(level));
    for (const std::size_t edge : kEdges) {
      std::vector<std::uint8_t> data(20'000, 'a');
      for (std::size_t at = 49; at < data.size(); at += 50) data[at] = '\n';
      data[edge - 1] = '\r';
      data[edge] = '\n';
      bool walked = false;
      const std::uint64_t expected = walkedLineEnds(data, UnitOrder::Byte, walked);
      bool counted = false;
      EXPECT_EQ(countLineEnds(data.data(), data.size(), UnitOrder::Byte, counted), expected)
          << "edge " << edge;
      bool state = false;
      std::uint64_t halves = countLineEnds(data.data(), edge, UnitOrder::Byte, state);
      EXPECT_TRUE(state) << "edge " << edge;
      halves += countLineEnds(data.data() + edge, data.size() - edge, UnitOrder::Byte, state);
      EXPECT_EQ(halves, expected) << "edge " << edge;
    }
    capVectorLevel(before);
  }
}

}  // namespace
}  // namespace qv::linebreaks
