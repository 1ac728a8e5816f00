#include "app/frame/FrameComponents.h"

#include <utility>

#include "app/aiaccess/AiAccessComponent.h"
#include "app/alerts/AlertsComponent.h"
#include "app/conditionalmonitoring/ConditionalMonitoringComponent.h"
#include "app/copy/CopyComponent.h"
#include "app/docexport/DocumentExportComponent.h"
#include "app/drop/SourceDropComponent.h"
#include "app/eventtab/EventTabsComponent.h"
#include "app/evidence/EvidenceComponent.h"
#include "app/explorer/ExplorerComponent.h"
#include "app/fieldactions/FieldActionsComponent.h"
#include "app/filehash/FileHashComponent.h"
#include "app/fileopening/FileOpeningComponent.h"
#include "app/findbar/FindBarComponent.h"
#include "app/folderconfig/FolderConfigComponent.h"
#include "app/forensic/ForensicComponent.h"
#include "app/formats/FormatsComponent.h"
#include "app/formatstudio/FormatStudioComponent.h"
#include "app/frame/hosts/ai/FrameAiAccessHost.h"
#include "app/frame/hosts/ai/FrameInvestigationHost.h"
#include "app/frame/hosts/ai/FrameMcpCallsHost.h"
#include "app/frame/hosts/ai/FrameMcpHttpHost.h"
#include "app/frame/hosts/alerts/FrameAlertsHost.h"
#include "app/frame/hosts/alerts/FrameConditionalMonitoringHost.h"
#include "app/frame/hosts/alerts/FrameEvidenceHost.h"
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
#include "app/frame/hosts/windows/FrameIpcHost.h"
#include "app/frame/hosts/windows/FrameLinkedWindowsHost.h"
#include "app/frame/hosts/windows/FrameSettingsWindowHost.h"
#include "app/frame/hosts/windows/FrameSourceDropHost.h"
#include "app/frame/hosts/windows/FrameTabDragHost.h"
#include "app/frame/hosts/windows/FrameTabTransferHost.h"
#include "app/gotodialog/GoToComponent.h"
#include "app/help/HelpComponent.h"
#include "app/inspector/InspectorComponent.h"
#include "app/investigation/InvestigationComponent.h"
#include "app/jobsview/JobsComponent.h"
#include "app/linkedwindows/LinkedWindowsComponent.h"
#include "app/livesources/LiveSourcesComponent.h"
#include "app/managealerts/ManageAlertsComponent.h"
#include "app/mcpcalls/McpCallsComponent.h"
#include "app/mcphttp/McpHttpComponent.h"
#include "app/metrics/MetricsComponent.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/output/OutputComponent.h"
#include "app/problems/ProblemsComponent.h"
#include "app/recent/RecentComponent.h"
#include "app/searches/SearchesComponent.h"
#include "app/series/SeriesComponent.h"
#include "app/session/SessionComponent.h"
#include "app/settings/SettingsWindowComponent.h"
#include "app/settingssave/SettingsSaveComponent.h"
#include "app/status/StatusComponent.h"
#include "app/tabdrag/TabDragComponent.h"
#include "app/terminal/TerminalComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/topchrome/TopChromeComponent.h"
#include "app/transfer/TabTransferComponent.h"
#include "ipc/dispatch/IpcRequestDispatch.h"

namespace qv::app {

FrameComponents::FrameComponents() = default;
FrameComponents::~FrameComponents() {
  peersGone();
  // The owned components go first, the last made first: the named ones they may report to stay until then.
  while (!owned_.empty()) owned_.pop_back();
}

// A peer handed over here may be released before its caller: peersGone takes it back first.
void FrameComponents::peersReady() {
  forEach([this](IFrameComponent& component) { component.takePeers(peers_); });
  help_->peersReady({.explorer = *explorer_,
                     .inspector = *inspector_,
                     .toolPanel = *bottomPanel_,
                     .eventTabs = *eventTabs_,
                     .metrics = *metrics_});
  problems_->peersReady({.settingsWindow = *settingsWindow_, .explorer = *explorer_});
  aiAccess_->peersReady({.calls = *mcpCalls_, .badges = *explorer_});
  mcpHttp_->peersReady({.calls = *mcpCalls_});
  recent_->peersReady({.explorer = *explorer_});
  fileOpening_->peersReady({.explorer = *explorer_, .eventTabs = *eventTabs_, .searches = *findBar_});
  fieldActions_->peersReady({.finds = *findBar_, .alerts = *alerts_});
  session_->peersReady({.times = *goTo_, .events = *eventTabs_});
  liveSources_->peersReady({.monitoring = *monitoring_, .alerts = *alerts_, .growth = *status_});
  formatStudio_->peersReady({.alerts = *alerts_, .associations = *folderConfig_});
  eventTabs_->peersReady(
      {.panel = *bottomPanel_, .panelCopy = *copy_, .inspector = *inspector_, .findStatus = *findBar_});
  searches_->peersReady(
      {.jobViews = *jobs_, .eventSources = *eventTabs_, .explorer = *explorer_, .copies = *copy_});
  series_->peersReady({.monitoring = *monitoring_,
                       .sources = *liveSources_,
                       .inspector = *inspector_,
                       .alerts = *alerts_,
                       .probes = *fileOpening_,
                       .searches = *searches_});
  settingsSave_->peersReady({.linkedWindows = *linkedWindows_});
  linkedWindows_->peersReady({.sources = *liveSources_,
                              .alerts = *alerts_,
                              .metrics = *metrics_,
                              .appLog = *output_,
                              .mcpHttp = *mcpHttp_,
                              .title = *status_,
                              .statusText = *status_,
                              .saves = *settingsSave_,
                              .node = *mcpCalls_});
  tabTransfer_->peersReady({.sources = *liveSources_, .drags = *tabDrags_});
  settingsWindow_->peersReady({.help = *help_,
                               .formats = *formats_,
                               .manageAlerts = *manageAlerts_,
                               .aiAccess = *aiAccess_,
                               .mcpHttp = *mcpHttp_,
                               .node = *mcpCalls_,
                               .recent = *recent_,
                               .toolViews = *bottomPanel_,
                               .findBar = *findBar_,
                               .titleSearch = *chrome_});
  metrics_->peersReady({.workspaceSaves = *session_, .searches = *searches_});
  formats_->peersReady({.studio = *formatStudio_,
                        .folderRules = *folderConfig_,
                        .inspector = *inspector_,
                        .recordPane = *bottomPanel_});
  inspector_->peersReady({.fieldMenus = *fieldActions_, .monitoring = *monitoring_, .alerts = *alerts_});
  bottomPanel_->peersReady({.fieldMenus = *fieldActions_, .exports = *documentExport_, .formats = *formats_});
  conditionalMonitoring_->peersReady({.alerts = *alerts_, .jobViews = *jobs_, .metricSets = *metrics_});
  mcpCalls_->peersReady({.linkedWindows = *linkedWindows_,
                         .formats = *formats_,
                         .searches = *searches_,
                         .jobs = *jobs_,
                         .investigations = *investigation_});
  peersHandedOver_ = true;
}

void FrameComponents::evidenceReady() {
  forensic_->peersReady({.investigations = *investigation_, .evidence = *evidence_});
  investigation_->peersReady({.evidence = *evidence_, .fileHashes = *fileHashes_, .calls = *mcpCalls_});
  explorer_->peersReady({.searches = *searches_,
                         .eventTabs = *eventTabs_,
                         .terminals = *terminal_,
                         .fileHashes = *fileHashes_,
                         .sidePanels = *inspector_,
                         .aiAccess = *aiAccess_});
}

IpcRequestHandlers FrameComponents::ipcHandlers() const {
  return {.window = *ipcHost_,
          .linked = *linkedWindows_,
          .transfers = *tabTransfer_,
          .tools = *mcpCalls_,
          .settingsWindow = *settingsWindow_,
          .explorer = *explorer_};
}

// A window whose constructor failed before the handover has nothing to take back.
void FrameComponents::peersGone() {
  if (!std::exchange(peersHandedOver_, false)) return;
  forEach([](IFrameComponent& component) { component.releasePeers(); });
  help_->peersGone();
  forensic_->peersGone();
  eventTabs_->peersGone();
  problems_->peersGone();
  recent_->peersGone();
  fileOpening_->peersGone();
  fieldActions_->peersGone();
  session_->peersGone();
  liveSources_->peersGone();
  formatStudio_->peersGone();
  aiAccess_->peersGone();
  mcpHttp_->peersGone();
  explorer_->peersGone();
  series_->peersGone();
  searches_->peersGone();
  conditionalMonitoring_->peersGone();
  mcpCalls_->peersGone();
  investigation_->peersGone();
  settingsSave_->peersGone();
  settingsWindow_->peersGone();
  linkedWindows_->peersGone();
  tabTransfer_->peersGone();
  metrics_->peersGone();
  formats_->peersGone();
  inspector_->peersGone();
  bottomPanel_->peersGone();
}

}  // namespace qv::app
