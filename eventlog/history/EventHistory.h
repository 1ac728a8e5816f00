#pragma once
// How much existing history an event-log document reads, and the parsed text form of that choice
// that travels in open requests and on the command line ("live", "all", "last:N", "since-utc:T",
// "since-ago:MS", "since-date:YYYY-MM-DD").

#include <cstdint>

namespace qv {

enum class EventHistoryKind : std::uint8_t { Live = 0, Last = 1, Since = 2, All = 3 };

inline constexpr std::uint32_t kDefaultEventHistoryCount = 1'000;

struct EventHistory {
  std::uint8_t kind = static_cast<std::uint8_t>(EventHistoryKind::Last);  // an EventHistoryKind
  std::uint32_t count = kDefaultEventHistoryCount;                        // for Last: the newest count events
  std::int64_t since = 0;                                                 // for Since: UTC ticks

  friend bool operator==(const EventHistory&, const EventHistory&) = default;
};

enum class EventSinceKind : std::uint8_t { None = 0, Utc = 1, Ago = 2, LocalDate = 3 };

struct EventHistorySpec {
  std::uint8_t kind = static_cast<std::uint8_t>(EventHistoryKind::Last);
  std::uint32_t count = kDefaultEventHistoryCount;
  std::uint8_t sinceKind = static_cast<std::uint8_t>(EventSinceKind::None);
  std::int64_t utcTicks = 0;
  std::int64_t spanMs = 0;
  std::uint32_t year = 0;
  std::uint32_t month = 0;
  std::uint32_t day = 0;

  friend bool operator==(const EventHistorySpec&, const EventHistorySpec&) = default;
};

}  // namespace qv
