/*
 * Builds the texts of an event row and works out where a match in one of its fields lies on the
 * row's display line. eventMessageCell picks one form of the message by the state of the row and
 * adds the notes. eventHitSpan rebuilds the layout of the line from the column widths, then shifts
 * the span within the field by all that stands left of it. No state is kept between calls.
 */
#include "eventlog/texts/EventRowTexts.h"

#include <algorithm>
#include <limits>

#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"
#include "core/time/LocalTime.h"

namespace qv {
namespace {

bool collapsesToSpace(char16_t c) {
  return c <= 32 || c == 127 || c == u'\u2028' || c == u'\u2029';
}

std::size_t oneLineLength(std::u16string_view text) {
  std::u16string line;
  oneLineClip(text, std::numeric_limits<std::size_t>::max() - 1, line);
  return line.size();
}

// Clipping can move the end to or before the start: a match at 6 to 8 in a level text of 5 units
// is clipped to end at 5, which leaves nothing to mark.
std::optional<std::pair<std::size_t, std::size_t>> validSpan(std::size_t start, std::size_t end) {
  if (start >= end) return std::nullopt;
  return std::make_pair(start, end);
}

}  // namespace

std::u16string eventMessageContinuesNote(std::u16string_view fullLength) {
  return format(u" [message continues: {} characters in total - Copy Message on the event copies all of it]",
                fullLength);
}

std::u16string padEventColumn(std::u16string_view text, std::size_t width) {
  std::u16string padded(text);
  if (padded.size() < width) padded.append(width - padded.size(), u' ');
  return padded;
}

std::u16string eventColumnHeader(const EventLineWidths& widths) {
  return padEventColumn(u"Time", widths.time) + u"  " + padEventColumn(u"Level", widths.level) + u"  " +
         padEventColumn(u"Provider", widths.provider) + u"  " + padEventColumn(u"Event ID", widths.eventId) +
         u"  Message";
}

std::u16string eventUnreadableText(std::u16string_view cause) {
  return u"could not be read: " + std::u16string(cause);
}

std::u16string eventMessageCell(const EventRow& row) {
  if (!row.isEvent()) return u"-- " + row.message;
  if (row.messagePending()) return std::u16string(kEventMessagePendingNote);
  if ((row.flags & kEventMessageUnavailable) != 0) return row.message + std::u16string(kEventMessageGoneNote);
  // Here row.message holds the cause of the failure, not a message.
  if ((row.flags & kEventMessageUnreadable) != 0) return eventUnreadableText(row.message);
  if (row.message.size() < row.messageLength) {
    return row.message + eventMessageContinuesNote(format(u"{}", row.messageLength));
  }
  return row.message;
}

std::u16string_view eventTextFieldName(std::uint8_t field) {
  switch (field) {
    case 1:
      return u"provider";
    case 2:
      return u"event ID";
    case 3:
      return u"level";
    default:
      return u"message";
  }
}

std::optional<std::pair<std::size_t, std::size_t>> eventHitSpan(const EventRow& row,
                                                                std::u16string_view provider,
                                                                const EventLineWidths& widths,
                                                                const EventTextMatch& match) {
  if (!row.isEvent() || match.start >= match.end) return std::nullopt;
  // A text longer than its column is kept whole and pushes the later columns right, so the larger
  // of the two lengths counts.
  const std::size_t time = std::max(formatLocalTimestamp(row.timeCreated).size(), widths.time);
  const std::size_t levelLength = eventLevelText(row.level).size();
  const std::size_t level = std::max(levelLength, widths.level);
  const bool providerCut = widths.provider > 1 && widths.provider < widths.longestProvider;
  const std::size_t providerWidth =
      providerCut ? widths.provider : std::max(widths.provider, provider.size());
  const std::size_t idLength = format(u"{}", row.eventId).size();
  const std::size_t id = std::max(idLength, widths.eventId);
  switch (match.field) {
    case 3:
      return validSpan(time + 2 + match.start, time + 2 + std::min(match.end, levelLength));
    case 1: {
      const std::size_t at = time + level + 4;
      if (!providerCut) return validSpan(at + match.start, at + std::min(match.end, providerWidth));
      // In a cut column of width 10 the ellipsis stands at 9. A match at 12 to 15 lies in the
      // hidden part and marks the ellipsis alone; one at 3 to 12 is clipped to 3 up to 9.
      const std::size_t ellipsis = providerWidth - 1;
      if (match.start >= ellipsis) return validSpan(at + ellipsis, at + ellipsis + 1);
      return validSpan(at + match.start, at + std::min(match.end, ellipsis));
    }
    case 2: {
      const std::size_t at = time + level + providerWidth + 6;
      return validSpan(at + match.start, at + std::min(match.end, idLength));
    }
    case 0: {
      // With start below end already tested, this also keeps the index and both substr calls below
      // in range.
      if (match.end > row.message.size()) return std::nullopt;
      const std::u16string_view message = row.message;
      std::size_t before = oneLineLength(message.substr(0, match.start));
      // A blank before the match takes one column of its own, unless nothing precedes it on the
      // line.
      if (before != 0 && collapsesToSpace(message[match.start - 1])) ++before;
      if (before >= kEventLineMessageUnits) return std::nullopt;
      // A match of blanks alone still marks one column. With 500 units before it, a match of 20 is
      // clipped to 12 to stay within 512.
      const std::size_t length =
          std::clamp<std::size_t>(oneLineLength(message.substr(match.start, match.end - match.start)), 1,
                                  kEventLineMessageUnits - before);
      // The 8 is two spaces after each of the four columns: widths of 19, 11, 20 and 8 put the
      // message at column 66.
      const std::size_t at = time + level + providerWidth + id + 8 + before;
      return validSpan(at, at + length);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace qv
