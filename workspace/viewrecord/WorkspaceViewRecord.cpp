// The record a view of the workspace shows, read for the windows and tools that describe it.

#include "documents/current/RecordSnapshot.h"
#include "documents/session/DocumentSession.h"
#include "eventlog/session/EventLogSession.h"
#include "workspace/model/Workspace.h"
#include "workspace/viewrecord/LoadedEvent.h"
#include "workspace/viewrecord/SessionRecord.h"

namespace qv {

namespace {

// The most UTF-16 units of record text a view's record keeps.
constexpr std::size_t kViewRecordTextUnits = 65'536;

}  // namespace

RecordSnapshot Workspace::currentRecordOfView(std::uint32_t viewId) {
  const ViewState* view = findView(viewId);
  if (view == nullptr) return {};
  if (const EventLogSession* document = findEntry(view->documentId)) {
    std::optional<LoadedEvent> event;
    if (view->selectedRow >= 0) event = loadedEvent(*document, static_cast<std::uint64_t>(view->selectedRow));
    RecordSnapshot record;
    if (event) {
      record = eventRecordOf(*document, *event);
      record.stale = document->generation() != view->eventGeneration;
    } else {
      record.isEvent = true;
      record.generation = document->generation();
      record.error = u"No event is selected";
    }
    return record;
  }
  if (DocumentSession* session = findEntryById(view->documentId))
    return readSessionRecord(*session, view->caret, kViewRecordTextUnits);
  return {};
}

}  // namespace qv
