#include "search/filescan/LineMasks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace qv::scan {
namespace {

// Random buffers of CR, LF, high bytes and letters, walked line by line from growing offsets with limits
// inside, at and across the 64-byte blocks (and, in some rounds, across the runs of blocks whose masks are
// made at once), against a plain search of the same bytes; and without a limit, to the end of the data. Bytes
// that share a low half with CR or LF
// (* - = and 0x1A, 0x8A, 0x8D, 0xED) are no line end.
TEST(LineMasksTest, FindsWhatAPlainSearchFinds) {
  std::mt19937 random(5);
  const std::string alphabet = "ab\n\r\xC3\xA9z*-=\x1A\x8A\x8D\xED";
  for (int round = 0; round < 2'000; ++round) {
    std::string data(random() % (round % 10 == 0 ? 10'000 : 300), ' ');
    const std::size_t spread = 2 + random() % 60;  // how rare the special bytes are
    for (char& c : data) c = random() % spread == 0 ? alphabet[random() % alphabet.size()] : 'x';
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    LineMasks masks;
    masks.reset(bytes, data.size());
    std::size_t from = random() % 5;
    while (from <= data.size()) {
      const std::size_t limit = random() % 3 == 0 ? from + random() % 130 : data.size();
      const std::size_t bounded = std::min(limit, data.size());
      std::size_t want = data.find_first_of("\r\n", from);
      if (want == std::string::npos || want >= bounded) want = bounded;
      bool ascii = false;
      const std::size_t got = masks.nextTerminator(from, bounded, ascii);
      ASSERT_EQ(got, want) << "round " << round << " from " << from;
      if (got < bounded) {
        bool wantAscii = true;
        for (std::size_t i = from; i < got; ++i) wantAscii = wantAscii && bytes[i] < 0x80;
        EXPECT_EQ(ascii, wantAscii) << "round " << round << " from " << from;
      }
      // Without a limit: the first end up to the size.
      const std::size_t unbounded = std::min(data.find_first_of("\r\n", from), data.size());
      bool endAscii = false;
      ASSERT_EQ(masks.nextEnd(from, endAscii), unbounded) << "round " << round << " from " << from;
      if (unbounded < data.size()) {
        bool wantAscii = true;
        for (std::size_t i = from; i < unbounded; ++i) wantAscii = wantAscii && bytes[i] < 0x80;
        EXPECT_EQ(endAscii, wantAscii) << "round " << round << " from " << from;
      }
      from = got + 1 + random() % 3;
    }
  }
}

// The masks of a run of blocks without a byte above 0x7F are made without their sign bits: one such byte
// at the edges of a run (its first and last byte, the first and last block), inside a line that spans runs
// or ends right before it must still be seen by the line that holds it, and by no other line.
TEST(LineMasksTest, SeesALoneHighByteWhereverItLies) {
  constexpr std::size_t kRun = 64 * 64;  // the bytes of the blocks whose masks are made at once
  std::string lines;
  while (lines.size() < 3 * kRun + 100) lines += std::string(37 + lines.size() % 190, 'x') + '\n';
  const std::vector<std::size_t> places = {
      0, 1, 63, 64, kRun - 1, kRun, kRun + 1, 2 * kRun - 64, 2 * kRun - 1, 2 * kRun, 3 * kRun - 1, 3 * kRun};
  for (const std::size_t place : places) {
    for (const std::size_t shift : {0, 1, 5}) {
      std::string data = lines;
      const std::size_t at = std::min(place + shift, data.size() - 1);
      if (data[at] == '\n') continue;
      data[at] = '\xC3';
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
      LineMasks masks;
      masks.reset(bytes, data.size());
      for (std::size_t from = 0; from < data.size();) {
        const std::size_t want = data.find('\n', from);
        bool ascii = false;
        ASSERT_EQ(masks.nextEnd(from, ascii), want) << "high byte at " << at << " from " << from;
        EXPECT_EQ(ascii, at < from || at >= want) << "high byte at " << at << " from " << from;
        from = want + 1;
      }
    }
  }
}

}  // namespace
}  // namespace qv::scan
