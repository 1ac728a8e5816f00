/*
 * Appends or builds the plain text of event rows and compares it whole or by search, over the
 * five-row store that the export tests share. The first test appends each kind of row behind text
 * already present, and the second takes a range straight from the store. Both fix the time zone
 * first, because the expected lines carry local times.
 */
#include "eventlog/export/EventCopyText.h"

#include <gtest/gtest.h>

#include "EventExportRows.h"
#include "core/text/utf/Utf.h"
#include "support/files/ScopedTimeZone.h"

namespace qv {
namespace {

TEST(EventCopyTextTest, EachKindOfRowCopiesAsItsLine) {
  // A POSIX zone counts west of UTC as positive, so "IST-5:30" lies 5:30 ahead: 10:00:01.250 UTC
  // is printed as 15:30:01.250.
  test::ScopedTimeZone zone("IST-5:30");
  const auto rows = test::eventExportStore();
  struct Case {
    std::uint64_t index;
    std::u16string text;
  };
  const Case cases[] = {
      {0,
       u"2024-03-01 15:30:01.250  Error        Service Control Manager  7036  The service entered\r\n"
       u"    the running\r\n"
       u"    state.\r\n"},
      {1, u"2024-03-01 15:30:00.250  -- LIVE skipped ahead\r\n"},
      {2, u"2024-03-01 15:30:03.250  Information  Disk  7036  [message not formatted in time]\r\n"},
      {3,
       u"2024-03-01 15:30:04.250  Information  Disk  7036  held [message continues: 20,000 characters in "
       u"total - Copy Message on the event copies all of it]\r\n"},
      {4,
       u"2024-03-01 15:30:05.250  Warning      Disk  7036   [the log no longer holds this event: no "
       u"message]\r\n"},
  };
  for (const Case& c : cases) {
    std::u16string text = u"before\r\n";
    const EventRow& row = rows->row(c.index);
    appendEventCopyText(text, row, rows->providers.name(row.providerIndex));
    EXPECT_EQ(text, u"before\r\n" + c.text) << c.index;
  }
}

TEST(EventCopyTextTest, ARangeIsItsRowsInOrderAndStopsAtTheNewestRow) {
  test::ScopedTimeZone zone("UTC0");
  const auto rows = test::eventExportStore();
  // Index 99 lies past the newest row, 4, so the range ends there.
  const std::u16string range = eventRangeCopyText(*rows, 1, 99);
  EXPECT_EQ(range.find(u"2024-03-01 10:00:00.250  -- LIVE skipped ahead\r\n"), 0u) << toUtf8(range);
  EXPECT_NE(range.find(u"Warning      Disk  7036   [the log"), std::u16string::npos);
  EXPECT_EQ(range.find(u"Service Control Manager"), std::u16string::npos);
  EXPECT_EQ(eventRangeCopyText(EventRowsShared(), 0, 5), u"");
}

}  // namespace
}  // namespace qv
