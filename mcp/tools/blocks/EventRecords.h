#pragma once
// One event of an event-log tab as every tool answer shows it, from the same record snapshot.

#include <cstdint>
#include <optional>
#include <string>

#include "documents/current/RecordSnapshot.h"
#include "eventlog/channel/EventRow.h"
#include "mcp/tools/blocks/RecordWriters.h"

namespace qv {
class EventLogSession;
}

namespace qv::mcp::detail {

// A loaded event with its provider's name, copied out under the rows' lock.
struct LoadedEvent {
  EventRow row;
  std::u16string provider;
};

// The event row with that sequence number while the tab holds it; marker rows are not events.
std::optional<LoadedEvent> loadedEvent(const EventLogSession& document, std::uint64_t sequence);
// The same found by its EventRecordID.
std::optional<LoadedEvent> loadedEventByRecordId(const EventLogSession& document, std::uint64_t recordId);

// The record of one loaded event as an event view shows it; not `ok`, with "No event is selected", when
// the row is missing or a marker.
RecordSnapshot eventRecordOf(const EventLogSession& document, std::uint32_t documentId,
                             std::uint64_t sequence);
RecordSnapshot eventRecordOf(const EventLogSession& document, const LoadedEvent& event);

// The event's members inside the current object, its fields and text within the limits.
void writeEventRecord(JsonOut& out, const LoadedEvent& event, const RecordSnapshot& record,
                      const ContextLimits& limits);

}  // namespace qv::mcp::detail
