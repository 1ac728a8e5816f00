#pragma once
// One loaded event of an event-log tab, copied out under the rows' lock, and its record as an event
// view shows it.

#include <cstdint>
#include <optional>
#include <string>

#include "documents/current/RecordSnapshot.h"
#include "eventlog/channel/EventRow.h"

namespace qv {

class EventLogSession;

struct LoadedEvent {
  EventRow row;
  std::u16string provider;
};

// The event row with that sequence number while the tab holds it; marker rows are not events.
std::optional<LoadedEvent> loadedEvent(const EventLogSession& document, std::uint64_t sequence);
// The same found by its EventRecordID.
std::optional<LoadedEvent> loadedEventByRecordId(const EventLogSession& document, std::uint64_t recordId);

// The record of one loaded event: its time, level, provider, ids and message as fields and text.
RecordSnapshot eventRecordOf(const EventLogSession& document, const LoadedEvent& event);

}  // namespace qv
