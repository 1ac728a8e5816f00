#pragma once
// One event as the program keeps it: what a channel decodes, what the rows store holds and what the
// views, searches and exports read. Marker rows (a non-zero `marker`) stand between events where the
// reader has something to say about the log itself.

#include <cstdint>
#include <string>

namespace qv {

// Row flags.
inline constexpr std::uint8_t kEventQualifiersGiven = 0x01;
inline constexpr std::uint8_t kEventProcessIdGiven = 0x02;
inline constexpr std::uint8_t kEventMessageFallback = 0x04;     // the publisher gave no message
inline constexpr std::uint8_t kEventMessagePending = 0x08;      // not formatted yet
inline constexpr std::uint8_t kEventMessageUnavailable = 0x10;  // the event had left the log
// The event could not be read again: the message holds why.
inline constexpr std::uint8_t kEventMessageUnreadable = 0x20;

// Messages are held up to this length; messageLength keeps the full one.
inline constexpr std::size_t kMaxEventMessageUnits = 8'192;

// The kinds of marker rows and the value `marker` holds for them.
enum class EventMarkerKind : std::uint8_t {
  LogCleared = 1,
  ResumedWithoutBookmark = 2,
  Reconnected = 3,
  MonitoringStopped = 4,
  MonitoringStarted = 5,
  SkippedAhead = 6,
};

struct EventRow {
  std::uint64_t sequence = 0;  // given by the rows store; 0 as a channel delivers the event
  std::uint64_t recordId = 0;
  std::int64_t timeCreated = 0;  // UTC ticks
  std::uint64_t keywords = 0;
  std::uint32_t providerIndex = 0;  // into the session's provider table; 0 is the empty name
  std::uint32_t processId = 0;      // valid with kEventProcessIdGiven
  std::uint32_t threadId = 0;
  std::uint32_t messageLength = 0;  // of the full message before it was cut, in UTF-16 units
  std::uint16_t eventId = 0;
  std::uint16_t qualifiers = 0;  // valid with kEventQualifiersGiven
  std::uint16_t task = 0;
  std::uint8_t level = 0;  // 1 critical, 2 error, 3 warning, 4 information, 5 verbose
  std::uint8_t opcode = 0;
  std::uint8_t version = 0;
  std::uint8_t flags = 0;
  std::uint8_t marker = 0;  // 0 for an event, else an EventMarkerKind
  std::u16string message;

  bool isEvent() const { return marker == 0; }
  bool messagePending() const { return (flags & kEventMessagePending) != 0; }
  // Where events may be missing: the log was cleared, LIVE resumed without a bookmark, or skipped ahead.
  bool isGapMarker() const {
    return marker == static_cast<std::uint8_t>(EventMarkerKind::LogCleared) ||
           marker == static_cast<std::uint8_t>(EventMarkerKind::ResumedWithoutBookmark) ||
           marker == static_cast<std::uint8_t>(EventMarkerKind::SkippedAhead);
  }
};

// The largest 32-bit value for longer texts.
inline std::uint32_t cappedEventLength(std::size_t length) {
  return length > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(length);
}

}  // namespace qv
