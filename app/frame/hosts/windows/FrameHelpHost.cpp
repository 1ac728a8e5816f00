#include "app/frame/hosts/windows/FrameHelpHost.h"

#include "app/eventtab/EventTabsComponent.h"
#include "app/explorer/CExplorerPanel.h"
#include "app/explorer/ExplorerComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/inspector/InspectorComponent.h"
#include "app/metrics/MetricsComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/views/inspector/CInspectorPanel.h"
#include "ui/toolpanel/CToolPanel.h"

namespace qv::app {

const QWidget& FrameHelpHost::window() const {
  return frame_;
}

const QWidget* FrameHelpHost::explorerPanel() const {
  return frame_.explorer().explorerPanel();
}

const QWidget* FrameHelpHost::inspectorPanel() const {
  return frame_.inspector().inspectorPanel();
}

const CToolPanel* FrameHelpHost::toolPanel() const {
  return frame_.bottomPanel().toolPanel();
}

bool FrameHelpHost::isEventLogTab(std::uint32_t viewId) const {
  return frame_.eventTabs().findEventLogViewOf(viewId) != nullptr;
}

bool FrameHelpHost::metricsTabActive() const {
  return frame_.metrics().activeMetricsView() != nullptr;
}

const std::u16string& FrameHelpHost::executableFolder() const {
  return frame_.startRequest().paths.executableFolder;
}

}  // namespace qv::app
