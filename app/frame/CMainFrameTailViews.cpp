// The tail and event-log views that show a tab, found by the tab's id across the panes.

#include <algorithm>

#include "app/eventtab/EventTabsComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/views/eventlog/CEventLogView.h"
#include "app/views/logview/CTailView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "app/workspaceview/LogPaneView.h"
#include "documents/presentation/BuiltinRecordPresenters.h"
#include "documents/session/DocumentSession.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::uint32_t kRowsWithoutView = 40;

}  // namespace

CTailView* CMainFrame::findTailViewOf(std::uint32_t viewId) const {
  if (workspaceView_ == nullptr || !workspace_) return nullptr;
  for (const std::uint32_t paneId : workspace_->layout().paneIds()) {
    const LogPaneView* pane = workspaceView_->logViewOf(paneId);
    CTailView* view = pane != nullptr ? pane->tailView() : nullptr;
    if (view != nullptr && view->viewId() == viewId) return view;
  }
  return nullptr;
}

CTailView* CMainFrame::activeTailView() const {
  const ViewState* active = activeView();
  return active != nullptr ? findTailViewOf(active->viewId) : nullptr;
}

std::uint32_t CMainFrame::rowsPerPageOf(std::uint32_t viewId) const {
  if (const CTailView* view = findTailViewOf(viewId)) return std::max(1U, view->rowsPerPage());
  if (const CEventLogView* view = eventTabs_->findEventLogViewOf(viewId))
    return std::max(1U, view->rowsPerPage());
  return kRowsWithoutView;
}

CurrentPosition CMainFrame::currentPosition() {
  CurrentPosition position;
  const ViewState* active = activeView();
  DocumentSession* session = activeDocument();
  if (active == nullptr || session == nullptr || !session->isOpen()) return position;
  activeCaret_.refresh(session, &tailStateOf(active->viewId));
  position.viewId = active->viewId;
  position.known = true;
  position.line = activeCaret_.lineNumber;
  position.lineKnown = activeCaret_.lineNumberKnown;
  position.column = activeCaret_.column;
  position.columnKnown = activeCaret_.column != 0;
  return position;
}

std::shared_ptr<const CurrentRecord> CMainFrame::currentRecord() {
  const ViewState* active = activeView();
  DocumentSession* session = activeDocument();
  if (active == nullptr || session == nullptr || !session->isOpen()) {
    activeCaret_.refresh(nullptr, nullptr);
    return nullptr;
  }
  activeCaret_.refresh(session, &tailStateOf(active->viewId));
  if (activeCaret_.record) return activeCaret_.record;
  const CurrentRecordKey key{session->id(),           active->viewId,         session->generation(),
                             session->format().get(), ++currentRecordSerial_, activeCaret_.caret};
  const CurrentRecordSource source{
      session->scanner(), session->format(), recordScratch_,
      [session](std::uint64_t position) { return session->lineNumberAt(position); },
      builtinRecordPresenters()};
  activeCaret_.record = readCurrentRecord(source, key);
  return activeCaret_.record;
}

}  // namespace qv::app
