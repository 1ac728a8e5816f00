#include "search/filescan/LineMasks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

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

}  // namespace
}  // namespace qv::scan
