/*
 * Checks the text that fields and summaries become on their way out of the pane: JSON,
 * tab-separated rows, a table and plain text. The field tests fill an OwnedFieldsRecord, choose
 * rows by index into parsed.fields and compare with an exact string, so order, escapes and line
 * ends all count. The summary test needs no record and builds its RecordSummary by hand.
 */
#include "app/views/recordpane/FieldExport.h"

#include <gtest/gtest.h>

#include "RecordPaneFixture.h"
#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"

namespace qv::app {
namespace {

std::vector<std::uint64_t> allRowsOf(const ParsedRecord& parsed) {
  std::vector<std::uint64_t> rows;
  for (std::size_t i = 0; i < parsed.fields.size(); ++i) rows.push_back(i);
  return rows;
}

// Fields whose texts the test owns, so that any value can be tried.
struct OwnedFieldsRecord {
  ParsedRecord parsed;
  void add(std::u16string_view name, std::u16string_view value, ValueType type = ValueType::String,
           std::u16string_view alias = {}) {
    // addOwnedField has to run first: the type and alias are then written to fields.back(), the
    // entry it has just appended.
    parsed.addOwnedField(name, value);
    parsed.fields.back().type = type;
    parsed.fields.back().alias = alias.empty() ? std::u16string_view() : parsed.keep(alias);
  }
};

TEST(FieldExportTest, JsonKeepsEveryValueAndEscapes) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::u16string, std::u16string>> fields;
    std::u16string json;
  };
  // Repeated names merge into one array at the place of the first, so tag, x, tag gives tag with
  // both values and then x. A surrogate without its partner is written as a lower-case hex escape,
  // while a full pair goes out as it is.
  const std::vector<Case> cases = {
      {"tab, newline, quote, backslash, control",
       {{u"m", u"a\tb\nc\r\"q\\\x01"}},
       u"{\"m\":\"a\\tb\\nc\\r\\\"q\\\\\\u0001\"}"},
      {"repeated names",
       {{u"tag", u"a"}, {u"x", u"1"}, {u"tag", u"b"}},
       u"{\"tag\":[\"a\",\"b\"],\"x\":\"1\"}"},
      {"lone high surrogate", {{u"s", u"a\xD800z"}}, u"{\"s\":\"a\\ud800z\"}"},
      {"lone low surrogate in a key", {{u"k\xDC01", u"v"}}, u"{\"k\\udc01\":\"v\"}"},
      {"a pair stays as it is", {{u"e", u"\xD83D\xDE00"}}, u"{\"e\":\"\xD83D\xDE00\"}"},
      {"no fields", {}, u"{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OwnedFieldsRecord record;
    for (const auto& [name, value] : c.fields) record.add(name, value);
    const std::u16string json = fieldsAsJsonText(record.parsed, allRowsOf(record.parsed));
    EXPECT_EQ(json, c.json);
    // Every answer is valid JSON for a reader.
    EXPECT_TRUE(parseJson(json, kDefaultJsonLimits).node.has_value());
  }
}

TEST(FieldExportTest, JsonLeavesOutObjectsAndUsesTagsAndWritesNumbersAsStrings) {
  OwnedFieldsRecord record;
  record.add(u"user", u"{\"id\":1}", ValueType::Object);
  record.add(u"count", u"42", ValueType::Integer);
  record.add(u"ok", u"true", ValueType::Boolean);
  record.add(u"list", u"[1]", ValueType::Array);
  record.add(u"Symbol", u"IBM", ValueType::String, u"55");
  // The Object and Array fields are left out, and the tag 55 replaces the name Symbol as the key.
  EXPECT_EQ(fieldsAsJsonText(record.parsed, allRowsOf(record.parsed)),
            u"{\"count\":\"42\",\"ok\":\"true\",\"55\":\"IBM\"}");
  // Row 4 counts in parsed.fields, where Symbol was added fifth, not among the fields that get
  // written.
  EXPECT_EQ(fieldsAsJsonText(record.parsed, {4}), u"{\"55\":\"IBM\"}");
}

TEST(FieldExportTest, TsvHasTitlesRowsAndNoControlCharactersInCells) {
  OwnedFieldsRecord record;
  record.add(u"msg", u"a\tb\r\nc");
  record.add(u"n", u"1", ValueType::Integer);
  const RecordViewLayout json = recordLayoutWithSummary(kFormatJsonl);
  // Tab, CR and LF each become one space, so CR LF leaves two spaces between b and c. CR LF stands
  // between rows and not after the last, so an empty choice of rows gives the titles alone.
  EXPECT_EQ(fieldsAsTsv(json, record.parsed, allRowsOf(record.parsed)),
            u"Path\tType\tValue\r\nmsg\tstring\ta b  c\r\nn\tinteger\t1");
  EXPECT_EQ(fieldsAsTsv(json, record.parsed, {}), u"Path\tType\tValue");

  const RowTable table = fieldsAsTable(json, record.parsed, {0});
  ASSERT_EQ(table.rows.size(), 1U);
  EXPECT_EQ(table.columns, (std::vector<std::u16string>{u"Path", u"Type", u"Value"}));
  EXPECT_EQ(table.rows[0][2], u"a\tb\r\nc");  // the export keeps the value as it is
}

TEST(FieldExportTest, SummaryAsTextWritesEveryItem) {
  RecordSummary summary;
  summary.title = u"GET /index";
  SummaryItem status;
  status.label = u"Status";
  status.value = u"404";
  status.meaning = u"Not Found";
  summary.statusItem = status;
  SummaryItem message;
  message.label = u"Message";
  message.value = u"short";
  const std::u16string whole = u"short and then the rest";
  message.fullText = whole;
  summary.messageItem = message;
  SummaryItem took;
  took.label = u"Took";
  took.value = u"1.50 s";
  took.rawValue = u"1500";
  summary.sections.push_back({u"Timing", {took}});
  // The section title Timing is not written, only its items. A meaning follows the value after a
  // dash, a full text replaces the shortened value, and a raw value is added in parentheses.
  EXPECT_EQ(summaryAsText(summary),
            u"GET /index\r\nStatus: 404 \u2014 Not Found\r\nMessage: short and then the rest\r\nTook: 1.50 s "
            u"(1500)");
}

}  // namespace
}  // namespace qv::app
