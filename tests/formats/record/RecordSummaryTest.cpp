/*
 * Checks how the fields of a parsed record become a summary with a title, a status item, a message
 * item, sections and notes. Most tests build the record from key=value text with addPairs, adjust
 * it by hand and call presentRecordByRoles, which picks fields by role and reports whether there
 * was anything to show. The message item and the tone of a level word are also tested on their
 * own.
 */
#include "formats/record/RecordSummary.h"

#include "support/records/RecordTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

using test::addPairs;

// Flattens the sections into one list in display order. Title, status and message lie outside the
// sections, so their fields do not show up here.
std::vector<std::u16string> labels(const RecordSummary& summary) {
  std::vector<std::u16string> out;
  for (const auto& section : summary.sections) {
    for (const auto& item : section.items) out.push_back(item.label);
  }
  return out;
}

TEST(RecordSummaryTest, MessageOnlyRecordIsTitledRecord) {
  std::u16string text = u"msg=disk";
  ParsedRecord record;
  addPairs(record, text);
  RecordSummary summary;
  ASSERT_TRUE(presentRecordByRoles(record, summary));
  EXPECT_EQ(summary.title, u"Record");
  EXPECT_FALSE(summary.statusItem);
  ASSERT_TRUE(summary.messageItem);
  EXPECT_EQ(summary.messageItem->value, u"disk");
  EXPECT_EQ(summary.messageItem->start, 4u);  // the value alone, not the key
  EXPECT_TRUE(summary.messageBlock);
  EXPECT_TRUE(summary.sections.empty());
  EXPECT_TRUE(summary.notes.empty());
}

TEST(RecordSummaryTest, BlankSeverityAndNoMessageGiveNoSummary) {
  std::u16string text = u"level=- msg=";
  ParsedRecord record;
  addPairs(record, text);
  RecordSummary summary;
  summary.title = u"untouched";
  // A dash counts as blank, so neither field has anything to show. On false the summary passed in
  // is left as it was.
  EXPECT_FALSE(presentRecordByRoles(record, summary));
  EXPECT_EQ(summary.title, u"untouched");
}

TEST(RecordSummaryTest, CorrelationWinsOverLoggerInTheTitle) {
  std::u16string text = u"level=warn logger=a.b.Worker request_id=77 msg=slow took=12 thread=-";
  ParsedRecord record;
  addPairs(record, text);
  record.parsed = false;
  RecordSummary summary;
  ASSERT_TRUE(presentRecordByRoles(record, summary));
  EXPECT_EQ(summary.title, u"WARN \u00B7 request_id 77");
  ASSERT_TRUE(summary.statusItem);
  EXPECT_EQ(summary.statusItem->tone, SummaryTone::Warning);
  EXPECT_EQ(summary.statusItem->start, 0u);
  // The status range covers level=warn whole, key included, unlike the message item, whose range
  // is the value alone.
  EXPECT_EQ(summary.statusItem->end, 10u);
  // Rows do not follow the order of the text, where the logger comes before the duration. The
  // request id is already in the title, and the thread is blank, so neither gets a row.
  EXPECT_EQ(labels(summary), (std::vector<std::u16string>{u"Duration", u"Logger"}));
  ASSERT_EQ(summary.notes.size(), 1u);
  EXPECT_EQ(summary.notes[0], u"Parsed partially: malformed record");
}

TEST(RecordSummaryTest, LoggerShortNamesAndComponentCaption) {
  struct Case {
    std::u16string text;
    std::u16string title;
  };
  // The title takes what follows the last dot or colon. For a.b. that would be empty, so the full
  // name is used.
  const Case kCases[] = {
      {u"level=error logger=com.acme.Payments", u"ERROR \u00B7 Payments"},
      {u"level=error logger=a.b.", u"ERROR \u00B7 a.b."},
      {u"level=error logger=ns:Worker", u"ERROR \u00B7 Worker"},
      {u"level=error category=plain", u"ERROR \u00B7 plain"},
  };
  for (const auto& c : kCases) {
    ParsedRecord record;
    addPairs(record, c.text);
    RecordSummary summary;
    ASSERT_TRUE(presentRecordByRoles(record, summary));
    EXPECT_EQ(summary.title, c.title);
  }

  std::u16string text = u"level=info msg=hi";
  ParsedRecord record;
  addPairs(record, text);
  record.addOwnedField(u"component", u"db", SemanticRole::Logger);
  record.message = u"odd quoting";
  RecordSummary summary;
  ASSERT_TRUE(presentRecordByRoles(record, summary));
  // The caption follows the field's name, not just its role: this Logger field is shown as
  // Component.
  EXPECT_EQ(labels(summary), std::vector<std::u16string>{u"Component"});
  EXPECT_EQ(summary.notes, std::vector<std::u16string>{u"Check: odd quoting"});
}

TEST(RecordSummaryTest, AppLogContextRowsOnlyForUnroledFields) {
  std::u16string text = u"level=info msg=x context=web context3=-";
  ParsedRecord record;
  addPairs(record, text);
  record.addOwnedField(u"context2", u"eu-1", SemanticRole::Host);
  record.kind = kFormatAppLog;
  RecordSummary summary;
  ASSERT_TRUE(presentRecordByRoles(record, summary));
  // context2 has the Host role and is listed under it, not again as context; context3 is a dash
  // and gets no row.
  EXPECT_EQ(labels(summary), (std::vector<std::u16string>{u"Host", u"Context"}));
}

TEST(RecordSummaryTest, MessageItemsCutLongValuesWithoutSplittingPairs) {
  std::u16string value(5000, u'x');
  // The pair lies across the cut after 4096 units, so the item ends one unit earlier, at 4095,
  // while fullLength still reports 5000.
  value[4095] = 0xD83D;
  value[4096] = 0xDE00;
  ParsedRecord record;
  record.addOwnedField(u"message", value);
  SummaryItem item = makeMessageItem(record.fields[0], u"Message");
  EXPECT_EQ(item.value.size(), 4095u);
  EXPECT_EQ(item.fullLength, 5000);
  EXPECT_FALSE(item.hasRange);
}

TEST(RecordSummaryTest, TonesOfLevelWords) {
  EXPECT_EQ(toneOfLevelWord(u"crit"), SummaryTone::Error);
  EXPECT_EQ(toneOfLevelWord(u"warning"), SummaryTone::Warning);
  EXPECT_EQ(toneOfLevelWord(u"notice"), SummaryTone::Neutral);
  // A known but quiet level gets the same tone as the unknown word below.
  EXPECT_EQ(toneOfLevelWord(u"debug"), SummaryTone::None);
  EXPECT_EQ(toneOfLevelWord(u"loud"), SummaryTone::None);
}

}  // namespace
}  // namespace qv
