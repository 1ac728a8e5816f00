/*
 * Turns byte ranges of a scanned document into UTF-16 text and checks how line breaks, control
 * characters, field separators and the length limit come out. The range is passed as a variable
 * because the call writes the clamped end back into it.
 */
#include "app/views/copy/RangeText.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "support/search/ScannerFixture.h"

namespace qv {
namespace {

using namespace std::string_view_literals;

TEST(RangeTextTest, TextOfARangeWithItsLineBreaks) {
  // The length is given because the NUL at offset 6 would otherwise end the string there.
  test::ScannerFixture fixture(std::string("ab\r\ncd\x00\te\nfg", 12));
  struct Case {
    std::uint64_t start, end;
    bool crlf, controls;
    std::u16string_view expected;
  };
  const Case cases[] = {
      {0, 3, false, false, u"ab\r"sv},  // the range ends inside CR LF: the CR only
      {0, 4, false, false, u"ab\r\n"sv},
      {1, 8, true, false, u"b\r\ncd\0\t"sv},
      {4, 12, true, true, u"cd\u2400\te\r\nfg"sv},  // NUL shown, the tab kept
      {4, 99, false, false, u"cd\0\te\nfg"sv},      // clamped to the data
      {5, 5, true, true, u""sv},
  };
  for (const Case& c : cases) {
    ByteSpan range{c.start, c.end};
    auto text = rangeText(fixture.scanner, range, 1'000, c.crlf, c.controls, false);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, std::u16string(c.expected)) << c.start << "-" << c.end << " " << toUtf8(*text);
  }
  ByteSpan all{0, 99};
  EXPECT_EQ(rangeText(fixture.scanner, all, 3, true, false, false).value(), u"ab\r");  // cut to maxChars
  // The end is clamped to the 12 bytes of data, not to the three characters returned.
  EXPECT_EQ(all.end, 12u);
}

TEST(RangeTextTest, FieldSeparatorsShowAsBars) {
  // The literal is split because the 35 after \x01 would be read as more hex digits.
  test::ScannerFixture fixture(
      "8=FIX\x01"
      "35=D\x01\n");
  ByteSpan range{0, 11};
  EXPECT_EQ(rangeText(fixture.scanner, range, 100, true, true, true).value(), u"8=FIX|35=D|");
}

}  // namespace
}  // namespace qv
