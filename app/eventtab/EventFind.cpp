// Find in an event tab. Its rows live on this thread, so the find runs here in bounded steps, one
// posted message at a time, and never holds the window for long.

#include <chrono>
#include <cstdint>

#include "app/eventtab/EventTabsComponent.h"
#include "app/eventtab/IEventFindStatus.h"
#include "app/eventtab/IEventTabsHost.h"
#include "app/views/eventlog/CEventLogView.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

void EventTabsComponent::runEventFind(std::uint32_t viewId, const FindSettings& query,
                                      SearchDirection direction) {
  if (!workspace()) return;
  workspace()->startEventFind(viewId, query, direction, host_.rowsPerPageOf(viewId));
  const ViewState* view = workspace()->findView(viewId);
  if (view != nullptr && view->findState == FindState::Searching) postDeferredUpdate();
}

void EventTabsComponent::postDeferredUpdate() {
  if (eventFindStepPosted_) return;
  host_.postEventFindStep();
  eventFindStepPosted_ = true;
}

void EventTabsComponent::OnEventFindStep() {
  eventFindStepPosted_ = false;
  if (!workspace() || host_.exiting()) return;
  const Workspace::EventFindStepResult result = workspace()->stepEventFinds(std::chrono::steady_clock::now());
  const ViewState* active = workspace()->activeView();
  for (const std::uint32_t viewId : result.changed) {
    if (active != nullptr && active->viewId == viewId) peers_->findStatus.findStatusText(viewId);
    const ViewState* view = workspace()->findView(viewId);
    if (view == nullptr || view->findState != FindState::Found || !view->eventMatchHighlight ||
        !view->eventMatch)
      continue;
    if (CEventLogView* shown = findEventLogViewOf(viewId)) {
      shown->goToRow(view->eventMatch->sequence);
    } else {
      host_.refreshViewsOfDocument(view->documentId);
    }
  }
  if (result.stepAgain) postDeferredUpdate();
}

}  // namespace qv::app
