/*
 * Checks how buildEventRecordContext turns the selected event log row into a RecordSnapshot. One
 * test covers the refusals, where the snapshot still names its format and generation but carries
 * an error; the other checks the fields, their order, their roles and the cutting of long text.
 */
#include "documents/inspector/EventRecordContext.h"

#include <gtest/gtest.h>

#include "core/text/display/DisplayText.h"
#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"

namespace qv {
namespace {

EventLogDocumentState systemLog() {
  EventLogDocumentState document;
  document.source.channel = u"System";
  return document;
}

TEST(EventRecordContextTest, NoEventOrAMarkerIsAnError) {
  EventInspectorView view;
  RecordSnapshot none = buildEventRecordContext(systemLog(), view, 4, 4);
  EXPECT_TRUE(none.isEvent);
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.error, u"No event is selected");
  EXPECT_EQ(none.formatId, u"windows-event-log");
  EXPECT_EQ(none.generation, 4u);

  // A marker also fills the selection, so it needs an error different from that of an empty one.
  view.selected = SelectedEventRow{};
  view.selected->marker = true;
  RecordSnapshot marker = buildEventRecordContext(systemLog(), view, 4, 4);
  EXPECT_FALSE(marker.ok);
  EXPECT_EQ(marker.error, u"A marker row is selected, not an event");
}

TEST(EventRecordContextTest, AnEventGivesItsFieldsInOrderWithRoles) {
  EventInspectorView view;
  SelectedEventRow row;
  row.recordId = 9001;
  row.time = 133'800'000'000'000'000;
  row.level = 2;
  row.provider = u"Service Control Manager";
  row.eventId = 0xFFFFFFFF;  // shown as a signed number
  // Longer than both limits, so the Message field and the snapshot's text are each cut, each to
  // its own length and with its own flag.
  row.text = std::u16string(20'000, u'x');
  view.selected = row;
  // The two generations differ, 5 against 4, and that makes the snapshot stale. It is still ok and
  // complete.
  const RecordSnapshot snapshot = buildEventRecordContext(systemLog(), view, 5, 4);
  EXPECT_TRUE(snapshot.ok);
  EXPECT_TRUE(snapshot.stale);
  EXPECT_EQ(snapshot.path, eventLogSourceUri(systemLog().source));
  EXPECT_EQ(snapshot.fileName, u"System");
  EXPECT_EQ(snapshot.eventRecordId, 9001u);
  EXPECT_EQ(snapshot.time, (RecordTime{TimeKind::instant, row.time}));
  struct Expected {
    std::u16string_view name;
    std::u16string value;
    std::u16string_view role;
  };
  // The order is part of the contract. EventID and RecordID have no role, which is given as an
  // empty text.
  const Expected expected[] = {{u"TimeCreated", formatLocalTime(row.time, true, true), u"timestamp"},
                               {u"Level", eventLevelText(2), u"severity"},
                               {u"Provider", u"Service Control Manager", u"logger"},
                               {u"EventID", u"-1", u""},
                               {u"RecordID", u"9001", u""},
                               {u"Message", std::u16string(kSnapshotValueUnits, u'x'), u"message"}};
  // Has to stop the test on a mismatch, because the loop below indexes both lists by the same
  // number.
  ASSERT_EQ(snapshot.fields.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(snapshot.fields[i].name, expected[i].name);
    EXPECT_EQ(snapshot.fields[i].value, expected[i].value) << toUtf8(expected[i].name);
    EXPECT_EQ(snapshot.fields[i].role, expected[i].role) << toUtf8(expected[i].name);
  }
  EXPECT_TRUE(snapshot.fields.back().valueCut);
  EXPECT_EQ(snapshot.text.size(), kSnapshotTextUnits);
  EXPECT_TRUE(snapshot.textCut);
}

}  // namespace
}  // namespace qv
