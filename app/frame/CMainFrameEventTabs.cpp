// The window's side of event-log tabs: their component is made with the window, and an event log
// another process asks for goes to it.

#include "app/eventtab/EventTabsComponent.h"
#include "app/eventtab/IEventTabWindow.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/frame/hosts/documents/FrameEventTabsHost.h"

namespace qv::app {

void CMainFrame::createEventTabs() {
  components_->add(std::make_unique<EventTabsComponent>(
      frameServices(), components_->keep(std::make_unique<FrameEventTabsHost>(*this))));
}

void CMainFrame::openEventLog(const IpcCommand& command) {
  components_->peers().take<IEventTabWindow>().openEventLog(command);
}

}  // namespace qv::app
