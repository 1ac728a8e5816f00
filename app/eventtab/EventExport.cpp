// Export Events of an event tab: every row the tab holds, with complete messages. The messages still
// being formatted are asked for first and waited on for at most 120 s (copyEvents continues the wait);
// then the export service asks for the format and the file and writes the table in the background.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

#include "app/eventtab/EventTabsComponent.h"
#include "app/eventtab/IEventTabsHost.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/tableexport/ExportService.h"
#include "eventlog/export/EventRowTable.h"
#include "eventlog/session/EventLogSession.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// The store indices from the caret to the anchor (no anchor: the caret alone); none without a caret.
std::optional<std::pair<std::uint64_t, std::uint64_t>> selectedEventRange(const EventRowsShared& rows,
                                                                          const ViewState& view) {
  if (view.selectedRow < 0) return std::nullopt;
  const std::optional<std::uint64_t> caret = rows.slotOf(static_cast<std::uint64_t>(view.selectedRow));
  if (!caret) return std::nullopt;
  std::optional<std::uint64_t> anchor;
  if (view.eventAnchor >= 0) anchor = rows.slotOf(static_cast<std::uint64_t>(view.eventAnchor));
  const std::uint64_t other = anchor.value_or(*caret);
  return std::make_pair(std::min(*caret, other), std::max(*caret, other));
}

// The Log column: the saved log's path, or the channel's name.
std::u16string exportedLogName(const EventLogSource& source) {
  return source.kind == EventLogSourceKind::LogFile ? source.path : source.channel;
}

}  // namespace

void EventTabsComponent::startEventExport() {
  const ViewState* view = activeView();
  EventLogSession* session = view != nullptr ? workspace()->findEntry(view->documentId) : nullptr;
  if (session == nullptr) return;
  EventCopyStart start = startEventExportWait(*session->rows(), view->viewId, session->generation(),
                                              std::chrono::steady_clock::now());
  if (!start.pending.active) {
    setStatus(start.status, start.statusIsError);
    return;
  }
  // A new export replaces a waiting copy or export.
  pendingEventCopy_ = start.pending;
  if (start.pendingMessages == 0) return copyEvents();
  session->requestAllMessages();
  setStatus(start.status, start.statusIsError);
}

void EventTabsComponent::runEventExport(std::uint32_t viewId) {
  const ViewState* view = workspace() ? workspace()->findView(viewId) : nullptr;
  EventLogSession* session = view != nullptr ? workspace()->findEntry(view->documentId) : nullptr;
  if (session == nullptr || session->rows()->count() == 0) return;
  const EventRowsShared& rows = *session->rows();
  TableExportRequest request;
  request.name = u"events";
  request.title = eventExportFileName(session->source());
  request.rowCount = rows.count();
  if (const auto range = selectedEventRange(rows, *view))
    request.selectedCount = range->second - range->first + 1;
  // The tab is looked up again when the export asks, after the file was chosen: it may have changed.
  request.makeTable = [this, viewId](bool selectedOnly) {
    const ViewState* tab = workspace() ? workspace()->findView(viewId) : nullptr;
    EventLogSession* events = tab != nullptr ? workspace()->findEntry(tab->documentId) : nullptr;
    if (events == nullptr || events->rows()->count() == 0) {
      const EventRowsShared none;
      return eventRowTable(none, none.providers, {}, 0, 0);
    }
    const EventRowsShared& held = *events->rows();
    std::pair<std::uint64_t, std::uint64_t> range{0, held.count() - 1};
    if (selectedOnly)
      if (const auto selected = selectedEventRange(held, *tab)) range = *selected;
    return eventRowTable(held, held.providers, exportedLogName(events->source()), range.first, range.second);
  };
  host_.tableExport().exportTable(std::move(request));
}

}  // namespace qv::app
