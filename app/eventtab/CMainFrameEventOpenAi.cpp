// An event log an AI client asked to open: a tab the user sees, reading the asked history under the
// asked filter, and not following new events (the client reads what was there when it asked).

#include "app/frame/CMainFrame.h"
#include "eventlog/history/EventHistory.h"
#include "eventlog/session/EventLogSession.h"
#include "workspace/model/Workspace.h"
#include "workspace/open/OpenOptions.h"

namespace qv::app {

std::optional<std::uint32_t> CMainFrame::openEventLogForAiClient(const EventLogSource& source,
                                                                 const EventHistory& history,
                                                                 const EventFilter& filter) {
  if (!workspace_) return std::nullopt;
  EventOptions query;
  query.history = history;
  query.filter = filter;
  const auto viewId = openEventSourceInTab(eventLogOpenTarget(source, std::move(query)), OpenOptions{});
  if (!viewId) return std::nullopt;
  const ViewState* view = workspace_->findView(*viewId);
  if (view == nullptr) return std::nullopt;
  EventLogSession* session = workspace_->findEntry(view->documentId);
  if (session == nullptr) return std::nullopt;
  session->setMonitoring(false);
  return view->documentId;
}

}  // namespace qv::app
