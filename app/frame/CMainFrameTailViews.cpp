// The tail and event-log views that show a tab, found by the tab's id across the panes.

#include <algorithm>

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/views/eventlog/CEventLogView.h"
#include "app/views/logview/CTailView.h"
#include "app/views/recordpane/LineViewHost.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "app/workspaceview/LogPaneView.h"
#include "documents/presentation/BuiltinRecordPresenters.h"
#include "documents/session/DocumentSession.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Goes from a tab's id to the view that shows it, and from the active tab to its caret position
// and record. findTailViewOf is the base: page sizes and the long-line layouts handed to the caret
// both come through it. currentPosition and currentRecord share activeCaret_ and refresh it before
// reading, so neither depends on the other having run first. The record read is kept in
// activeCaret_ for later calls.
constexpr std::uint32_t kRowsWithoutView = 40;

// The layouts the tab's view made of the session's long lines: the caret's place is read from them
// rather than laid out again.
const RowLayoutCache* shownLayouts(const CTailView* view, const DocumentSession& session) {
  // A tab that no pane shows has no view, and so no layouts to offer.
  return view == nullptr ? nullptr : view->layoutsOf(session.id(), session.generation());
}

}  // namespace

// Each pane gives at most one tail view, so a tab that sits behind another in its pane yields
// null, as does an event-log tab. Callers must expect null even for a tab that exists.
CTailView* CMainFrame::findTailViewOf(std::uint32_t viewId) const {
  if (state_->workspaceView_ == nullptr || !state_->workspace_) return nullptr;
  for (const std::uint32_t paneId : state_->workspace_->layout().paneIds()) {
    const LogPaneView* pane = state_->workspaceView_->logViewOf(paneId);
    CTailView* view = pane != nullptr ? pane->tailView() : nullptr;
    if (view != nullptr && view->viewId() == viewId) return view;
  }
  return nullptr;
}

CTailView* CMainFrame::activeTailView() const {
  const ViewState* active = activeView();
  return active != nullptr ? findTailViewOf(active->viewId) : nullptr;
}

// Never returns 0, so a step of one page always moves: a view too small to report a row counts as
// one row, and a tab with no view on screen counts as 40.
std::uint32_t CMainFrame::rowsPerPageOf(std::uint32_t viewId) const {
  if (const CTailView* view = findTailViewOf(viewId)) return std::max(1U, view->rowsPerPage());
  if (const CEventLogView* view =
          state_->workspaceView_ != nullptr ? state_->workspaceView_->findEventView(viewId) : nullptr)
    return std::max(1U, view->rowsPerPage());
  return kRowsWithoutView;
}

CurrentPosition CMainFrame::currentPosition() {
  CurrentPosition position;
  const ViewState* active = activeView();
  DocumentSession* session = activeDocument();
  // Without an open active document the caller gets the result as constructed, with no place
  // filled in.
  if (active == nullptr || session == nullptr || !session->isOpen()) return position;
  state_->activeCaret_.refresh(session, &tailStateOf(active->viewId),
                               shownLayouts(findTailViewOf(active->viewId), *session));
  position.viewId = active->viewId;
  position.known = true;
  position.line = state_->activeCaret_.lineNumber;
  position.lineKnown = state_->activeCaret_.lineNumberKnown;
  position.column = state_->activeCaret_.column;
  // Column 0 stands for not known, so a known column is at least 1.
  position.columnKnown = state_->activeCaret_.column != 0;
  return position;
}

// Returns the record at the active tab's caret, or null when there is no open active document.
// Reading is the costly last step, taken only when the refreshed caret holds no record.
std::shared_ptr<const CurrentRecord> CMainFrame::currentRecord() {
  const ViewState* active = activeView();
  DocumentSession* session = activeDocument();
  if (active == nullptr || session == nullptr || !session->isOpen()) {
    // The shared caret is told as well that there is no session, rather than being left on the
    // previous document.
    state_->activeCaret_.refresh(nullptr, nullptr);
    return nullptr;
  }
  state_->activeCaret_.refresh(session, &tailStateOf(active->viewId),
                               shownLayouts(findTailViewOf(active->viewId), *session));
  // This test is only valid after the refresh above, which brings the caret up to the present
  // session and place.
  if (state_->activeCaret_.record) return state_->activeCaret_.record;
  // The serial grows with each read, so two reads of the same caret and generation still have
  // different keys.
  const CurrentRecordKey key{session->id(),
                             active->viewId,
                             session->generation(),
                             session->format().get(),
                             ++state_->currentRecordSerial_,
                             state_->activeCaret_.caret};
  // The source borrows the session and the frame's scratch buffer and lives only for this one
  // read.
  const CurrentRecordSource source{session->scanner(),
                                   session->format(),
                                   state_->recordScratch_,
                                   [session](std::uint64_t position) { return session->lineNumberAt(position); },
                                   builtinRecordPresenters(),
                                   session->dataFinal()};
  state_->activeCaret_.record = readCurrentRecord(source, key);
  return state_->activeCaret_.record;
}

}  // namespace qv::app
