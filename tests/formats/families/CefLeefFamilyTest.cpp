/*
 * Checks parseCefLeef on single CEF and LEEF lines by reading back the ParsedRecord it fills: the
 * result flag, the problem text in message, and the value, role, type and depth of fields. Header
 * parts split at pipes come first, then the key=value pairs after them. Each table row gets a new
 * record, so its field count depends on that row alone.
 */
#include "formats/families/CefLeefFamily.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

FormatContext cefContextFor(FormatKind kind) {
  FormatContext context;
  context.kind = kind;
  return context;
}

std::u16string_view valueOf(const ParsedRecord& record, std::u16string_view name) {
  const RecordField* field = record.fieldByName(name);
  return field ? field->value : u"<none>";
}

// A value in the extension runs up to the next key=, not to the next space: msg keeps its double
// space and ends before dst. The closing line break belongs to no value.
TEST(CefLeefEventTest, CefHeaderPrefixAndExtension) {
  ParsedRecord record;
  std::u16string line =
      u"Jan 18 11:07:53 host CEF:0|Vendor|Product|1.0|100|Port a\\|b scan|7|"
      u"src=10.0.0.1 msg=many  words here dst=10.0.0.2 flag\r\n";
  ASSERT_TRUE(parseCefLeef(cefContextFor(kFormatCef), line, record));
  EXPECT_TRUE(record.message.empty());
  EXPECT_EQ(valueOf(record, u"prefix"), u"Jan 18 11:07:53 host");
  EXPECT_EQ(valueOf(record, u"name"), u"Port a\\|b scan");  // escapes are kept in header values
  EXPECT_EQ(record.fieldByRole(SemanticRole::Logger)->value, u"Product");
  const RecordField* severity = record.fieldByName(u"severity");
  EXPECT_EQ(severity->value, u"7");
  // The severity stays a plain value without the severity role, so CEF's scale, where higher is
  // worse, is not mixed with syslog levels, where lower is worse.
  EXPECT_EQ(severity->role, SemanticRole::None);
  EXPECT_EQ(valueOf(record, u"msg"), u"many  words here");
  EXPECT_EQ(record.fieldByName(u"src")->role, SemanticRole::Source);
  EXPECT_EQ(record.fieldByName(u"dst")->depth, 1);
  EXPECT_EQ(valueOf(record, u"dst"), u"10.0.0.2 flag");  // a bare word is part of the value before it
}

TEST(CefLeefEventTest, ReportsMissingAndIncompleteHeaders) {
  struct Case {
    FormatKind kind;
    std::u16string line;
    std::u16string_view problem;
    std::size_t fields;
  };
  // A wrong or absent prefix leaves no fields, while a header that breaks off keeps what was read
  // up to there. The run of backslashes never reaches a pipe, so it yields no field at all.
  const Case kCases[] = {
      {kFormatCef, u"{\"json\": true}", u"No CEF header", 0},
      {kFormatLeef, u"CEF:0|a|b|c|d|e|f|", u"No LEEF header", 0},
      {kFormatCef, u"CEF:0|a|b|c|d|e|src=1.2.3.4", u"Incomplete header", 6},
      {kFormatLeef, u"LEEF:1.0|a|b|c\tusrName=x", u"Incomplete header", 4},  // attributes are read anyway
      {kFormatCef, u"CEF:" + std::u16string(100000, u'\\'), u"Incomplete header", 0},
  };
  for (const auto& c : kCases) {
    ParsedRecord record;
    // The cut to 40 units keeps the output short when the 100,000 backslash row fails.
    EXPECT_FALSE(parseCefLeef(cefContextFor(c.kind), c.line, record)) << toUtf8(c.line.substr(0, 40));
    EXPECT_FALSE(record.parsed);
    EXPECT_EQ(record.message, c.problem);
    EXPECT_EQ(record.fields.size(), c.fields) << toUtf8(c.line.substr(0, 40));
  }
}

TEST(CefLeefEventTest, LeefAttributeDelimiters) {
  struct Case {
    std::u16string_view line;
    std::u16string_view usrName;
  };
  // LEEF 2.0 names its delimiter in an extra header part, as the character itself or as hex: x5E
  // and 0x5e both mean ^. LEEF 1.0 separates with tabs, so there ^ is ordinary text.
  const Case kCases[] = {
      {u"LEEF:2.0|Lab|Prod|1|Login|^|usrName=bob^sev=5^flag", u"bob"},
      {u"LEEF:2.0|Lab|Prod|1|Login|x5E|usrName=bob^sev=5", u"bob"},
      {u"LEEF:2.0|Lab|Prod|1|Login|0x5e|usrName=bob^sev=5", u"bob"},
      {u"LEEF:1.0|Lab|Prod|1|Login|usrName=bob\tsev=5", u"bob"},
      {u"LEEF:1.0|Lab|Prod|1|Login|usrName=bob^x\tsev=5", u"bob^x"},
      {u"LEEF:2.0|Lab|Prod|1|Login|xZZ|usrName=bob\tsev=5", u"bob\tsev=5"},  // unreadable hex: code 0
  };
  for (const auto& c : kCases) {
    ParsedRecord record;
    EXPECT_TRUE(parseCefLeef(cefContextFor(kFormatLeef), c.line, record)) << toUtf8(c.line);
    EXPECT_EQ(valueOf(record, u"usrName"), c.usrName) << toUtf8(c.line);
    EXPECT_EQ(record.fieldByName(u"eventId")->role, SemanticRole::Message);
  }
  ParsedRecord record;
  parseCefLeef(cefContextFor(kFormatLeef), kCases[0].line, record);
  const RecordField* sev = record.fieldByName(u"sev");
  EXPECT_EQ(sev->role, SemanticRole::None);
  // The type says integer although no number was stored, so code must test hasNumber before it
  // reads number.
  EXPECT_EQ(sev->type, ValueType::Integer);
  EXPECT_FALSE(sev->hasNumber);
}

}  // namespace
}  // namespace qv
