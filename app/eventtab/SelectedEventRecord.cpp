// The selected event as a record: its fields and indented XML for the Record pane, and Copy Fields.

#include "app/eventtab/EventPresentation.h"
#include "app/eventtab/EventTabsComponent.h"
#include "app/eventtab/IEventTabsHost.h"
#include "eventlog/session/EventLogSession.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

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
