#include "documents/layout/WrapRowStarts.h"

#include <gtest/gtest.h>

#include <random>

#include "core/text/utf/Utf.h"
#include "documents/layout/RowLayoutCache.h"
#include "support/sources/MemorySource.h"

namespace qv {
namespace {

constexpr std::uint16_t kWidths = 2 | (2 << 8);

TEST(WrapRowStarts, BreaksAfterSpacesInTheSecondHalfAndKeepsSequencesWhole) {
  struct Case {
    std::u16string_view text;
    std::uint32_t width;
    std::vector<std::uint32_t> starts;
  };
  const Case cases[] = {
      {u"abcd efgh ijkl", 10, {0, 10}},
      {u"abcdefghijabcdefghijabcdefghij", 10, {0, 10, 20}},
      {u"abcd efgh ijkl", 0, {0}},
      {u"short", 10, {0}},
      {u"ab cdefghijklmn", 10, {0, 10}},                         // the space lies in the first half
      {u"aaaaaaaaae\u0301bbbbbbbbbb", 10, {0, 11}},              // the accent stays with its e
      {u"\u4E00\u4E01\u4E02\u4E03\u4E04\u4E05", 4, {0, 2, 4}},   // two columns each
      {u"aaaaaaaaa\U0001F468\u200D\U0001F469bbbb", 10, {0, 9}},  // an emoji of two columns does not fit
      {u"aaaaaaa\U0001F468\u200D\U0001F469bb", 10, {0, 7}},      // a joined emoji moves whole
  };
  for (const auto& c : cases) {
    std::vector<std::uint32_t> starts;
    wrapRowStarts(c.text, c.width, starts, kWidths);
    EXPECT_EQ(starts, c.starts) << toUtf8(c.text) << " at " << c.width;
  }
}

// A long line wrapped piece by piece while its layout is built gives the rows of the whole text.
TEST(WrapRowStarts, LayoutRowsMatchTheWholeTextWrapped) {
  std::mt19937 random(11);
  const char* const words[] = {"alpha", "b\xC3\xA9ta", "\xE4\xB8\x80\xE4\xB8\x81", "x=1&y=2",
                               "\t",    "e\xCC\x81",   "\xF0\x9F\x98\x80",         "path/to/file",
                               "-"};
  std::string line;
  while (line.size() < 300'000) {
    line += words[random() % 9];
    if (random() % 3 == 0) line += ' ';
  }
  test::MemorySource source(line);
  BlockCache blocks(&source, 65'536, 8);
  LineScanner scanner(blocks, 64ull << 20);
  scanner.reset({}, line.size());
  RowLayoutCache cache;
  const LineExtent extent{0, line.size(), line.size()};
  for (const std::uint32_t width : {7u, 80u, 1000u}) {
    auto layout = cache.get(scanner, extent, 4, RowWrap{width, 2, 2});
    ASSERT_TRUE(layout);
    std::u16string expanded;
    appendExpanded(utf8ToUtf16(line), 0, 4, expanded);
    std::vector<std::uint32_t> whole;
    wrapRowStarts(expanded, width, whole, kWidths);
    EXPECT_EQ((*layout)->rowStarts, whole) << width;
    EXPECT_GT(whole.size(), line.size() / width / 3);
  }
  // The wrapped layout serves a request without wrapping; a request with another width rebuilds.
  const std::uint64_t built = cache.built();
  ASSERT_TRUE(cache.get(scanner, extent, 4));
  EXPECT_EQ(cache.built(), built);
  ASSERT_TRUE(cache.get(scanner, extent, 4, RowWrap{60, 2, 2}));
  EXPECT_EQ(cache.built(), built + 1);
}

}  // namespace
}  // namespace qv
