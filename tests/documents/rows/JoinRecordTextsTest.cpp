/*
 * Checks that joinRecordTexts glues wrapped rows together, puts CR LF between records but not
 * after the last, and lets a callback supply the text of rows that cover a byte range.
 */
#include "documents/rows/JoinRecordTexts.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(JoinRecordTexts, JoinWrappedRowsAndTakeRangeTexts) {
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
  // Only the third row covers a byte range, so a "?" in the result would mean the callback was
  // asked about another row.
  const auto fromDocument = [](const VisibleLine& line) {
    return line.byteBegin == 10 && line.byteEnd == 20 ? std::u16string(u"painted in full")
                                                      : std::u16string(u"?");
  };
  EXPECT_EQ(joinRecordTexts(lines, fromDocument), u"first wrapped\r\npainted in full\r\nlast");
  EXPECT_EQ(joinRecordTexts({}), u"");
}

}  // namespace
}  // namespace qv
