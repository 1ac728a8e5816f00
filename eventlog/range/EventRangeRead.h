#pragma once
// The events of one log in a time window before or after a trigger, read synchronously through a
// channel of their own, for incident capture and the event tools; warnings and notes say what the
// window could not contain.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "eventlog/channel/IEventChannel.h"
#include "eventlog/filter/EventFilter.h"

namespace qv {

inline constexpr std::size_t kMaxCapturedMessageUnits = 4'096;

struct CapturedEvent {
  std::uint64_t recordId = 0;
  std::int64_t time = 0;  // UTC ticks
  std::uint32_t level = 0;
  std::uint32_t eventId = 0;
  std::uint32_t task = 0;
  std::u16string provider;
  std::u16string message;       // at most kMaxCapturedMessageUnits
  bool cut = false;             // shorter than the publisher's full message
  std::u16string messageError;  // why the message could not be read; empty when it was
  bool hit = false;             // the caller's mark for the event that triggered the capture
};

struct EventRangeResult {
  std::vector<CapturedEvent> events;  // oldest first
  std::vector<std::u16string> warnings;
  std::vector<std::u16string> notes;
  std::u16string error;  // the range could not be read at all
  std::u16string filterError;
  bool truncated = false;
};

enum class EventRangeDirection : std::uint8_t {
  AfterTrigger = 0,   // oldest first, after `from`
  BeforeTrigger = 1,  // newest first, ending at `to`
};

// `cancel` (may be null) is read between batches; `boundAtTo` puts `to` into the query too.
EventRangeResult readEventRange(const EventChannelFactory& factory, std::u16string_view sourceText,
                                const EventFilter& filter, std::int64_t from, std::int64_t to,
                                EventRangeDirection direction, std::size_t maxCount,
                                const std::atomic<bool>* cancel, bool boundAtTo);

// Bit n of `levels` asks for level n; Information also brings level 0. The to bound never goes into the
// query.
EventRangeResult readEventRangeByLevels(const EventChannelFactory& factory, std::u16string_view sourceText,
                                        std::uint32_t levels, const std::vector<std::u16string>& providers,
                                        std::int64_t from, std::int64_t to, EventRangeDirection direction,
                                        std::size_t maxCount, const std::atomic<bool>* cancel);

// One event looked for by its record id at the time it was seen.
struct EventAt {
  std::uint64_t recordId = 0;
  std::int64_t time = 0;  // UTC ticks
};

// The events of `wanted` that the log still holds, found in one pass over the log from the earliest
// time asked for to the latest; `events` holds only those, oldest first. `error` says when the log
// cannot be read at all; an id the log does not hold in that stretch is simply not among the events.
EventRangeResult readEventsAt(const EventChannelFactory& factory, std::u16string_view sourceText,
                              const std::vector<EventAt>& wanted, const std::atomic<bool>* cancel);

// {"evt":{"rid":…,"time":…,"level":…,"id":…,"task":…,"provider":…,"message":…,"cut":true,"hit":true}}
// in UTF-8, without spaces; time, cut and hit only when they say something.
std::string eventRecordJson(const CapturedEvent& event);

}  // namespace qv
