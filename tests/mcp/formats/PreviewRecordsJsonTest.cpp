/*
 * Runs sample text through writePreviewRecords and checks how records are framed, parsed and
 * summarised. previewOf builds the sample, parses the written JSON back and returns its root;
 * memberText then picks single values by a dotted path, so these tests do not depend on member
 * order. The helpers that split, join and shorten sample text are tested on their own.
 */
#include "mcp/formats/PreviewRecordsJson.h"

#include <gtest/gtest.h>

#include <string>

#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "formats/profile/CompiledFormat.h"

namespace qv {
namespace {

JsonNode previewOf(const PreviewFormat& format, std::u16string_view text, std::uint64_t maxRecords,
                   std::optional<std::uint64_t> sourceLine = std::nullopt) {
  // Every sample line numbered on from the first, as an unbroken stretch of the source would be.
  std::vector<std::optional<std::uint64_t>> sourceLines;
  // Without a first line the vector stays empty, and the records then carry no sourceLine.
  if (sourceLine) {
    for (std::uint64_t i = 0; i < splitLines(text).size(); ++i) sourceLines.push_back(*sourceLine + i);
  }
  mcp::JsonOut out;
  out.beginObject();
  // The 64 is the longest value text written; LongValuesAreCutAndFieldsCounted relies on it.
  writePreviewRecords(out, format, PreviewSample{text, sourceLines}, {maxRecords, {0, 20, 64}});
  out.endObject();
  auto parsed = parseJson(utf8ToUtf16(out.text), kDefaultJsonLimits);
  // ASSERT_TRUE cannot be used in a function that returns a value. The failure is recorded here,
  // and the fallback below gives the caller an empty node instead of dereferencing a missing one.
  EXPECT_TRUE(parsed.node) << out.text;
  return parsed.node ? *parsed.node : JsonNode();
}

std::u16string memberText(const JsonNode& node, std::u16string_view path) {
  const JsonNode* at = &node;
  std::size_t pos = 0;
  while (at != nullptr && pos <= path.size()) {
    // The last part has no dot after it, so the end of the path takes its place; pos then moves
    // beyond the size and the loop ends.
    const std::size_t dot = std::min(path.find(u'.', pos), path.size());
    const std::u16string_view name = path.substr(pos, dot - pos);
    // A part that starts with a digit is a zero-based position among the children, so records.1 is
    // the second record. An index past the end gives null and stops the walk.
    if (!name.empty() && name[0] >= u'0' && name[0] <= u'9') {
      const std::size_t index = std::stoul(toUtf8(name));
      at = index < at->children.size() ? &at->children[index] : nullptr;
    } else {
      at = JsonNode::member(*at, name);
    }
    pos = dot + 1;
  }
  // Numbers and booleans are compared by their text too. The marker keeps a missing member apart
  // from one whose text is empty.
  return at ? at->text : u"<absent>";
}

TEST(PreviewRecordsJsonTest, SampleTexts) {
  EXPECT_EQ(splitLines(u"a\r\nb\n").size(), 2u);
  EXPECT_EQ(splitLines(u"a\n\nb").size(), 3u);
  EXPECT_TRUE(splitLines(u"").empty());
  EXPECT_EQ(splitLines(u"a\r\nb\r\n")[1], u"b");
  const auto lines = splitLines(u"x\ny\nz");
  // Both ends are zero-based and included, and no line feed follows the last line.
  EXPECT_EQ(joinLineRange(lines, 0, 1), u"x\ny");
  EXPECT_EQ(joinLineRange(lines, 2, 2), u"z");

  std::u16string seventy;
  for (int i = 0; i < 70; ++i) seventy += u"line\n";
  EXPECT_EQ(samplePrefix(seventy).size(), 64u * 5u);
  const std::u16string longLine(20'000, u'x');
  EXPECT_EQ(samplePrefix(longLine).size(), kLearningSampleUnits);
}

TEST(PreviewRecordsJsonTest, RecordsAreFramedParsedAndCounted) {
  const std::u16string sample =
      u"2026-03-01 10:00:00.000 INFO  [main] Started\n"
      u"2026-03-01 10:00:01.000 ERROR [main] Failed\n"
      u"java.lang.IllegalStateException: boom\n"
      u"\tat com.example.App.run(App.java:10)\n"
      u"\tat com.example.App.main(App.java:5)\n"
      u"2026-03-01 10:00:02.000 WARN  [main] Retrying\n";
  const JsonNode json = previewOf({kFormatAppLog, {}, nullptr}, sample, 10, 101);
  EXPECT_EQ(memberText(json, u"framing"), u"multiline");
  EXPECT_EQ(memberText(json, u"totals.framedRecords"), u"3");
  EXPECT_EQ(memberText(json, u"totals.evaluated"), u"3");
  EXPECT_EQ(memberText(json, u"records.1.index"), u"2");
  EXPECT_EQ(memberText(json, u"records.1.sampleLine"), u"2");
  EXPECT_EQ(memberText(json, u"records.1.lineCount"), u"4");
  EXPECT_EQ(memberText(json, u"records.1.sourceLine"), u"102");
  EXPECT_EQ(memberText(json, u"records.1.outcome"), u"match");
  EXPECT_EQ(memberText(json, u"records.1.fields.0.name"), u"timestamp");
  EXPECT_EQ(memberText(json, u"records.1.fields.0.role"), u"timestamp");
  EXPECT_EQ(memberText(json, u"records.1.summary.title"), u"ERROR \u00b7 main");
  EXPECT_EQ(memberText(json, u"records.2.sampleLine"), u"6");
}

TEST(PreviewRecordsJsonTest, AProfilesRecordsAreSummarisedAsItsSummarySettingsSay) {
  FieldDefinition level;
  // The group name matches a named group of the envelope below, which ties the field to its
  // captured text.
  level.id = level.groupName = u"level";
  level.role = SemanticRole::Severity;
  FieldDefinition text;
  text.id = text.groupName = u"text";
  FormatDefinition d;
  d.id = u"test.summary";
  d.name = u"Summary test";
  d.envelope = u"^(?<level>[A-Z]+) (?<text>.*)$";
  d.fields = {level, text};
  // The title is built from the text field alone, so ERROR does not appear in it although that
  // field has the severity role.
  d.summary.title = {u"text"};
  d.renumberPaths();
  auto compiled = checkFormatProfile(std::move(d));
  ASSERT_TRUE(compiled->isUsable());
  const JsonNode json = previewOf({kFormatCustom, {}, compiled}, u"ERROR disk full\n", 10);
  EXPECT_EQ(memberText(json, u"records.0.summary.title"), u"disk full");
}

TEST(PreviewRecordsJsonTest, LimitsBoundTheRecordsWrittenNotTheFraming) {
  std::u16string sample;
  for (int i = 0; i < 30; ++i) sample += u"a,b,c\n";
  const JsonNode json = previewOf({kFormatCsv, {}, nullptr}, sample, 10);
  EXPECT_EQ(memberText(json, u"framing"), u"line");
  EXPECT_EQ(memberText(json, u"totals.framedRecords"), u"30");  // the final line feed adds no record
  EXPECT_EQ(memberText(json, u"totals.evaluated"), u"10");
  EXPECT_EQ(memberText(json, u"records.9.index"), u"10");
  EXPECT_EQ(memberText(json, u"records.10"), u"<absent>");
  EXPECT_EQ(memberText(json, u"records.0.sourceLine"), u"<absent>");
}

TEST(PreviewRecordsJsonTest, LongValuesAreCutAndFieldsCounted) {
  const std::u16string longValue(100, u'v');
  // valueLength reports the full 100 units although 64 are written. A short value has no truncated
  // member at all, while fieldsOmitted is written even at 0.
  const JsonNode json = previewOf({kFormatLogfmt, {}, nullptr}, u"a=1 b=" + longValue + u" c=3\n", 1);
  EXPECT_EQ(memberText(json, u"records.0.fields.1.value"), std::u16string(64, u'v'));
  EXPECT_EQ(memberText(json, u"records.0.fields.1.truncated"), u"true");
  EXPECT_EQ(memberText(json, u"records.0.fields.1.valueLength"), u"100");
  EXPECT_EQ(memberText(json, u"records.0.fields.0.truncated"), u"<absent>");
  EXPECT_EQ(memberText(json, u"records.0.fieldsReturned"), u"3");
  EXPECT_EQ(memberText(json, u"records.0.fieldsOmitted"), u"0");
}

}  // namespace
}  // namespace qv
