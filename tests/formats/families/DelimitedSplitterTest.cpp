/*
 * Runs splitDelimited over short lines and compares the columns, counts and fault flags it leaves
 * in a SplitBuffer. A buffer describes one line at a time, so the tests reuse it between calls and
 * read each column through columnText, passing the same line that was split. Quoting, faults,
 * early stopping, resolved texts and delimiter offsets are covered in turn.
 */
#include "formats/families/DelimitedSplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

constexpr DelimiterSpec kCsv{u',', u'"', EscapeMode::Doubled, HeaderMode::Auto};

// Copies the columns into strings of their own, so the result can be compared with an expected
// vector as a whole.
std::vector<std::u16string> texts(std::u16string_view line, const SplitBuffer& buffer) {
  std::vector<std::u16string> out;
  for (std::size_t i = 0; i < buffer.columns.size(); ++i) out.emplace_back(buffer.columnText(line, i));
  return out;
}

TEST(DelimitedSplitterTest, SplitsQuotedAndPlainColumns) {
  struct Case {
    std::u16string line;
    DelimiterSpec separators;
    std::vector<std::u16string> columns;
  };
  // An empty line still has one empty column, and a trailing delimiter opens another: a,b, gives
  // three. With 0 as the quote character, a quote is ordinary text and stays in the column.
  const Case kCases[] = {
      {u"a,\"b,c\",d", kCsv, {u"a", u"b,c", u"d"}},
      {u"\"say \"\"hi\"\"\",x", kCsv, {u"say \"hi\"", u"x"}},
      {u"a,b,", kCsv, {u"a", u"b", u""}},
      {u"", kCsv, {u""}},
      {u"a\t\"b\tc", {u'\t', 0, EscapeMode::None, HeaderMode::Auto}, {u"a", u"\"b", u"c"}},
      {u"\"a\\\"b\",c", {u',', u'"', EscapeMode::Backslash, HeaderMode::Auto}, {u"a\"b", u"c"}},
  };
  SplitBuffer buffer;
  for (const auto& c : kCases) {
    splitDelimited(c.line, c.separators, buffer);
    EXPECT_EQ(texts(c.line, buffer), c.columns) << toUtf8(c.line);
    EXPECT_EQ(buffer.totalColumns, c.columns.size());
    EXPECT_FALSE(buffer.unterminatedQuote);
    EXPECT_FALSE(buffer.strayText);
  }
  std::u16string line = u"a,\"b,c\",d";
  splitDelimited(line, kCsv, buffer);
  EXPECT_EQ(buffer.columns[1].begin, 2u);  // a quoted column's range includes its quotes
  // The end is exclusive: the closing quote is at 6 and the next delimiter at 7.
  EXPECT_EQ(buffer.columns[1].end, 7u);
}

TEST(DelimitedSplitterTest, ReportsQuoteFaults) {
  SplitBuffer buffer;
  std::u16string open = u"\"never closed, really";
  splitDelimited(open, kCsv, buffer);
  ASSERT_EQ(buffer.columns.size(), 1u);
  EXPECT_TRUE(buffer.unterminatedQuote);
  // The comma after the unclosed quote is text, so the rest of the line is one column without its
  // opening quote.
  EXPECT_EQ(buffer.columnText(open, 0), u"never closed, really");

  std::u16string stray = u"a,\"b\"junk,c";
  splitDelimited(stray, kCsv, buffer);
  EXPECT_EQ(texts(stray, buffer), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  EXPECT_TRUE(buffer.strayText);
  // Counted from zero: junk follows the closing quote of the second column and is left out of its
  // text.
  EXPECT_EQ(buffer.strayColumn, 1u);
}

TEST(DelimitedSplitterTest, StopsAtTheExpectedCountUnlessAQuoteFollows) {
  SplitBuffer buffer;
  splitDelimited(u"a,b,", kCsv, buffer, 1);
  EXPECT_EQ(buffer.columns.size(), 1u);
  EXPECT_EQ(buffer.totalColumns, 3u);

  splitDelimited(u"a,\"b,c\",d", kCsv, buffer, 1);
  EXPECT_EQ(buffer.columns.size(), 3u);
  EXPECT_EQ(buffer.totalColumns, 3u);
}

TEST(DelimitedSplitterTest, ResolvedTextsStayValidAcrossColumnsOfOneLine) {
  std::u16string line;
  // The doubled quote in each column must be resolved into text that differs from the line. The
  // last comma adds an empty column, hence 101 below.
  for (int i = 0; i < 100; ++i) line += u"\"x\"\"long enough to leave the small-string buffer\",";
  SplitBuffer buffer;
  splitDelimited(line, kCsv, buffer);
  ASSERT_EQ(buffer.columns.size(), 101u);
  EXPECT_EQ(buffer.columnText(line, 0), u"x\"long enough to leave the small-string buffer");
  EXPECT_EQ(buffer.columnText(line, 99), buffer.columnText(line, 0));
  splitDelimited(u"a", kCsv, buffer);
  EXPECT_LE(buffer.pool.size(), 64u);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Unquoted columns are found several units at a time: delimiters at every offset within and across
// those steps, and lines whose length is not a multiple of the step.
TEST(DelimitedSplitterTest, FindsDelimitersAtEveryOffset) {
  SplitBuffer buffer;
  // Width 0 with count 1 is the empty line; the longest line has 4 * 19 + 3 = 79 units.
  for (std::size_t width = 0; width < 20; ++width) {
    for (std::size_t count = 1; count < 5; ++count) {
      std::u16string line;
      std::vector<std::u16string> expected;
      for (std::size_t i = 0; i < count; ++i) {
        expected.emplace_back(width, static_cast<char16_t>(u'a' + i));
        if (i > 0) line += u';';
        line += expected.back();
      }
      splitDelimited(line, {u';', u'"', EscapeMode::Doubled, HeaderMode::Auto}, buffer);
      std::vector<std::u16string> got;
      for (std::size_t i = 0; i < buffer.columns.size(); ++i) got.emplace_back(buffer.columnText(line, i));
      EXPECT_EQ(got, expected) << width << " x " << count;
    }
  }
}

}  // namespace
}  // namespace qv
