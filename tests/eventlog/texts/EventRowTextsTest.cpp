/*
 * Checks the texts shown for an event row: the message cell with its notes, the place of a search
 * match in the display line, and the column header. Columns are separated by two blanks, and the
 * expected positions follow from adding up the widths before them.
 */
#include "eventlog/texts/EventRowTexts.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"

namespace qv {
namespace {

// A full length of 0 means that the message is complete, and its own size is used. A larger value
// makes the row look like one whose text was cut when it was read.
EventRow textRow(std::u16string message, std::uint8_t flags = 0, std::uint32_t fullLength = 0) {
  EventRow row;
  row.recordId = 5;
  row.timeCreated = *ticksFromParts(2024, 3, 1, 10, 0, 0, 0);
  row.level = 2;
  row.eventId = 7036;
  row.flags = flags;
  // The size has to be taken before the message is moved into the row, as the string's content is
  // unspecified afterwards.
  row.messageLength = fullLength != 0 ? fullLength : static_cast<std::uint32_t>(message.size());
  row.message = std::move(message);
  return row;
}

TEST(EventRowTextsTest, TheMessageCellSaysWhatIsMissing) {
  EventRow marker = textRow(u"LIVE skipped ahead to stay current");
  marker.marker = static_cast<std::uint8_t>(EventMarkerKind::SkippedAhead);
  struct Case {
    EventRow row;
    std::u16string cell;
  };
  const Case cases[] = {
      {marker, u"-- LIVE skipped ahead to stay current"},
      {textRow(u"", kEventMessagePending), u"[message not formatted in time]"},
      {textRow(u"", kEventMessageUnavailable), u" [the log no longer holds this event: no message]"},
      {textRow(u"held", 0, 20'000),
       u"held [message continues: 20000 characters in total - Copy Message on the event copies all of it]"},
      {textRow(u"whole"), u"whole"},
  };
  for (const Case& c : cases) EXPECT_EQ(eventMessageCell(c.row), c.cell) << toUtf8(c.cell);
  EXPECT_EQ(eventTextFieldName(1), u"provider");
  EXPECT_EQ(eventTextFieldName(2), u"event ID");
  EXPECT_EQ(eventTextFieldName(3), u"level");
  EXPECT_EQ(eventTextFieldName(0), u"message");
  // A number that belongs to no other field gets the name of the message field.
  EXPECT_EQ(eventTextFieldName(9), u"message");
}

TEST(EventRowTextsTest, AMatchIsPlacedInTheRowsDisplayLine) {
  const EventRow row = textRow(u"Disk   full\tnow");
  const std::u16string_view provider = u"Service Control Manager";
  // Time 23 wide, level 11, provider cut to 10 (the longest name is 30), ID 5: the provider starts at
  // column 38, the ID at 50 and the message at 57.
  const EventLineWidths cut{20, 11, 10, 30, 5};
  const EventLineWidths wide{20, 11, 30, 23, 5};
  using Span = std::optional<std::pair<std::size_t, std::size_t>>;
  struct Case {
    EventLineWidths widths;
    EventTextMatch match;
    Span span;
  };
  // With the cut, the provider shows 9 characters and an ellipsis in columns 38 to 48, so a match
  // on 5 to 15 ends at 47, before the ellipsis. In the wide layout a match on 8 to 40 ends at 68,
  // the end of the 30-wide column. A message match that ends beyond the text, an empty match and
  // an unknown field give no span.
  const Case cases[] = {
      {cut, {3, 0, 3}, Span({25, 28})},   {cut, {1, 0, 7}, Span({38, 45})},
      {cut, {1, 5, 15}, Span({43, 47})},  {cut, {1, 12, 15}, Span({47, 48})},  // beyond the cut: the ellipsis
      {wide, {1, 8, 40}, Span({46, 68})}, {cut, {2, 0, 4}, Span({50, 54})},
      {cut, {0, 7, 11}, Span({62, 66})},  // "full" after the collapsed blanks
      {cut, {0, 0, 4}, Span({57, 61})},   {cut, {0, 7, 30}, std::nullopt},
      {cut, {0, 4, 4}, std::nullopt},     {cut, {7, 0, 4}, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(eventHitSpan(row, provider, c.widths, c.match), c.span)
        << static_cast<int>(c.match.field) << " " << c.match.start << "-" << c.match.end;
  EventRow marker = row;
  marker.marker = static_cast<std::uint8_t>(EventMarkerKind::LogCleared);
  // The same match gives columns 57 to 61 on an ordinary row; a marker row has no span for it.
  EXPECT_EQ(eventHitSpan(marker, provider, cut, {0, 0, 4}), std::nullopt);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(EventRowTextsTest, TheHeaderPadsEachTitleToItsColumn) {
  EventLineWidths widths;
  widths.time = 23;
  widths.level = 11;
  widths.provider = 16;
  widths.eventId = 8;
  EXPECT_EQ(utf16ToUtf8(eventColumnHeader(widths)),
            "Time                     Level        Provider          Event ID  Message");
  // A column narrower than its title keeps the title whole.
  widths.provider = 3;
  // The title's 8 characters stand in for the width of 3, and the two blanks still follow, so the
  // later titles move but never run together.
  EXPECT_EQ(utf16ToUtf8(eventColumnHeader(widths)),
            "Time                     Level        Provider  Event ID  Message");
}

}  // namespace
}  // namespace qv
