/*
 * Checks how one event row becomes what a search reads and shows: its texts by field number, its
 * level's name, its summary line, its parsed record and a compiled predicate's verdict on it. Rows
 * are made by hand with the fixture, so record ids and positions follow from the event number. The
 * first test covers what a walk over a tab rests on, the mapping from lasting sequence numbers to
 * slots that shift as old rows go.
 */
#include "search/eventscan/EventTexts.h"

#include <gtest/gtest.h>

#include "core/text/display/DisplayText.h"
#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"
#include "formats/record/ParsedRecord.h"
#include "search/eventscan/DecideEvent.h"
#include "search/eventscan/EventTabFixture.h"
#include "search/predicates/CompiledPredicate.h"
#include "sources/lines/LineScanner.h"

namespace qv {
namespace {

// Spelled as the fixture's provider 0, and passed in separately because a row holds just an index
// into its tab's provider table.
constexpr std::u16string_view kEventAuditProvider = u"Microsoft-Windows-Security-Auditing";

TEST(EventTabRowsTest, SequencesCountFromTheOldestRowAndTheEndIsOutside) {
  const auto tab = makeEventTab(plainTabEvents(0, 6), 4);  // the limit drops rows 0 and 1
  EventRowsShared& window = *tab;
  EXPECT_EQ(window.count(), 4u);
  EXPECT_EQ(window.nextSequence(), 6u);
  struct Case {
    std::uint64_t index;
    std::optional<std::uint64_t> slot;
  };
  // Rows 2 to 5 are held, so sequence 2 is slot 0 and 5 is slot 3; 6 is the next number to be
  // given out and 1 was dropped.
  const Case cases[] = {{6, std::nullopt}, {2, 0}, {5, 3}, {1, std::nullopt}, {100, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(window.slotOf(c.index), c.slot) << c.index;
  EXPECT_EQ(window.row(0).recordId, 1'002u);
  // Three of the four rows go, which leaves sequence 5 alone in slot 0.
  dropOldestTabRows(window, 3);
  EXPECT_EQ(window.firstSequence(), 5u);
  EXPECT_EQ(window.row(*window.slotOf(5)).recordId, 1'005u);
  // The drop put the limit of 4 back, so row 5 stays and row 6 lands behind it.
  window.append(tabEvent(6, 1, u"x"));
  EXPECT_EQ(window.row(*window.slotOf(6)).recordId, 1'006u);
}

TEST(EventTextsTest, AnEventOffersItsMessageProviderIdAndLevelInFieldOrder) {
  const EventRow row = tabEvent(1, 4624, u"An account was logged on", 0);
  // The last entry is for field 4, one past the level, which yields an empty text.
  const std::u16string_view expected[] = {u"An account was logged on", kEventAuditProvider, u"4624",
                                          u"Information", u""};
  for (std::uint8_t field = 0; field < 5; ++field)
    EXPECT_EQ(eventSearchText(row, kEventAuditProvider, field), expected[field]) << int(field);
  // A message not rendered yet is no text at all, whatever the row holds.
  EventRow pending = row;
  pending.flags |= kEventMessagePending;
  EXPECT_EQ(eventSearchText(pending, kEventAuditProvider, 0), u"");
}

TEST(EventTextsTest, LevelTexts) {
  const std::u16string_view expected[] = {u"Information", u"Critical", u"Error",   u"Warning",
                                          u"Information", u"Verbose",  u"Level 6", u"Level 200"};
  // 0 and 4 share a name; 6 and 200 have none and show their number.
  const std::uint8_t levels[] = {0, 1, 2, 3, 4, 5, 6, 200};
  for (std::size_t i = 0; i < std::size(levels); ++i) {
    std::u16string other;
    EXPECT_EQ(eventLevelTextOf(levels[i], other), expected[i]) << int(levels[i]);
  }
}

TEST(EventTextsTest, TheSummaryLineShowsTheMatchInTheMessageOrTheMessageClipped) {
  // The 300 x's and a space put the word disk at 301 to 305, beyond the 240 characters the clipped
  // form is made with.
  const std::u16string message = std::u16string(300, u'x') + u" disk full " + std::u16string(100, u'y');
  const EventRow row = tabEvent(2, 7, message, 2, 2);
  const std::u16string head = formatLocalTimestamp(row.timeCreated) + u"  Error  Disk  7  ";

  const std::u16string inMessage = eventSummaryLine(row, u"Disk", 0, 301, 305);
  EXPECT_EQ(inMessage, head + lineExcerpt(message, 301, false));
  EXPECT_EQ(inMessage.substr(head.size(), 1), u"\u2026");  // the excerpt starts before the match

  std::u16string clipped;
  oneLineClip(message, 240, clipped);
  // For these fields the span counts within the provider, event id or level, so it must not pick
  // an excerpt of the message.
  for (std::uint8_t field : {1, 2, 3}) EXPECT_EQ(eventSummaryLine(row, u"Disk", field, 0, 4), head + clipped);
  EXPECT_EQ(eventSummaryLine(row, u"Disk", 0, 0, 0), head + clipped);  // a match without a span
}

TEST(EventTextsTest, TheParsedRecordHoldsTheSystemFieldsInOrder) {
  const EventRow row = tabEvent(3, 4625, u"Logon failed", 3);
  ParsedRecord record;
  // A leftover field, to show that building starts from an empty record: if it stayed, there would
  // be 7 fields and not 6.
  record.addOwnedField(u"stale", u"old");
  buildEventRecord(record, row, kEventAuditProvider);
  struct Expected {
    std::u16string_view name, value;
    SemanticRole role;
  };
  // Kept in a variable because the table holds views, which would dangle on a temporary.
  const std::u16string time = formatLocalTimestamp(row.timeCreated);
  const Expected expected[] = {
      {u"TimeCreated", time, SemanticRole::Timestamp},
      {u"Level", u"Warning", SemanticRole::Severity},
      {u"Provider", kEventAuditProvider, SemanticRole::Logger},
      {u"EventID", u"4625", SemanticRole::None},
      {u"RecordID", u"1003", SemanticRole::None},
      {u"Message", u"Logon failed", SemanticRole::Message},
  };
  ASSERT_EQ(record.fields.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(record.fields[i].name, expected[i].name) << i;
    EXPECT_EQ(record.fields[i].value, expected[i].value) << i;
    EXPECT_EQ(record.fields[i].role, expected[i].role) << i;
  }
  EXPECT_TRUE(record.parsed);
}

TEST(DecideEventTest, APredicateDecidesOnTheEventsTextsAndFields) {
  FieldCondition idIs4625;
  idIs4625.field = u"EventID";
  idIs4625.op = FieldConditionOp::Equals;
  idIs4625.value = u"4625";
  const EventRow rendered = tabEvent(1, 4625, u"Logon failed for alice");
  const EventRow pending = tabPendingEvent(2, 4625);
  struct Case {
    const char* label;
    PredicateNode node;
    const EventRow& row;
    // True while the message may still arrive: a text search that finds nothing else then answers
    // messageNeeded, and noMatch once this is false.
    bool missing;
    EventVerdict outcome;
    std::uint8_t field;
    std::uint64_t start, end;
  };
  // Spans count from the start of the field that matched: 17 characters precede alice in the
  // message, 27 precede Auditing in the provider's name.
  const Case cases[] = {
      {"in the message", PredicateNode::textNode(u"alice", false), rendered, false, EventVerdict::match, 0,
       17, 22},
      {"the provider", PredicateNode::textNode(u"Auditing", false), rendered, false, EventVerdict::match, 1,
       27, 35},
      {"the event id", PredicateNode::textNode(u"4625", false), rendered, false, EventVerdict::match, 2, 0,
       4},
      {"the level", PredicateNode::textNode(u"information", false), rendered, false, EventVerdict::match, 3,
       0, 11},
      {"nowhere", PredicateNode::textNode(u"bob", false), rendered, false, EventVerdict::noMatch, 0, 0, 0},
      {"a field, without span", PredicateNode::fromCondition(idIs4625), rendered, false, EventVerdict::match,
       0, 0, 0},
      {"a field true without the message", PredicateNode::fromCondition(idIs4625), pending, true,
       EventVerdict::match, 0, 0, 0},
      {"text that may be in the message", PredicateNode::textNode(u"alice", false), pending, true,
       EventVerdict::messageNeeded, 0, 0, 0},
      {"the message given up on", PredicateNode::textNode(u"alice", false), pending, false,
       EventVerdict::noMatch, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const auto predicate = CompiledPredicate::compile(c.node);
    ASSERT_TRUE(predicate) << c.label;
    const EventDecision d = decideEvent(*predicate, c.row, kEventAuditProvider, c.missing, 1);
    EXPECT_EQ(d.outcome, c.outcome) << c.label;
    EXPECT_EQ(d.field, c.field) << c.label;
    EXPECT_EQ(d.start, c.start) << c.label;
    EXPECT_EQ(d.end, c.end) << c.label;
  }
}

}  // namespace
}  // namespace qv
