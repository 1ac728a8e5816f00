/*
 * Runs the shared steps of the window's components: handing out peers, taking them back and
 * releasing the components. Both handovers walk the join order and pass the same directory that
 * components fill as they join. Release begins with peersGone, then empties the owned list from
 * its back, and the named members follow by ordinary member destruction.
 */
#include "app/frame/FrameComponents.h"

#include <utility>

#include "app/alerts/AlertsComponent.h"
#include "app/frame/hosts/alerts/FrameAlertsHost.h"
#include "app/frame/hosts/alerts/FrameMonitoringHost.h"
#include "app/frame/hosts/documents/FrameArchiveHost.h"
#include "app/frame/hosts/documents/FrameSessionHost.h"
#include "app/frame/hosts/panels/FrameJobsHost.h"
#include "app/frame/hosts/panels/FrameProblemsHost.h"
#include "app/frame/hosts/panels/FrameStatusHost.h"
#include "app/frame/hosts/panels/FrameToolPanelHost.h"
#include "app/frame/hosts/windows/FrameIpcHost.h"
#include "app/jobsview/JobsComponent.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/problems/ProblemsComponent.h"
#include "app/session/SessionComponent.h"
#include "app/status/StatusComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "ipc/dispatch/IExplorerRequests.h"
#include "ipc/dispatch/IpcRequestDispatch.h"

namespace qv::app {

// Constructor and destructor are defined here because the header only forward-declares the host
// types, and unique_ptr needs them complete to delete them.
FrameComponents::FrameComponents() = default;
FrameComponents::~FrameComponents() {
  peersGone();
  // The owned components go first, the last made first: the named ones they may report to stay until then.
  while (!owned_.empty()) owned_.pop_back();
}

void FrameComponents::peersReady() {
  forEach([this](IFrameComponent& component) { component.takePeers(peers_); });
  // Marks that there is something to take back; peersGone does nothing until this is set.
  peersHandedOver_ = true;
}

void FrameComponents::evidenceReady() {
  forEach([this](IFrameComponent& component) { component.takePanePeers(peers_); });
}

// Dereferences ipcHost_, so it must be set before this is called.
IpcRequestHandlers FrameComponents::ipcHandlers() const {
  return {.window = *ipcHost_,
          .linked = peers_.take<ILinkedWindowRequests>(),
          .transfers = peers_.take<ITabTransferRequests>(),
          .tools = peers_.take<IToolCallRequests>(),
          .settingsWindow = peers_.take<ISettingsWindowRequests>(),
          .explorer = peers_.take<IExplorerRequests>()};
}

// A window whose constructor failed before the handover has nothing to take back.
void FrameComponents::peersGone() {
  // The exchange clears the flag as it reads it, so when peersGone was already called, the
  // destructor's call releases nothing twice.
  if (!std::exchange(peersHandedOver_, false)) return;
  forEach([](IFrameComponent& component) { component.releasePeers(); });
}

}  // namespace qv::app
