#include "app/frame/CMainFrame.h"

#include <QCloseEvent>

#include "app/aiaccess/AiAccessComponent.h"
#include "app/aitrace/InvestigationComponent.h"
#include "app/alerts/AlertsComponent.h"
#include "app/alertsview/AlertEventsComponent.h"
#include "app/conditionalmonitoring/ConditionalMonitoringComponent.h"
#include "app/copy/CopyComponent.h"
#include "app/docexport/DocumentExportComponent.h"
#include "app/dragfeedback/DropFeedbackComponent.h"
#include "app/eventtab/EventTabsComponent.h"
#include "app/evidence/EvidenceComponent.h"
#include "app/explorer/ExplorerComponent.h"
#include "app/fieldactions/FieldActionsComponent.h"
#include "app/filehash/FileHashComponent.h"
#include "app/findbar/FindBarComponent.h"
#include "app/forensic/ForensicComponent.h"
#include "app/formatmenu/FormatsComponent.h"
#include "app/formatstudio/FormatStudioComponent.h"
#include "app/frame/hosts/ai/FrameAiAccessHost.h"
#include "app/frame/hosts/ai/FrameInvestigationHost.h"
#include "app/frame/hosts/ai/FrameMcpCallsHost.h"
#include "app/frame/hosts/ai/FrameMcpHttpHost.h"
#include "app/frame/hosts/alerts/ConditionalMonitoringHost.h"
#include "app/frame/hosts/alerts/FrameAlertEventsHost.h"
#include "app/frame/hosts/alerts/FrameAlertsHost.h"
#include "app/frame/hosts/alerts/FrameIncidentsHost.h"
#include "app/frame/hosts/alerts/FrameManageAlertsHost.h"
#include "app/frame/hosts/alerts/FrameMonitoringHost.h"
#include "app/frame/hosts/alerts/FrameSeriesHost.h"
#include "app/frame/hosts/documents/FrameArchiveHost.h"
#include "app/frame/hosts/documents/FrameCopyHost.h"
#include "app/frame/hosts/documents/FrameDocumentExportHost.h"
#include "app/frame/hosts/documents/FrameEventTabsHost.h"
#include "app/frame/hosts/documents/FrameFieldActionsHost.h"
#include "app/frame/hosts/documents/FrameFileOpeningHost.h"
#include "app/frame/hosts/documents/FrameFindBarHost.h"
#include "app/frame/hosts/documents/FrameGoToHost.h"
#include "app/frame/hosts/documents/FrameLiveSourcesHost.h"
#include "app/frame/hosts/documents/FrameOwnTabCommands.h"
#include "app/frame/hosts/documents/FrameRecentHost.h"
#include "app/frame/hosts/documents/FrameSearchesHost.h"
#include "app/frame/hosts/documents/FrameSessionHost.h"
#include "app/frame/hosts/documents/FrameSettingsFileHost.h"
#include "app/frame/hosts/formats/FrameFolderConfigHost.h"
#include "app/frame/hosts/formats/FrameFormatStudioHost.h"
#include "app/frame/hosts/formats/FrameFormatsHost.h"
#include "app/frame/hosts/panels/FrameExplorerHost.h"
#include "app/frame/hosts/panels/FrameInspectorHost.h"
#include "app/frame/hosts/panels/FrameJobsHost.h"
#include "app/frame/hosts/panels/FrameMetricsHost.h"
#include "app/frame/hosts/panels/FrameOutputHost.h"
#include "app/frame/hosts/panels/FrameProblemsHost.h"
#include "app/frame/hosts/panels/FrameStatusHost.h"
#include "app/frame/hosts/panels/FrameTerminalHost.h"
#include "app/frame/hosts/panels/FrameToolPanelHost.h"
#include "app/frame/hosts/panels/FrameTopChromeHost.h"
#include "app/frame/hosts/windows/FrameForensicHost.h"
#include "app/frame/hosts/windows/FrameHelpHost.h"
#include "app/frame/hosts/windows/FrameLinkedWindowsHost.h"
#include "app/frame/hosts/windows/FrameSettingsWindowHost.h"
#include "app/frame/hosts/windows/FrameTabTransferHost.h"
#include "app/frame/messages/FrameMessages.h"
#include "app/frameopen/FileOpeningComponent.h"
#include "app/gotodialog/GoToComponent.h"
#include "app/help/HelpComponent.h"
#include "app/incidents/IncidentsComponent.h"
#include "app/inspectorfacts/InspectorComponent.h"
#include "app/jobsview/JobsComponent.h"
#include "app/linked/LinkedWindowsComponent.h"
#include "app/livesources/LiveSourcesComponent.h"
#include "app/localconfig/FolderConfigComponent.h"
#include "app/managealerts/ManageAlertsComponent.h"
#include "app/mcpcalls/McpCallsComponent.h"
#include "app/mcphttp/McpHttpComponent.h"
#include "app/metricsframe/MetricsComponent.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/output/OutputComponent.h"
#include "app/problems/ProblemsComponent.h"
#include "app/recent/RecentComponent.h"
#include "app/searchframe/SearchesComponent.h"
#include "app/series/SeriesComponent.h"
#include "app/series/SeriesFrameState.h"
#include "app/session/SessionComponent.h"
#include "app/settings/SettingsWindowComponent.h"
#include "app/settingssave/SettingsSaveComponent.h"
#include "app/status/CStatusStrip.h"
#include "app/status/StatusComponent.h"
#include "app/terminal/TerminalComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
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
      timers_(*this, [this](int number) { OnTimer(number); }) {
  setObjectName(QString::fromLatin1(kWindowClass));
  setAcceptDrops(true);
  // A window id the linked windows of the group know this window by; without random bytes the
  // window still works, it only cannot be told apart by peers.
  if (auto id = newRandomId()) windowId_ = *id;
  groupId_ = windowId_;
  // The status strip and the Problems list first: every other component may report to them from its start.
  statusHost_ = std::make_unique<FrameStatusHost>(*this);
  status_ = std::make_unique<StatusComponent>(*statusHost_, *this);
  problemsHost_ = std::make_unique<FrameProblemsHost>(*this);
  problems_ = std::make_unique<ProblemsComponent>(start_->paths, *problemsHost_, *this);
  // The role is the window's once it is created; until then the component keeps to a standalone one.
  conditionalMonitoringHost_ = std::make_unique<ConditionalMonitoringHost>(*this);
  conditionalMonitoring_ = std::make_unique<ConditionalMonitoringComponent>(
      *start_, role_, *conditionalMonitoringHost_, *this, *this);
  conditionalMonitoring_->registerCommands(commandTable_);
  alertsHost_ = std::make_unique<FrameAlertsHost>(*this);
  alerts_ = std::make_unique<AlertsComponent>(*start_, role_, *alertsHost_, *this, *this, *this, *this);
  alerts_->registerCommands(commandTable_);
  alertEventsHost_ = std::make_unique<FrameAlertEventsHost>(*this);
  alertEvents_ =
      std::make_unique<AlertEventsComponent>(start_->paths.dataFolder, *alertEventsHost_, *this, *this);
  manageAlertsHost_ = std::make_unique<FrameManageAlertsHost>(*this);
  manageAlerts_ = std::make_unique<ManageAlertsComponent>(role_, *manageAlertsHost_, *this, *this);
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
  outputHost_ = std::make_unique<FrameOutputHost>(*this);
  output_ = std::make_unique<OutputComponent>(start_->paths, *outputHost_, *this, *this);
  bottomPanelHost_ = std::make_unique<FrameToolPanelHost>(*this);
  bottomPanel_ = std::make_unique<ToolPanelComponent>(*bottomPanelHost_, *this, *this);
  bottomPanel_->registerCommands(commandTable_);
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
  mcpCallsHost_ = std::make_unique<FrameMcpCallsHost>(*this);
  mcpCalls_ = std::make_unique<McpCallsComponent>(
      McpCallsComponent::Start{start_->paths.dataFolder, start_->global.safeMode, start_->build}, role_,
      McpCallsComponent::Hosts{*mcpCallsHost_, *this, *this, *this});
  liveSourcesHost_ = std::make_unique<FrameLiveSourcesHost>(*this);
  liveSources_ = std::make_unique<LiveSourcesComponent>(*liveSourcesHost_, *this);
  recentHost_ = std::make_unique<FrameRecentHost>(*this);
  recent_ = std::make_unique<RecentComponent>(*start_, *recentHost_, *this, *this);
  recent_->registerCommands(commandTable_);
  settingsSaveHost_ = std::make_unique<FrameSettingsFileHost>(*this);
  settingsSave_ = std::make_unique<SettingsSaveComponent>(*start_, *settingsSaveHost_, *this, *this, *this);
  fileOpeningHost_ = std::make_unique<FrameFileOpeningHost>(*this);
  fileOpening_ = std::make_unique<FileOpeningComponent>(
      FileOpeningComponent::Hosts{*fileOpeningHost_, *this, *this, *this, *this});
  sessionHost_ = std::make_unique<FrameSessionHost>(*this);
  session_ = std::make_unique<SessionComponent>(*start_, *sessionHost_, *this, *this);
  linkedWindowsHost_ = std::make_unique<FrameLinkedWindowsHost>(*this);
  linkedWindows_ = std::make_unique<LinkedWindowsComponent>(
      *start_, LinkedWindowsComponent::Hosts{*linkedWindowsHost_, *this, *this, *this, *this});
  linkedWindows_->registerCommands(commandTable_);
  tabTransferHost_ = std::make_unique<FrameTabTransferHost>(*this);
  tabTransfer_ = std::make_unique<TabTransferComponent>(
      *start_, TabTransferComponent::Hosts{*tabTransferHost_, *this, *this, *this});
  tabTransfer_->registerCommands(commandTable_);
  helpHost_ = std::make_unique<FrameHelpHost>(*this);
  help_ = std::make_unique<HelpComponent>(*helpHost_, *this, *this);
  help_->registerCommands(commandTable_);
  forensicHost_ = std::make_unique<FrameForensicHost>(*this);
  forensic_ = std::make_unique<ForensicComponent>(*start_, *forensicHost_, *this, *this);
  forensic_->registerCommands(commandTable_);
  settingsWindowHost_ = std::make_unique<FrameSettingsWindowHost>(*this);
  settingsWindow_ =
      std::make_unique<SettingsWindowComponent>(*start_, *settingsWindowHost_, *this, *this, *this);
  settingsWindow_->registerCommands(commandTable_);
  formatsHost_ = std::make_unique<FrameFormatsHost>(*this);
  formats_ = std::make_unique<FormatsComponent>(*formatsHost_, *this, *this, *this);
  formats_->registerCommands(commandTable_);
  folderConfigHost_ = std::make_unique<FrameFolderConfigHost>(*this);
  folderConfig_ = std::make_unique<FolderConfigComponent>(
      FolderConfigComponent::Hosts{*folderConfigHost_, *this, *this, *this, *this});
  formatStudioHost_ = std::make_unique<FrameFormatStudioHost>(*this);
  formatStudio_ = std::make_unique<FormatStudioComponent>(
      FormatStudioComponent::Hosts{*formatStudioHost_, *this, *this, *this, *this});
  jobsHost_ = std::make_unique<FrameJobsHost>(*this);
  jobs_ =
      std::make_unique<JobsComponent>(*start_, role_, JobsComponent::Hosts{*jobsHost_, *this, *this, *this});
  explorerHost_ = std::make_unique<FrameExplorerHost>(*this);
  explorer_ = std::make_unique<ExplorerComponent>(
      ExplorerComponent::Hosts{*explorerHost_, *this, *this, *this}, role_);
  explorer_->registerCommands(commandTable_);
  inspectorHost_ = std::make_unique<FrameInspectorHost>(*this);
  inspector_ = std::make_unique<InspectorComponent>(*inspectorHost_, *this, *this);
  inspector_->registerCommands(commandTable_);
  terminalHost_ = std::make_unique<FrameTerminalHost>(*this);
  terminal_ = std::make_unique<TerminalComponent>(*terminalHost_, *this, *this, *this);
  terminal_->registerCommands(commandTable_);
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
  explorer_->destroyExplorerPanel();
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
