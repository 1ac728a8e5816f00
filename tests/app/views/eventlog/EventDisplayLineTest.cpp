/*
 * Checks how formatEventDisplayLine turns an EventRow and a provider name into one padded line of
 * text with coloured ranges. The helpers supply column widths and a row with a fixed time, and the
 * tests compare text and ranges for ordinary events, for a cut provider with a pending message,
 * and for a marker row. One VisibleRow is handed in again for several events, so styles left from
 * an earlier event would show.
 */
#include "app/views/eventlog/EventDisplayLine.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"

namespace qv::app {
namespace {

EventLineWidths viewWidths(std::size_t provider = 16) {
  EventLineWidths widths;
  widths.time = kEventTimeColumn;
  widths.level = kEventLevelColumn;
  widths.provider = provider;
  widths.longestProvider = 32;
  widths.eventId = kEventIdColumn;
  return widths;
}

EventRow eventWith(std::uint8_t level, std::u16string message) {
  EventRow row;
  row.timeCreated = 133'000'000'000'000'000;
  row.level = level;
  row.eventId = 7036;
  row.message = std::move(message);
  return row;
}

TEST(EventDisplayLineTest, AnEventFillsItsColumnsAndColoursTheLevelWord) {
  VisibleRow line;
  // A run of line breaks and blanks, U+2028 included, becomes one space, so the message stays on
  // one line.
  formatEventDisplayLine(eventWith(2, u"Service\r\n  stopped\u2028now"), u"SCM", viewWidths(), line);
  const std::u16string time = formatLocalTimestamp(133'000'000'000'000'000);
  EXPECT_EQ(utf16ToUtf8(line.text),
            utf16ToUtf8(time) + "  Error        SCM               7036      Service stopped now");
  ASSERT_EQ(line.styles.size(), 1u);
  // Two spaces part the columns, so the level word starts at time.size() + 2; Error has five
  // letters, which puts the excluded end at + 7.
  EXPECT_EQ(line.styles[0].start, time.size() + 2);
  EXPECT_EQ(line.styles[0].end, time.size() + 7);
  EXPECT_EQ(line.styles[0].style, kEventErrorStyle);

  struct Case {
    std::uint8_t level;
    std::optional<TextStyle> style;
  };
  const Case cases[] = {{1, kEventErrorStyle},
                        {3, kEventWarningStyle},
                        {5, kEventDimStyle},
                        {4, std::nullopt},
                        {0, std::nullopt}};
  for (const Case& c : cases) {
    formatEventDisplayLine(eventWith(c.level, u"m"), u"p", viewWidths(), line);
    EXPECT_EQ(line.styles.empty(), !c.style) << int{c.level};
    if (c.style && !line.styles.empty()) {
      EXPECT_EQ(line.styles[0].style, *c.style) << int{c.level};
    }
  }
}

TEST(EventDisplayLineTest, ALongProviderIsCutAndAPendingMessageEndsDimmed) {
  VisibleRow line;
  EventRow row = eventWith(4, u"");
  row.flags = kEventMessagePending;
  const std::u16string provider(40, u'P');
  // At a width of 32 the 40 letters are cut to 31 plus the ellipsis, so the event ID still starts
  // in its column.
  formatEventDisplayLine(row, provider, viewWidths(32), line);
  const std::u16string expectedProvider = std::u16string(31, u'P') + u"\u2026";
  EXPECT_NE(line.text.find(expectedProvider + u"  7036"), std::u16string::npos);
  EXPECT_EQ(line.text.back(), u'\u2026');
  ASSERT_FALSE(line.styles.empty());
  EXPECT_EQ(line.styles.back().style, kEventDimStyle);
  EXPECT_EQ(line.styles.back().end, line.text.size());
}

TEST(EventDisplayLineTest, AMarkerRowIsDimmedWhole) {
  VisibleRow line;
  EventRow marker = eventWith(0, u"The log was cleared");
  marker.marker = static_cast<std::uint8_t>(EventMarkerKind::LogCleared);
  formatEventDisplayLine(marker, u"", viewWidths(), line);
  // A marker has no level, provider or ID columns: its message follows the time, two spaces and
  // two dashes.
  EXPECT_EQ(line.text.substr(kEventTimeColumn), u"  \u2014\u2014 The log was cleared");
  ASSERT_EQ(line.styles.size(), 1u);
  EXPECT_EQ(line.styles[0].start, 0u);
  EXPECT_EQ(line.styles[0].end, line.text.size());
}

}  // namespace
}  // namespace qv::app
