// The selected event as a record: its fields and indented XML for the Record pane, its time, and Copy
// Fields.

#include "app/eventtab/EventPresentation.h"
#include "app/eventtab/EventTabsComponent.h"
#include "app/eventtab/IEventTabsHost.h"
#include "eventlog/session/EventLogSession.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

// The last record built is kept in eventRecord_ and handed out again while the document, view,
// generation and record id all match, so the time, the details and Copy Fields share one build. A
// session with a new generation misses the cache even for the same record id. The result is null
// with no selected event, while its details are unread, or without an active view; the cached
// record is then left as it was.
std::shared_ptr<const CurrentRecord> EventTabsComponent::selectedEventRecord() {
  const SelectedEvent selected = selectedEvent();
  const ViewState* view = activeView();
  if (!selected.valid || !selected.details || view == nullptr) return nullptr;
  EventLogSession* session = workspace()->findEntry(view->documentId);
  const std::uint64_t generation = session != nullptr ? session->generation() : 0;
  const EventRecordKey key{view->documentId, view->viewId, generation, selected.details->recordId};
  if (eventRecord_ && eventRecordKey_ == key) return eventRecord_;
  eventRecordKey_ = key;
  eventRecord_ = buildEventPresentation(*selected.details, {view->documentId, view->viewId, generation});
  return eventRecord_;
}

// No value and a value of kind none differ: the first means there is no event document, the second
// that the selection has no known time.
std::optional<RecordTime> EventTabsComponent::selectedEventTime() {
  const ViewState* view = activeView();
  if (view == nullptr || workspace() == nullptr || workspace()->findEntry(view->documentId) == nullptr)
    return std::nullopt;
  const std::shared_ptr<const CurrentRecord> record = selectedEventRecord();
  RecordTime time = record != nullptr ? record->time : RecordTime{};
  if (time.kind == TimeKind::none) {
    // The event's details may still be on their way; its row already carries its time.
    const SelectedEvent selected = selectedEvent();
    // A timeCreated of 0 counts as no time, so the kind stays none.
    if (selected.valid && selected.row.isEvent() && selected.row.timeCreated != 0)
      time = RecordTime{TimeKind::instant, selected.row.timeCreated};
  }
  return time;
}

EventRecordDetails EventTabsComponent::selectedEventDetails() {
  const ViewState* active = activeView();
  const EventPaneText text = eventDetailsText();
  EventRecordDetails details;
  if (active != nullptr) {
    details.logId = active->documentId;
    details.channelId = active->viewId;
  }
  // The id comes from the row, so it is filled in even before the details arrive.
  details.recordId = selectedEvent().row.recordId;
  details.title = text.heading;
  details.status = text.subheading;
  details.message = text.body;
  details.record = selectedEventRecord();
  if (details.record) details.summary = details.record->summary;
  return details;
}

// Each depth level indents by two spaces: a field at depth 2 starts with four, then name, tab and
// value, and a further tab and note only where there is one. Without a record the text is empty.
std::u16string EventTabsComponent::selectedEventFieldsText() {
  const std::shared_ptr<const CurrentRecord> record = selectedEventRecord();
  std::u16string text;
  if (!record) return text;
  for (const RecordField& field : record->parsed.fields) {
    text.append(2 * static_cast<std::size_t>(field.depth), u' ');
    text.append(field.name).append(u"\t").append(field.value);
    if (!field.note.empty()) text.append(u"\t").append(field.note);
    text.append(u"\r\n");
  }
  return text;
}

}  // namespace qv::app
