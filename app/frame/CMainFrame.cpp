#include "app/frame/CMainFrame.h"

#include <QCloseEvent>

#include "app/aiaccess/AiAccessComponent.h"
#include "app/aitrace/InvestigationComponent.h"
#include "app/alerts/AlertsComponent.h"
#include "app/frame/hosts/FrameArchiveHost.h"
#include "app/conditionalmonitoring/ConditionalMonitoringComponent.h"
#include "app/copy/CopyComponent.h"
#include "app/docexport/DocumentExportComponent.h"
#include "app/dragfeedback/DropFeedbackComponent.h"
#include "app/eventtab/EventTabsComponent.h"
#include "app/explorer/CExplorerPanel.h"
#include "app/fieldactions/FieldActionsComponent.h"
#include "app/findbar/FindBarComponent.h"
#include "app/formatmenu/FormatCommands.h"
#include "app/formatstudio/CFormatStudio.h"
#include "app/frame/hosts/ConditionalMonitoringHost.h"
#include "app/frame/hosts/FrameAiAccessHost.h"
#include "app/frame/hosts/FrameAlertsHost.h"
#include "app/frame/hosts/FrameCopyHost.h"
#include "app/frame/hosts/FrameDocumentExportHost.h"
#include "app/frame/hosts/FrameEventTabsHost.h"
#include "app/frame/hosts/FrameFieldActionsHost.h"
#include "app/frame/hosts/FrameFindBarHost.h"
#include "app/frame/hosts/FrameGoToHost.h"
#include "app/frame/hosts/FrameIncidentsHost.h"
#include "app/frame/hosts/FrameInvestigationHost.h"
#include "app/frame/hosts/FrameLinkedWindowsHost.h"
#include "app/frame/hosts/FrameMcpHttpHost.h"
#include "app/frame/hosts/FrameMetricsHost.h"
#include "app/frame/hosts/FrameMonitoringHost.h"
#include "app/frame/hosts/FrameOwnTabCommands.h"
#include "app/frame/hosts/FrameSearchesHost.h"
#include "app/frame/hosts/FrameSeriesHost.h"
#include "app/frame/hosts/FrameSettingsSaveHost.h"
#include "app/frame/hosts/FrameTabTransferHost.h"
#include "app/frame/hosts/FrameTopChromeHost.h"
#include "app/frame/messages/FrameMessages.h"
#include "app/gotodialog/GoToComponent.h"
#include "app/incidents/IncidentsComponent.h"
#include "app/linked/LinkedWindowsComponent.h"
#include "app/mcphttp/McpHttpComponent.h"
#include "app/metricsframe/MetricsComponent.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/searchframe/SearchesComponent.h"
#include "app/series/SeriesComponent.h"
#include "app/series/SeriesFrameState.h"
#include "app/status/CStatusStrip.h"
#include "app/topchrome/TopChromeComponent.h"
#include "app/transfer/TabTransferComponent.h"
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
  alertsHost_ = std::make_unique<FrameAlertsHost>(*this);
  alerts_ = std::make_unique<AlertsComponent>(*start_, role_, *alertsHost_, *this, *this, *this, *this);
  alerts_->registerCommands(commandTable_);
  seriesHost_ = std::make_unique<FrameSeriesHost>(*this);
  series_ = std::make_unique<SeriesComponent>(*seriesHost_, *this, *this, *this, *this);
  series_->registerCommands(commandTable_);
  createEventTabs();
  aiAccessHost_ = std::make_unique<FrameAiAccessHost>(*this);
  aiAccess_ = std::make_unique<AiAccessComponent>(*start_, role_,
                                                  AiAccessComponent::Hosts{*aiAccessHost_, *this, *this});
  aiAccess_->registerCommands(commandTable_);
  mcpHttpHost_ = std::make_unique<FrameMcpHttpHost>(*this);
  mcpHttp_ = std::make_unique<McpHttpComponent>(*start_, role_, *mcpHttpHost_, *this);
  // Its services post the window's services message, taken in when it arrives.
  IncidentsSetup incidents;
  incidents.safeMode = start_->global.safeMode;
  incidents.paths = start_->paths;
  incidents.build = start_->build;
  incidents.postServices = [frame = this, alive = alive_] {
    if (alive->load()) postFrameMessage(frame, FrameMessage::AlertHistoryLoaded);
  };
  incidentsHost_ = std::make_unique<IncidentsHost>(*this);
  incidents_ = std::make_unique<IncidentsComponent>(
      IncidentsComponent::Hosts{*incidentsHost_, *this, *this, *this, *this}, std::move(incidents));
  metricsHost_ = std::make_unique<FrameMetricsHost>(*this);
  metrics_ = std::make_unique<MetricsComponent>(
      MetricsComponent::Hosts{*metricsHost_, *this, *this, *this, *this}, role_);
  metrics_->registerCommands(commandTable_);
  findBarHost_ = std::make_unique<FrameFindBarHost>(*this);
  findBar_ = std::make_unique<FindBarComponent>(*findBarHost_, *this, *this);
  findBar_->registerCommands(commandTable_);
  searchesHost_ = std::make_unique<FrameSearchesHost>(*this);
  searches_ = std::make_unique<SearchesComponent>(
      SearchesComponent::Hosts{*searchesHost_, *this, *this, *this, *this});
  searches_->registerCommands(commandTable_);
  monitoringHost_ = std::make_unique<FrameMonitoringHost>(*this);
  monitoring_ = std::make_unique<MonitoringComponent>(*monitoringHost_, *this, *this, *this, *this, *this);
  monitoring_->registerCommands(commandTable_);
  investigationHost_ = std::make_unique<FrameInvestigationHost>(*this);
  investigation_ = std::make_unique<InvestigationComponent>(
      *start_, role_, InvestigationComponent::Hosts{*investigationHost_, *this, *this, *this});
  investigation_->registerCommands(commandTable_);
  linkedWindowsHost_ = std::make_unique<FrameLinkedWindowsHost>(*this);
  linkedWindows_ = std::make_unique<LinkedWindowsComponent>(
      *start_, LinkedWindowsComponent::Hosts{*linkedWindowsHost_, *this, *this, *this, *this});
  linkedWindows_->registerCommands(commandTable_);
  tabTransferHost_ = std::make_unique<FrameTabTransferHost>(*this);
  tabTransfer_ = std::make_unique<TabTransferComponent>(
      *start_, TabTransferComponent::Hosts{*tabTransferHost_, *this, *this, *this});
  tabTransfer_->registerCommands(commandTable_);
  ownTabCommands_ = std::make_unique<FrameOwnTabCommands>(*this);
  goToHost_ = std::make_unique<FrameGoToHost>(*this);
  goTo_ = std::make_unique<GoToComponent>(*goToHost_, *ownTabCommands_, *this, *this);
  goTo_->registerCommands(commandTable_);
  copyHost_ = std::make_unique<FrameCopyHost>(*this);
  copy_ = std::make_unique<CopyComponent>(*copyHost_, *ownTabCommands_, *this, *this);
  copy_->registerCommands(commandTable_);
  documentExportHost_ = std::make_unique<FrameDocumentExportHost>(*this);
  documentExport_ = std::make_unique<DocumentExportComponent>(*documentExportHost_, *ownTabCommands_, *this);
  documentExport_->registerCommands(commandTable_);
  fieldActionsHost_ = std::make_unique<FrameFieldActionsHost>(*this);
  fieldActions_ = std::make_unique<FieldActionsComponent>(*fieldActionsHost_, *this, *this, *this);
  chromeHost_ = std::make_unique<FrameTopChromeHost>(*this);
  chrome_ = std::make_unique<TopChromeComponent>(*chromeHost_, *this, *this, *this);
  chrome_->registerCommands(commandTable_);
  dropFeedback_ = std::make_unique<DropFeedbackComponent>(*this);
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
