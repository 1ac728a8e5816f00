// Copy with Line Numbers: each line of the range with its number and a tab in front, clipped to the
// range, CR LF between lines and none after the last; "?" while a number is not known; the pieces of a
// cut long line share one number.

#include <gtest/gtest.h>

#include "app/views/copy/NumberedRangeText.h"
#include "core/text/utf/Utf.h"
#include "support/search/ScannerFixture.h"

namespace qv::app {
namespace {

TEST(NumberedRangeTextTest, NumbersEachLineOfTheRange) {
  // Line 10 starts at 0, line 11 at 9, line 12 at 17; the range runs from inside line 10 into line 12.
  struct Case {
    std::string text;
    ByteSpan range;
    std::optional<std::uint64_t> firstLine;
    std::u16string expected;
  };
  const Case cases[] = {
      {"line ten\nline 11\nline 12\n", {5, 20}, 10, u"10\tten\r\n11\tline 11\r\n12\tlin"},
      {"line ten\nline 11\nline 12\n", {5, 20}, std::nullopt, u"?\tten\r\n?\tline 11\r\n?\tlin"},
      {"line ten\r\nline 11\r\n", {0, 19}, 1, u"1\tline ten\r\n2\tline 11"},
      // The range ends after a line break: no further prefix and no trailing CR LF.
      {"a\nb\n", {0, 4}, 1, u"1\ta\r\n2\tb"},
      // A line cut at 16 bytes goes on without a number of its own.
      {"0123456789abcdefXYZ\nnext\n", {0, 25}, 7, u"7\t0123456789abcdefXYZ\r\n8\tnext"},
  };
  for (const Case& c : cases) {
    test::ScannerFixture fixture(c.text, 16);
    const Result<std::u16string> text = numberedRangeText(fixture.scanner, c.range, c.firstLine);
    ASSERT_TRUE(text) << c.text;
    EXPECT_EQ(*text, c.expected) << toUtf8(c.expected);
  }
}

}  // namespace
}  // namespace qv::app
