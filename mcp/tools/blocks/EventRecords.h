#pragma once
// One event of an event-log tab as every tool answer shows it, from the same record snapshot.

#include "documents/current/RecordSnapshot.h"
#include "eventlog/channel/EventRow.h"
#include "mcp/tools/blocks/RecordWriters.h"
#include "workspace/viewrecord/LoadedEvent.h"

namespace qv::mcp::detail {

using qv::eventRecordOf;
using qv::LoadedEvent;
using qv::loadedEvent;
using qv::loadedEventByRecordId;

// The event's members inside the current object, its fields and text within the limits.
void writeEventRecord(JsonOut& out, const LoadedEvent& event, const RecordSnapshot& record,
                      const ContextLimits& limits);

}  // namespace qv::mcp::detail
