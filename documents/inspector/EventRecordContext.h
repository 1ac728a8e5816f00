#pragma once
// The selected event of an event-log tab as the AI tools report the current record.

#include <cstdint>

#include "documents/current/RecordSnapshot.h"
#include "documents/inspector/EventLogInspector.h"

namespace qv {

// `rowGeneration` is the document's row generation now, `shownGeneration` the one the view last showed.
RecordSnapshot buildEventRecordContext(const EventLogDocumentState& document, const EventInspectorView& view,
                                       std::uint64_t rowGeneration, std::uint64_t shownGeneration);

}  // namespace qv
