#pragma once
// The texts of event rows outside the painted view: the message cell that export and copying use, the
// names of the fields a find can match, and where a find match lies in the one-line display of a row.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "eventlog/channel/EventRow.h"

namespace qv {

inline constexpr std::size_t kEventLineMessageUnits = 512;

inline constexpr std::u16string_view kEventMessagePendingNote = u"[message not formatted in time]";
inline constexpr std::u16string_view kEventMessageGoneNote =
    u" [the log no longer holds this event: no message]";
// " [message continues: {} characters in total - ...]" with the full length as the caller writes it.
std::u16string eventMessageContinuesNote(std::u16string_view fullLength);

// The message cell of an event that could not be read again: "could not be read: " and why.
std::u16string eventUnreadableText(std::u16string_view cause);

// "-- " and a marker's text; a placeholder while the message is pending; else the message with a note
// when the log no longer holds the event or the message continues beyond what is held.
std::u16string eventMessageCell(const EventRow& row);

// 1 "provider", 2 "event ID", 3 "level", any other "message".
std::u16string_view eventTextFieldName(std::uint8_t field);

// The view's column widths of the one-line display: time, level, provider and event ID, each followed
// by two spaces, then the message on one line.
struct EventLineWidths {
  std::size_t time = 0;
  std::size_t level = 0;
  std::size_t provider = 0;
  std::size_t longestProvider = 0;  // the longest provider name the view shows
  std::size_t eventId = 0;
};

// The text followed by blanks up to `width`; a longer text is kept whole.
std::u16string padEventColumn(std::u16string_view text, std::size_t width);

// The view's header line: "Time", "Level", "Provider" and "Event ID" each padded to its column's width,
// joined by two spaces, then "  Message".
std::u16string eventColumnHeader(const EventLineWidths& widths);

// A find match: the field (0 message, 1 provider, 2 event ID, 3 level) and its span in that field's text.
struct EventTextMatch {
  std::uint8_t field = 0;
  std::size_t start = 0;
  std::size_t end = 0;
};

// The (start, end) columns of a match in the row's display line, or nothing (a marker row, an empty
// match, a message match beyond the line).
std::optional<std::pair<std::size_t, std::size_t>> eventHitSpan(const EventRow& row,
                                                                std::u16string_view provider,
                                                                const EventLineWidths& widths,
                                                                const EventTextMatch& match);

}  // namespace qv
