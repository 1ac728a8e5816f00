/*
 * Checks countCodePoints on byte ranges of a scanner against a reference that decodes the same
 * bytes in one go, across several encodings, start offsets and ends past the data.
 */
#include "documents/caret/CodePointCount.h"

#include <gtest/gtest.h>

#include "sources/text/TextEncoding.h"
#include "support/sources/MemorySource.h"

namespace qv {
namespace {

using test::MemorySource;

// The count over a range is the count of the range decoded whole, whatever the ASCII runs before the
// first other byte, and however far the range reaches past the data.
TEST(CodePointCount, RangeCountAgreesWithDecodingItWhole) {
  const std::string longAscii(70'000, 'a');
  struct Case {
    const char* name;
    std::string text;
    TextEncoding encoding;
  };
  const Case cases[] = {
      {"ascii over one slice", longAscii + "bc", {}},
      {"emoji after a long run", longAscii + "\xF0\x9F\x98\x80z", {}},
      {"cut sequence after a long run", longAscii + "\xE2\x82", {}},
      {"stray continuation bytes", "ab\x80\x80\xC3\xA9" + longAscii, {}},
      {"code page", "x\xE9y" + longAscii, {EncodingKind::CodePage, 1252, false}},
      {"UTF-16", std::string("a\0\x3D\xD8\x00\xDEz\0", 8), {EncodingKind::Utf16Le, 0, false}},
  };
  for (const Case& c : cases) {
    MemorySource source(c.text);
    BlockCache cache(&source, 4'096, 8);
    LineScanner scanner(cache, 1 << 20);
    scanner.reset(c.encoding, c.text.size());
    const std::uint64_t start = scanner.dataStart();
    std::vector<std::uint8_t> bytes;
    std::u16string text;
    // The offset starts are deliberately awkward: start + 1 splits a UTF-16 unit, and start +
    // 69'999 leaves just one letter of the long run before the emoji or the cut sequence.
    for (const std::uint64_t from : {start, start + 1, start + 69'999}) {
      for (const std::uint64_t extra : {0, 5}) {
        const std::uint64_t to = c.text.size() + extra;
        // The UTF-16 text has only 8 bytes, so the far start would lie beyond it and the length
        // computed below would wrap around.
        if (from > c.text.size()) continue;
        std::u16string whole;
        const auto* first = reinterpret_cast<const std::uint8_t*>(c.text.data()) + from;
        // The reference stops at the real end of the data, so with 5 extra bytes requested the
        // count must not change.
        decodeLineBytes(c.encoding, std::span<const std::uint8_t>(first, c.text.size() - from), whole);
        auto counted = countCodePoints(scanner, from, to, bytes, text);
        ASSERT_TRUE(counted) << c.name;
        EXPECT_EQ(*counted, countCodePoints(whole)) << c.name << " from " << from << " to " << to;
      }
    }
  }
}

}  // namespace
}  // namespace qv
