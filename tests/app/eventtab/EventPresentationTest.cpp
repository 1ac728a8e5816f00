/*
 * Feeds event XML to buildEventPresentation and checks the record it returns: the indented text,
 * the parsed fields that refer into it by offset, and the summary. detailsOf supplies the input,
 * with the XML as the one part that varies. XML that cannot be read still gives a record, marked
 * as not parsed, which keeps the text and the reason.
 */
#include "app/eventtab/EventPresentation.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

EventDetails detailsOf(std::u16string xml) {
  EventDetails details;
  details.recordId = 7;
  details.xml = std::move(xml);
  return details;
}

// level is the number as the XML holds it, shown the word the field displays, severity the number
// stored beside it on the syslog scale, where a lower number is graver.
struct LevelCase {
  const char16_t* level;
  std::u16string_view shown;
  double severity;
};

TEST(EventPresentationTest, LevelsShowTheirWordAndCountAsSyslogSeverities) {
  // The two scales differ: event level 2 is Error and becomes syslog 3, while 7 has no word of its
  // own and counts as 6, like information.
  const LevelCase cases[] = {{u"0", u"Information", 6},
                             {u"7", u"Level 7", 6},
                             {u"2", u"Error", 3},
                             {u"1", u"Critical", 2},
                             {u"5", u"Verbose", 7}};
  for (const LevelCase& c : cases) {
    const auto record = buildEventPresentation(
        detailsOf(std::u16string(u"<Event><System><Level>") + c.level + u"</Level></System></Event>"), {});
    const RecordField* level = record->parsed.fieldByName(u"Level");
    ASSERT_NE(level, nullptr) << utf16ToUtf8(c.level);
    EXPECT_EQ(level->value, c.shown);
    EXPECT_EQ(level->number, c.severity);
    EXPECT_EQ(level->role, SemanticRole::Severity);
  }
}

TEST(EventPresentationTest, FieldsPointIntoTheIndentedXmlAndTheMessageFallsBack) {
  bool fallback = false;
  const auto record = buildEventPresentation(
      detailsOf(
          u"<Event><System><Provider Name='P'/><Computer>host</Computer><EventRecordID>7</EventRecordID>"
          u"</System><EventData><Data Name='user'>a &amp; b</Data></EventData></Event>"),
      {3, 4, 5}, &fallback);
  ASSERT_TRUE(record->isParsed);
  EXPECT_EQ(record->documentId, 3u);
  // The input has no white space between its elements, so the line breaks and the two spaces per
  // level come from the indenting.
  EXPECT_EQ(record->record.text.find(u"<Event>\n  <System>\n    <Provider Name='P'/>"), 0u);
  const RecordField* computer = record->parsed.fieldByName(u"Computer");
  ASSERT_NE(computer, nullptr);
  // The offsets count in the indented text, not in the XML handed in; valueEnd lies one past the
  // last character.
  EXPECT_EQ(record->record.text.substr(computer->valueBegin, computer->valueEnd - computer->valueBegin),
            u"host");
  EXPECT_EQ(computer->role, SemanticRole::Host);
  const RecordField* message = record->parsed.fieldByRole(SemanticRole::Message);
  ASSERT_NE(message, nullptr);
  // detailsOf sets no message, so one is made from the event data as name, colon and value, and
  // the flag reports it. The entity arrives decoded.
  EXPECT_EQ(message->value, u"user: a & b");
  EXPECT_TRUE(fallback);
  const RecordField* user = record->parsed.fieldByName(u"user");
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->value, u"a & b");
  EXPECT_EQ(user->depth, 1);

  const auto broken = buildEventPresentation(detailsOf(u"<Event><System>"), {});
  EXPECT_FALSE(broken->isParsed);
  // Broken XML is kept as it came, without indenting; the innermost open element is the one named
  // in the reason.
  EXPECT_EQ(broken->record.text, u"<Event><System>");
  EXPECT_EQ(broken->parsed.message, u"<System> is not closed");
}

TEST(EventPresentationTest, TheSummaryIsTitledByLevelAndProviderAndKeepsItsTextsAlive) {
  std::shared_ptr<const CurrentRecord> record = buildEventPresentation(
      detailsOf(
          u"<Event><System><Provider Name='Disk'/><EventID>51</EventID><Level>3</Level>"
          u"<Computer>host1</Computer></System><EventData><Data Name='drive'>C:</Data></EventData></Event>"),
      {});
  ASSERT_TRUE(record->summary);
  const RecordSummary summary = *record->summary;  // the pane keeps a copy beside the record
  ASSERT_TRUE(summary.ok);
  // Level 3 gives the word, in capitals; the two escaped bytes are the UTF-8 form of a middle dot.
  EXPECT_EQ(utf16ToUtf8(summary.title), "WARNING \xC2\xB7 Disk");
  ASSERT_TRUE(summary.messageItem);
  EXPECT_EQ(summary.messageItem->fullText, u"drive: C:") << "made from the event data";
  EXPECT_FALSE(summary.notes.empty());
  ASSERT_FALSE(summary.sections.empty());
  bool computer = false;
  for (const SummaryItem& item : summary.sections[0].items) computer |= item.value == u"host1";
  EXPECT_TRUE(computer);

  // An event whose XML does not read has no summary to show.
  const auto broken = buildEventPresentation(detailsOf(u"<Event><System>"), {});
  EXPECT_TRUE(!broken->summary || !broken->summary->ok);
}

}  // namespace
}  // namespace qv
