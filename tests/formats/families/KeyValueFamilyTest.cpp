/*
 * Checks how key=value style lines become fields, for logfmt, INI, properties, env and CEF
 * extensions, and how YAML lines are split into coloured runs. The parsing tests go through
 * parseKeyValueLine, where the kind in the context decides separators, comments and quoting,
 * except for the CEF one, which calls parseKeyValuePairs on a range of the line. The YAML test
 * compares the runs of highlightYamlLine with exact positions.
 */
#include "formats/families/KeyValueFamily.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/text/utf/Utf.h"
#include "formats/colouring/YamlLineColouring.h"

namespace qv {
namespace {

using NameValues = std::vector<std::pair<std::u16string, std::u16string>>;

// Reduces the record to name and value pairs in field order, and checks that the returned flag
// matches record.parsed. The flag is handed on only if the caller passes a pointer.
NameValues parseKeyValue(FormatKind kind, std::u16string_view line, bool* parsed = nullptr) {
  FormatContext context;
  context.kind = kind;
  ParsedRecord record;
  bool answer = parseKeyValueLine(context, line, record);
  EXPECT_EQ(answer, record.parsed);
  if (parsed) *parsed = answer;
  NameValues out;
  for (const auto& field : record.fields) out.emplace_back(field.name, field.value);
  return out;
}

TEST(KeyValueFormatsTest, LinesOfEachKind) {
  struct Case {
    FormatKind kind;
    std::u16string_view line;
    NameValues fields;
  };
  // A bare logfmt word becomes a field with the value true, so =b gives b that value after its
  // nameless equals sign is passed over. For properties the first separator wins: a:b=c splits at
  // the colon. An unclosed quote is dropped in logfmt but kept in env values.
  const Case kCases[] = {
      {kFormatLogfmt,
       u"level=info msg=\"two words\" took=12ms retry\r\n",
       {{u"level", u"info"}, {u"msg", u"two words"}, {u"took", u"12ms"}, {u"retry", u"true"}}},
      {kFormatLogfmt,
       u"msg=\"say \\\"hi\\\"\\nbye\" path=C:\\\\x",
       {{u"msg", u"say \"hi\"\nbye"}, {u"path", u"C:\\x"}}},
      {kFormatLogfmt, u"a= =b  c=\"open", {{u"a", u""}, {u"b", u"true"}, {u"c", u"open"}}},
      {kFormatIni, u"[database]", {{u"section", u"database"}}},
      {kFormatIni, u"  host = db.local ", {{u"host", u"db.local "}}},
      {kFormatIni, u"=value", {{u"", u"value"}}},
      {kFormatProperties, u"server.port 8080", {{u"server.port", u"8080"}}},
      {kFormatProperties, u"a:b=c", {{u"a", u"b=c"}}},
      {kFormatEnv, u"export  NAME=\"two words\" # note", {{u"NAME", u"two words"}}},
      {kFormatEnv, u"KEY='it", {{u"KEY", u"'it"}}},
  };
  for (const auto& c : kCases) {
    bool parsed = false;
    EXPECT_EQ(parseKeyValue(c.kind, c.line, &parsed), c.fields) << toUtf8(c.line);
    EXPECT_TRUE(parsed);
  }
}

TEST(KeyValueFormatsTest, CommentsAndBlankLinesGiveNothing) {
  struct Case {
    FormatKind kind;
    std::u16string_view line;
  };
  const Case kCases[] = {
      {kFormatIni, u"; comment"},  {kFormatIni, u"  # comment"}, {kFormatProperties, u"! comment"},
      {kFormatIni, u" \t "},       {kFormatLogfmt, u""},         {kFormatEnv, u"NO_SEPARATOR"},
      {kFormatLogfmt, u"=== = ="},
  };
  for (const auto& c : kCases) {
    // Starts as true so that the check below fails if the helper leaves it unset.
    bool parsed = true;
    EXPECT_TRUE(parseKeyValue(c.kind, c.line, &parsed).empty()) << toUtf8(c.line);
    EXPECT_FALSE(parsed);
  }
}

TEST(KeyValueFormatsTest, RolesKindsAndRanges) {
  FormatContext context;
  context.kind = kFormatLogfmt;
  ParsedRecord record;
  std::u16string line = u"ts=2024-01-02T10:00:00Z level=warn n=42 x=\"a\\tb\"";
  parseKeyValueLine(context, line, record);
  EXPECT_EQ(record.fieldByRole(SemanticRole::Timestamp)->name, u"ts");
  EXPECT_EQ(record.fieldByRole(SemanticRole::Severity)->value, u"warn");
  const RecordField* n = record.fieldByName(u"n");
  EXPECT_EQ(n->type, ValueType::Integer);
  EXPECT_EQ(n->number, 42);
  EXPECT_EQ(line.substr(n->keyBegin, n->keyEnd - n->keyBegin), u"n");
  const RecordField* x = record.fieldByName(u"x");
  EXPECT_EQ(x->value, u"a\tb");
  EXPECT_EQ(line.substr(x->valueBegin, x->valueEnd - x->valueBegin),
            u"a\\tb");  // the range covers the escape
}

TEST(KeyValueFormatsTest, CefExtensionValuesKeepSpaces) {
  ParsedRecord record;
  std::u16string line = u"src=10.0.0.1 msg=a b  c=d\\=e end= x";
  // The pairs are read from the whole line, and the final 1 becomes the depth of each field.
  parseKeyValuePairs(line, 0, line.size(), true, record, 1);
  ASSERT_EQ(record.fields.size(), 4u);
  EXPECT_EQ(record.fields[1].value, u"a b ");  // all but the last space before the next key
  EXPECT_EQ(record.fields[2].name, u"c");
  // The escaped equals sign belongs to the value and does not start a new key.
  EXPECT_EQ(record.fields[2].value, u"d=e");
  EXPECT_EQ(record.fields[2].depth, 1);
  EXPECT_EQ(record.fields[3].value, u" x");
}

TEST(YamlLineColouringTest, ColoursKeysScalarsAndComments) {
  struct Case {
    std::u16string_view line;
    std::vector<StyleSpan> runs;
  };
  // Ends are exclusive, and the colon and the list dash get no run. A comment run takes in the
  // space before its mark, here from 13 although the mark is at 14. Without a comment, a trailing
  // space stays with the value: -1.5 covers 7 to 12.
  const Case kCases[] = {
      {u"enabled: true # on",
       {{0, 7, TextStyle::Key}, {9, 13, TextStyle::Literal}, {13, 18, TextStyle::Comment}}},
      {u"  - 42", {{4, 6, TextStyle::Number}}},
      {u"name: web-1", {{0, 4, TextStyle::Key}, {6, 11, TextStyle::Scalar}}},
      {u"services:", {{0, 8, TextStyle::Key}}},
      {u"---", {{0, 3, TextStyle::DocumentMarker}}},
      {u"  # note: x", {{2, 11, TextStyle::Comment}}},
      {u"ratio: -1.5 ", {{0, 5, TextStyle::Key}, {7, 12, TextStyle::Number}}},
      {u"", {}},
  };
  for (const auto& c : kCases) {
    std::vector<StyleSpan> runs;
    highlightYamlLine(c.line, runs);
    EXPECT_EQ(runs, c.runs) << toUtf8(c.line);
  }
}

}  // namespace
}  // namespace qv
