/*
 * Checks how lists of strings become one text: plain lines, table rows, and painted rows merged
 * back into records. The tests share no state and build their input in place.
 */
#include "core/text/JoinedText.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(JoinedTextTest, JoinLines) {
  EXPECT_EQ(joinLines({}), u"");
  EXPECT_EQ(joinLines({u"only"}), u"only");
  EXPECT_EQ(joinLines({u"", u""}), u"\r\n");
  EXPECT_EQ(joinLines({u"a", u"b", u"c"}), u"a\r\nb\r\nc");
}

TEST(JoinedTextTest, TabSeparatedRowsKeepTheirColumns) {
  // Each CR, LF or tab inside a field turns into one blank, so CRLF leaves two, and the tabs that
  // remain are column separators.
  EXPECT_EQ(joinTabSeparated({u"path", u"two\r\nlines", u"a\tb"}), u"path\ttwo  lines\ta b");
  EXPECT_EQ(joinTabSeparated({u"", u""}), u"\t");
  EXPECT_EQ(textWithNumber(u"/var/log/app.log", 42), u"/var/log/app.log:42");
  EXPECT_EQ(textWithNumber(u"/var/log/app.log", std::nullopt), u"/var/log/app.log");
}

TEST(JoinedTextTest, RecordTextsJoinWrappedRowsAndTakeRangeTexts) {
  std::vector<VisibleLine> lines(4);
  lines[0].text = u"first ";
  lines[1].text = u"wrapped";
  lines[1].continuation = true;
  lines[2].text = u"pai\u2026";
  lines[2].coversByteRange = true;
  lines[2].byteBegin = 10;
  lines[2].byteEnd = 20;
  lines[3].text = u"last";

  EXPECT_EQ(joinRecordTexts(lines), u"first wrapped\r\npai\u2026\r\nlast");
  // Stands in for a lookup of the full text by byte range. The "?" would show up if a row were
  // asked for with another range, or if a row without a range were asked for at all.
  const auto fromDocument = [](const VisibleLine& line) {
    return line.byteBegin == 10 && line.byteEnd == 20 ? std::u16string(u"painted in full")
                                                      : std::u16string(u"?");
  };
  EXPECT_EQ(joinRecordTexts(lines, fromDocument), u"first wrapped\r\npainted in full\r\nlast");
  EXPECT_EQ(joinRecordTexts({}), u"");
}

}  // namespace
}  // namespace qv
