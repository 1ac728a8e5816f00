/*
 * Pins the layout table that recordLayoutOf returns for a format kind: offered views, default
 * view, caption and columns. The first test compares whole rows, with the columns flattened to a
 * string by titles(). The second looks at what that string leaves out, the column roles, and asks
 * offers() about a single view.
 */
#include "app/views/records/RecordLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

// Writes title:width and a space per column, so FIX begins with "Tag:60 Field:150 " and a layout
// without columns gives an empty string. Only the first columnCount entries are read. The cast to
// char is enough because the expected titles are ASCII.
std::string titles(const RecordLayout& layout) {
  std::string out;
  for (std::size_t i = 0; i < layout.columnCount; ++i) {
    for (const char16_t c : layout.columns[i].title) out.push_back(static_cast<char>(c));
    out += ":" + std::to_string(layout.columns[i].width) + " ";
  }
  return out;
}

TEST(RecordLayoutTest, EachGroupGetsItsViewsCaptionAndColumns) {
  struct Case {
    FormatKind kind;
    std::uint32_t views;
    std::uint8_t defaultView;
    bool multiLine;
    std::u16string_view caption;
    const char* columns;
  };
  // The views number is a set of bits, and the bit numbered defaultView is set in every row: 13
  // contains 8 for view 3, 29 and 31 contain 16 for view 4, and 125 contains 32 for view 5. Keep
  // that true when adding a row. IIS has the same numbers as CSV here, although
  // recordLayoutWithSummary makes it open on its summary.
  const Case cases[] = {
      {kFormatText, 13, 3, false, u"Line", ""},
      {kFormatXml, 13, 3, false, u"Line", ""},
      {kFormatJson, 13, 3, false, u"Line", ""},
      {kFormatJsonl, 125, 5, false, u"JSON record", "Path:220 Type:70 Value:0 "},
      {kFormatCsv, 29, 4, false, u"Row", "Column:200 Value:0 "},
      {kFormatIis, 29, 4, false, u"Request", "Column:200 Value:0 "},
      {kFormatLogfmt, 29, 4, false, u"Record", "Key:200 Value:0 "},
      {kFormatCef, 29, 4, false, u"Event", "Field:200 Value:0 "},
      {kFormatSyslog5424, 29, 4, false, u"Syslog message", "Field:200 Value:0 "},
      {kFormatNginx, 29, 4, false, u"Request", "Field:200 Value:0 "},
      {kFormatCustom, 29, 4, false, u"Record", "Field:200 Value:0 "},
      {kFormatFix, 29, 4, false, u"FIX message", "Tag:60 Field:150 Value:220 Meaning:0 "},
      {kFormatHl7, 31, 4, true, u"Message", "Field:160 Value:0 "},
      {kFormatX12, 29, 4, false, u"Message", "Field:160 Value:0 "},
      {kFormatMySqlSlow, 31, 4, true, u"Slow query", "Field:160 Value:0 "},
      {kFormatHttp, 31, 4, true, u"HTTP message", "Field:160 Value:0 "},
      {kFormatAppLog, 31, 4, true, u"Record", "Field:160 Value:0 "},
      {500, 13, 3, false, u"Line", ""},  // outside the catalogue: plain text
  };
  for (const Case& c : cases) {
    const RecordLayout layout = recordLayoutOf(c.kind);
    EXPECT_EQ(layout.views, c.views) << c.kind;
    EXPECT_EQ(layout.defaultView, c.defaultView) << c.kind;
    EXPECT_EQ(layout.multiLine, c.multiLine) << c.kind;
    EXPECT_EQ(layout.caption, c.caption) << c.kind;
    EXPECT_EQ(titles(layout), c.columns) << c.kind;
  }
}

TEST(RecordLayoutTest, ColumnRolesFollowTheirTitles) {
  const RecordLayout fix = recordLayoutOf(kFormatFix);
  EXPECT_EQ(fix.columns[0].role, RecordColumnRole::Tag);
  // The role need not share the word of the title: the column titled Field has the role Name.
  EXPECT_EQ(fix.columns[1].role, RecordColumnRole::Name);
  EXPECT_EQ(fix.columns[2].role, RecordColumnRole::Value);
  EXPECT_EQ(fix.columns[3].role, RecordColumnRole::Meaning);
  const RecordLayout json = recordLayoutOf(kFormatClef);
  EXPECT_EQ(json.columns[1].role, RecordColumnRole::Type);
  // This is the difference between 31 and 29 in the table above: the bit worth 2 is the Line view.
  EXPECT_TRUE(recordLayoutOf(kFormatHl7).offers(RecordViewKind::Line));
  EXPECT_FALSE(recordLayoutOf(kFormatFix).offers(RecordViewKind::Line));
}

}  // namespace
}  // namespace qv
