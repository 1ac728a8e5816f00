/*
 * Feeds Windows event XML held in string literals through eventSystemFields, then checks the
 * values it reads, the places it records for them and the error it leaves for a wrong root. The
 * filled EventXmlFields goes on to eventFallbackMessage for a one-line text and to fillEventRow
 * for the row's keywords and flags. Number parsing and the cutting of long messages are tested
 * directly, without any XML.
 */
#include "eventlog/xml/EventXmlFields.h"

#include <gtest/gtest.h>

#include "eventlog/xml/EventXmlRow.h"

namespace qv {
namespace {

// The data mixes a named Data, one without a Name and one whose Name is empty. ProcessorID and
// Extra are there to end up in otherSystemFields.
constexpr std::u16string_view kSecurityEvent =
    u"<Event xmlns='http://schemas.microsoft.com/win/2004/08/events/event'><System>"
    u"<Provider Name='Microsoft-Windows-Security-Auditing' Guid='{5484}'/>"
    u"<EventID Qualifiers='16384'>4720</EventID><Version>0</Version><Level>0</Level><Task>13824</Task>"
    u"<Opcode>0</Opcode><Keywords>0x8020000000000000</Keywords>"
    u"<TimeCreated SystemTime='2016-07-08T18:12:51.681640900Z'/><EventRecordID>3</EventRecordID>"
    u"<Correlation ActivityID='{A}'/><Execution ProcessID='496' ThreadID='1060' ProcessorID='2'/>"
    u"<Channel>Security</Channel><Computer>WIN-HOST</Computer><Security UserID='S-1-5-18'/>"
    u"<Extra a='1'>x</Extra></System>"
    u"<EventData><Data Name='TargetUserName'>bob</Data><Data>one</Data><Data Name=''>two</Data>"
    u"<Binary>00FF</Binary></EventData></Event>";

TEST(EventXmlFieldsTest, ReadsSystemValuesWithTheirPlaces) {
  EventXmlFields fields;
  ASSERT_TRUE(eventSystemFields(kSecurityEvent, fields))
      << std::string(fields.error.begin(), fields.error.end());
  EXPECT_EQ(fields.providerName, u"Microsoft-Windows-Security-Auditing");
  EXPECT_EQ(fields.eventId, 4720u);
  EXPECT_EQ(fields.qualifiers, 16384u);
  EXPECT_EQ(fields.level, 0u);
  EXPECT_EQ(fields.recordId, 3u);
  EXPECT_EQ(fields.processId, 496u);
  EXPECT_EQ(fields.threadId, 1060u);
  EXPECT_EQ(fields.channel, u"Security");
  EXPECT_EQ(fields.userId, u"S-1-5-18");
  // The time is in ticks of 100 ns, ten million to the second, so the remainder is the fraction
  // alone: .681640900 gives 6,816,409.
  ASSERT_TRUE(fields.timeCreated);
  // Nine fraction digits: the first seven count.
  EXPECT_EQ(*fields.timeCreated % 10'000'000, 6'816'409);
  // A span's start and end are offsets into the XML passed in, with end exclusive, so substr on
  // the same text gives the value back.
  const EventFieldSpan* span = fields.span(u"Computer");
  ASSERT_NE(span, nullptr);
  EXPECT_EQ(kSecurityEvent.substr(span->start, span->end - span->start), u"WIN-HOST");
  // Document order, with an element's attributes ahead of its text: Extra gives Extra.@a and then
  // its value x.
  ASSERT_EQ(fields.otherSystemFields.size(), 3u);
  EXPECT_EQ(fields.otherSystemFields[0].name, u"Execution.@ProcessorID");
  EXPECT_EQ(fields.otherSystemFields[1].name, u"Extra.@a");
  EXPECT_EQ(fields.otherSystemFields[2].value, u"x");

  ASSERT_EQ(fields.dataKind, EventDataKind::EventData);
  ASSERT_EQ(fields.dataFields.size(), 4u);
  // The number is the one-based position among the Data elements, counting named ones:
  // TargetUserName is the first, so the next is Data[2]. An empty Name counts as no name.
  EXPECT_EQ(fields.dataFields[1].name, u"Data[2]");
  EXPECT_EQ(fields.dataFields[2].name, u"Data[3]");
  EXPECT_EQ(fields.dataFields[3].name, u"Binary");
  EXPECT_EQ(eventFallbackMessage(fields), u"TargetUserName: bob; Data[2]: one; Data[3]: two; Binary: 00FF");

  ChannelEvent event;
  fillEventRow(fields, event);
  EXPECT_EQ(event.row.keywords, 0x8020000000000000ull);
  EXPECT_EQ(event.row.flags, kEventQualifiersGiven | kEventProcessIdGiven);
  EXPECT_EQ(event.provider, u"Microsoft-Windows-Security-Auditing");
}

TEST(EventXmlFieldsTest, FlattensUserDataAndRefusesOtherRoots) {
  EventXmlFields fields;
  ASSERT_TRUE(eventSystemFields(
      u"<Event><System><EventID>70000</EventID></System><UserData><Outer xmlns='u'><Middle k='v'>"
      u"<Inner>deep</Inner></Middle></Outer></UserData></Event>",
      fields));
  // 70000 does not fit the 16 bits of an event ID (at most 65535), so the value stays empty while
  // its place in the text is still recorded.
  EXPECT_FALSE(fields.eventId);
  EXPECT_NE(fields.span(u"EventID"), nullptr);
  ASSERT_EQ(fields.dataKind, EventDataKind::UserData);
  ASSERT_EQ(fields.dataFields.size(), 4u);
  EXPECT_EQ(fields.dataFields[0].name, u"Outer");
  EXPECT_TRUE(fields.dataFields[0].isGroup);
  // An attribute comes before the group entry of its own element, and xmlns yields no field.
  EXPECT_EQ(fields.dataFields[1].name, u"Outer.Middle.@k");
  EXPECT_EQ(fields.dataFields[1].depth, 1);
  EXPECT_EQ(fields.dataFields[2].name, u"Outer.Middle");
  EXPECT_TRUE(fields.dataFields[2].isGroup);
  EXPECT_EQ(fields.dataFields[3].name, u"Outer.Middle.Inner");
  EXPECT_EQ(fields.dataFields[3].depth, 2);

  EXPECT_FALSE(eventSystemFields(u"<Events/>", fields));
  EXPECT_EQ(fields.error, u"not an event's XML (the root is <Events>)");
}

TEST(EventXmlFieldsTest, NumbersAreWholeDecimalWithoutOverflow) {
  EXPECT_EQ(parseEventNumber(u" 42\t"), 42u);
  // The largest 64-bit value is accepted; one more, on the next line, gives no number instead of
  // wrapping to 0.
  EXPECT_EQ(parseEventNumber(u"18446744073709551615"), UINT64_MAX);
  EXPECT_FALSE(parseEventNumber(u"18446744073709551616"));
  EXPECT_FALSE(parseEventNumber(u"4x"));
  EXPECT_FALSE(parseEventNumber(u""));
}

TEST(EventXmlFieldsTest, LongMessagesAreCutOutsideASurrogatePair) {
  std::u16string text(kMaxEventMessageUnits - 1, u'a');
  // The emoji takes two UTF-16 units, the first being the last unit that would fit. Cutting at the
  // limit would split the pair, so the message ends one unit earlier, while messageLength keeps
  // the full length, the limit plus 5.
  text += u"\U0001F600tail";
  EventRow row;
  setEventRowMessage(row, text, true);
  EXPECT_EQ(row.message.size(), kMaxEventMessageUnits - 1);
  EXPECT_EQ(row.messageLength, text.size());
  EXPECT_TRUE(row.flags & kEventMessageFallback);
}

}  // namespace
}  // namespace qv
