/*
 * Checks the writers that put a record's text, fields and position into a JSON answer, and above
 * all how they keep within limits. Each test opens an object, calls one writer with a set of
 * limits and compares the text or the parsed members. Whatever is cut must be admitted in the
 * answer by a flag, a length or a count.
 */
#include "mcp/tools/blocks/RecordWriters.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "mcp/json/JsonOut.h"
#include "support/protocol/ParsedJson.h"

namespace qv::mcp::detail {
namespace {

// The text written before the object is cut off again, so only the members under test are
// compared.
std::string textMembers(std::u16string_view text, std::uint64_t maxTextBytes,
                        std::size_t alreadyWritten = 0) {
  JsonOut out;
  // Stands for an answer that is already long. The opening brace adds one more byte, so 258,047
  // spaces bring it to 258,048 before the text is written.
  out.text.assign(alreadyWritten, ' ');
  out.beginObject();
  writeRecordText(out, text, false, {maxTextBytes, 0, 64});
  out.endObject();
  return out.text.substr(alreadyWritten);
}

TEST(RecordText, KeepsWholeCharactersWithinTheBudgetAndTheAnswersRoom) {
  // A budget of zero means the text was not asked for, which is said differently from a text cut
  // to nothing.
  EXPECT_EQ(textMembers(u"abc", 0), "{\"textIncluded\":false}");
  // Three characters of four UTF-8 bytes each: a budget of 10 keeps two.
  const std::u16string wide = u"\U0001F600\U0001F600\U0001F600";
  // Two characters take 8 bytes and a third would need 12. The length is that of the whole text in
  // UTF-16 units: 3 × 2 = 6.
  EXPECT_EQ(textMembers(wide, 10),
            "{\"text\":\"\U0001F600\U0001F600\",\"textTruncated\":true,\"textLength\":6}");
  EXPECT_EQ(textMembers(u"abc", 100), "{\"text\":\"abc\",\"textTruncated\":false,\"textLength\":3}");
  // An answer already at 258,048 bytes has no room left for text.
  EXPECT_EQ(textMembers(u"abc", 100, 258'048 - 1), "{\"text\":\"\",\"textTruncated\":true,\"textLength\":3}");
}

TEST(RecordFields, StopsAtTheFieldLimitAndCountsWhatIsLeftOut) {
  std::vector<RecordSnapshot::Field> fields(100);
  for (std::size_t i = 0; i < fields.size(); ++i)
    fields[i] = {u"f", u"value", i == 0 ? u"severity" : u"", false};
  JsonOut out;
  out.beginObject();
  // The second limit is the number of fields: 64 of 100 are written and 36 counted as left out.
  writeFields(out, fields, {0, 64, 64});
  out.endObject();
  const JsonNode node = test::parsedJson(utf8ToUtf16(out.text));
  EXPECT_EQ(JsonNode::find(&node, u"fields")->children.size(), 64u);
  EXPECT_EQ(JsonNode::textAt(&node, {u"fieldsReturned"}), u"64");
  EXPECT_EQ(JsonNode::textAt(&node, {u"fieldsOmitted"}), u"36");

  RecordSnapshot record;
  // The severity is found by the field's role, not its name, and is cut from 80 characters to 64.
  record.fields = {{u"level", std::u16string(80, u'E'), u"severity", false}};
  EXPECT_EQ(recordSeverity(record).size(), 64u);
}

TEST(RecordBody, SaysWhichLineOfTheRecordWasAsked) {
  RecordSnapshot record;
  record.rangeStart = 10;
  record.rangeEnd = 60;
  record.lineNumber = 4;
  record.lineNumberKnown = true;
  record.lineCount = 5;
  record.time = {TimeKind::local, 0};
  JsonOut out;
  out.beginObject();
  writeRecordBody(out, record, {0, 0, 64}, AskedLine{"caretLineInRecord", 6});
  out.endObject();
  const JsonNode node = test::parsedJson(utf8ToUtf16(out.text));
  EXPECT_EQ(JsonNode::textAt(&node, {u"lastLine"}), u"8");
  EXPECT_EQ(JsonNode::textAt(&node, {u"caretLineInRecord"}), u"3");
  EXPECT_EQ(JsonNode::textAt(&node, {u"state"}), u"complete");
  // Zero is the start of 1601 in this time scale. A local time is written without a "Z", as its
  // offset is not known.
  EXPECT_EQ(JsonNode::textAt(&node, {u"time", u"value"}), u"1601-01-01T00:00:00.000");
}

}  // namespace
}  // namespace qv::mcp::detail
