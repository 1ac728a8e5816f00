#include "app/frame/CMainFrame.h"

#include <QCloseEvent>

#include "app/archivehost/FrameArchiveHost.h"
#include "app/conditionalmonitoring/ConditionalMonitoringComponent.h"
#include "app/explorer/CExplorerPanel.h"
#include "app/findbar/CSearchBar.h"
#include "app/formatmenu/FormatCommands.h"
#include "app/formatstudio/CFormatStudio.h"
#include "app/frame/ConditionalMonitoringHost.h"
#include "app/frame/FrameMonitoringHost.h"
#include "app/frame/FrameSeriesHost.h"
#include "app/frame/FrameSettingsSaveHost.h"
#include "app/mcphttp/McpHttpRuntime.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/series/SeriesComponent.h"
#include "app/series/SeriesFrameState.h"
#include "app/status/CStatusStrip.h"
#include "app/views/render/RenderContext.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/ids/Identifier.h"
#include "core/tasks/TaskExecutor.h"
#include "formats/custom/CustomFormatStore.h"
#include "formats/folderconfig/LocalConfigStore.h"
#include "search/saved/SavedSearchStore.h"
#include "sources/archive/ArchiveMemberJobs.h"
#include "sources/watch/TailMonitor.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

CMainFrame::CMainFrame(WindowStartRequest& start)
    : start_(&start),
      settings_(start.settings),
      alive_(std::make_shared<std::atomic<bool>>(true)),
      metricsPosted_(std::make_shared<std::atomic<bool>>(false)),
      netProbeResults_(std::make_shared<NetProbeResults>()),
      timers_(*this, [this](int number) { OnTimer(number); }) {
  setObjectName(QString::fromLatin1(kWindowClass));
  setAcceptDrops(true);
  // A window id the linked windows of the group know this window by; without random bytes the
  // window still works, it only cannot be told apart by peers.
  if (auto id = newRandomId()) windowId_ = *id;
  groupId_ = windowId_;
  // The role is the window's once it is created; until then the component keeps to a standalone one.
  conditionalMonitoringHost_ = std::make_unique<ConditionalMonitoringHost>(*this);
  conditionalMonitoring_ = std::make_unique<ConditionalMonitoringComponent>(
      *start_, role_, *conditionalMonitoringHost_, *this, *this);
  conditionalMonitoring_->registerCommands(commandTable_);
  seriesHost_ = std::make_unique<FrameSeriesHost>(*this);
  series_ = std::make_unique<SeriesComponent>(*seriesHost_, *this, *this, *this, *this);
  series_->registerCommands(commandTable_);
  monitoringHost_ = std::make_unique<FrameMonitoringHost>(*this);
  monitoring_ = std::make_unique<MonitoringComponent>(*monitoringHost_, *this, *this, *this, *this, *this);
  monitoring_->registerCommands(commandTable_);
}

CMainFrame::~CMainFrame() {
  removeMessageFilter();
  ui::clipboardHost().notify = nullptr;
  // Views and panes refer to the workspace through the host: they go first. So does the Explorer,
  // whose rows ask the frame whether their file is open while Qt lays them out on the way down.
  delete workspaceView_;
  workspaceView_ = nullptr;
  delete explorerPanel_;
  explorerPanel_ = nullptr;
  shutdownServices();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (exiting_) {
    // The exit decided already: the window goes.
    OnDestroy();
    event->accept();
    return;
  }
  event->ignore();
  confirmClose(false);
}

}  // namespace qv::app
