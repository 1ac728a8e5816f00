// The window's side of event-log tabs: their component is made with the window, and an event log
// another process asks for goes to it.

#include "app/eventtab/EventTabsComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/hosts/documents/FrameEventTabsHost.h"

namespace qv::app {

void CMainFrame::createEventTabs() {
  eventTabsHost_ = std::make_unique<FrameEventTabsHost>(*this);
  eventTabs_ = std::make_unique<EventTabsComponent>(*eventTabsHost_, *this, *this);
  eventTabs_->registerCommands(commandTable_);
}

void CMainFrame::openEventLog(const IpcCommand& command) {
  eventTabs_->openEventLog(command);
}

}  // namespace qv::app
