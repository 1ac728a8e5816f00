/*
 * Assembles the main window's feature components, wires them to one another, and takes the window
 * down again. The constructor makes the components one after another; each gets the shared
 * services and, in nearly every case, a host adapter through which it reaches the window, plus the
 * earlier parts it depends on. Once all exist, a last pass registers their commands and event
 * subscriptions in the window's state. Closing takes two passes through closeEvent, the first
 * asking and the second letting the window go, and the destructor removes what could still call
 * into the window before its services stop.
 */
#include "app/frame/CMainFrame.h"

#include <QCloseEvent>

#include "app/aiaccess/AiAccessComponent.h"
#include "app/alerts/AlertsComponent.h"
#include "app/alertsview/AlertEventsComponent.h"
#include "app/conditionalmonitoring/ConditionalMonitoringComponent.h"
#include "app/conditionalmonitoring/IAiMetricMonitoring.h"
#include "app/conditionalmonitoring/IAlertActivations.h"
#include "app/copy/CopyComponent.h"
#include "app/docexport/DocumentExportComponent.h"
#include "app/dragfeedback/DropFeedbackComponent.h"
#include "app/drop/SourceDropComponent.h"
#include "app/eventtab/IEventTabWindow.h"
#include "app/eventtab/IEventTabs.h"
#include "app/evidence/EvidenceComponent.h"
#include "app/explorer/ExplorerComponent.h"
#include "app/fieldactions/FieldActionsComponent.h"
#include "app/filehash/FileHashComponent.h"
#include "app/fileopening/FileOpeningComponent.h"
#include "app/fileopening/IFileOpening.h"
#include "app/findbar/FindBarComponent.h"
#include "app/findbar/IFindQueries.h"
#include "app/folderconfig/FolderConfigComponent.h"
#include "app/forensic/ForensicComponent.h"
#include "app/formats/FormatsComponent.h"
#include "app/formatstudio/FormatStudioComponent.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/frame/hosts/ai/FrameAiAccessHost.h"
#include "app/frame/hosts/ai/FrameInvestigationHost.h"
#include "app/frame/hosts/ai/FrameMcpCallsHost.h"
#include "app/frame/hosts/ai/FrameMcpHttpHost.h"
#include "app/frame/hosts/alerts/FrameAlertEventsHost.h"
#include "app/frame/hosts/alerts/FrameAlertsHost.h"
#include "app/frame/hosts/alerts/FrameConditionalMonitoringHost.h"
#include "app/frame/hosts/alerts/FrameIncidentsHost.h"
#include "app/frame/hosts/alerts/FrameManageAlertsHost.h"
#include "app/frame/hosts/alerts/FrameMonitoringHost.h"
#include "app/frame/hosts/alerts/FrameSeriesHost.h"
#include "app/frame/hosts/documents/FrameArchiveHost.h"
#include "app/frame/hosts/documents/FrameCopyHost.h"
#include "app/frame/hosts/documents/FrameDocumentExportHost.h"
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
#include "app/framehost/events/FrameMessages.h"
#include "app/framehost/peers/IInspectorRefresh.h"
#include "app/gotodialog/GoToComponent.h"
#include "app/help/HelpComponent.h"
#include "app/incidents/IIncidentActivations.h"
#include "app/incidents/IncidentsComponent.h"
#include "app/inspector/InspectorComponent.h"
#include "app/investigation/InvestigationComponent.h"
#include "app/jobsview/IJobViews.h"
#include "app/jobsview/JobsComponent.h"
#include "app/linkedwindows/LinkedWindowsComponent.h"
#include "app/livesources/ISourceWatches.h"
#include "app/livesources/LiveSourcesComponent.h"
#include "app/managealerts/IManagedActivations.h"
#include "app/managealerts/ManageAlertsComponent.h"
#include "app/mcpcalls/McpCallsComponent.h"
#include "app/mcphttp/McpHttpComponent.h"
#include "app/metrics/IMetricsTabs.h"
#include "app/metrics/MetricsComponent.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/output/OutputComponent.h"
#include "app/problems/ProblemsComponent.h"
#include "app/recent/RecentComponent.h"
#include "app/searches/SearchesComponent.h"
#include "app/series/SeriesComponent.h"
#include "app/series/SeriesFrameState.h"
#include "app/session/SessionComponent.h"
#include "app/settings/SettingsWindowComponent.h"
#include "app/settingssave/SettingsSaveComponent.h"
#include "app/status/CStatusStrip.h"
#include "app/status/StatusComponent.h"
#include "app/tabdrag/TabDragComponent.h"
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

// Both members exist before the body runs, because the adapters made below receive *this and reach
// the window through state_ and components_. The order of the blocks is a dependency order:
// several constructors dereference a component stored by an earlier block, so moving a block up
// can make it read a pointer that is still null.
CMainFrame::CMainFrame(WindowStartRequest& start)
    : state_(std::make_unique<FrameState>(start)), components_(std::make_unique<FrameComponents>()) {
  makeFrameTimers();
  components_->ipcHost_ = std::make_unique<FrameIpcHost>(*this);
  setObjectName(QString::fromLatin1(kWindowClass));
  // Qt delivers drag and drop events only to a widget that accepts drops; without this the tab
  // drag and source drop components at the end of the constructor would have nothing to handle.
  setAcceptDrops(true);
  // A window id the linked windows of the group know this window by; without random bytes the
  // window still works, it only cannot be told apart by peers.
  if (auto id = newRandomId()) state_->windowId_ = *id;
  // A new window starts as a group of its own. This must follow the assignment above, or the group
  // would keep the value the id had before the random one was stored.
  state_->groupId_ = state_->windowId_;
  // Fetched once, after the ids are set, and handed to each component made below.
  const FrameServices services = frameServices();
  // The status strip and the Problems list first: every other component may report to them from its start.
  components_->statusHost_ = std::make_unique<FrameStatusHost>(*this);
  // made() gives back what is stored in a member of its own type, so that later constructors can
  // name the component directly. Parts passed to add() are not named again here; others reach them
  // through the interfaces taken from peers().
  components_->status_ =
      components_->made(std::make_unique<StatusComponent>(services, *components_->statusHost_));
  components_->problemsHost_ = std::make_unique<FrameProblemsHost>(*this);
  components_->problems_ =
      components_->made(std::make_unique<ProblemsComponent>(services, *components_->problemsHost_));
  // Help before the parts whose dialogs open its pages.
  components_->add(
      std::make_unique<HelpComponent>(services, components_->keep(std::make_unique<FrameHelpHost>(*this))));
  // The role is the window's once it is created; until then the component keeps to a standalone one.
  components_->add(std::make_unique<ConditionalMonitoringComponent>(
      services, state_->role_, components_->keep(std::make_unique<FrameConditionalMonitoringHost>(*this))));
  // From here on alerts_ can be dereferenced. Alert events, alert management, AI access,
  // incidents, monitoring and the MCP calls all take it in their constructors, so this block has
  // to stay ahead of them.
  components_->alertsHost_ = std::make_unique<FrameAlertsHost>(*this);
  components_->alerts_ = components_->made(std::make_unique<AlertsComponent>(
      services, state_->role_, *components_->alertsHost_, components_->peers().take<IAlertActivations>(),
      *components_->problems_));
  components_->add(std::make_unique<AlertEventsComponent>(
      services, components_->keep(std::make_unique<FrameAlertEventsHost>(*this)), *components_->alerts_));
  // Within one make_unique call the language does not fix the order in which the arguments are
  // evaluated. Keeping the host and taking the peers must therefore not depend on each other; only
  // the order between whole statements can be relied on.
  components_->add(std::make_unique<ManageAlertsComponent>(
      services, state_->role_, components_->keep(std::make_unique<FrameManageAlertsHost>(*this)),
      *components_->alerts_, components_->peers().take<IManagedActivations>(),
      components_->peers().take<IHelpTopics>()));
  components_->add(std::make_unique<SeriesComponent>(
      services, components_->keep(std::make_unique<FrameSeriesHost>(*this))));
  // Placed ahead of the find bar, which is the first to take IEventTabs; the Inspector and the
  // window's own tab commands ask for the event tab interfaces further down.
  createEventTabs();
  // The investigation and MCP call components below take IAiAccessPolicy, so the AI access part is
  // made before both.
  components_->add(std::make_unique<AiAccessComponent>(
      services, state_->role_, components_->keep(std::make_unique<FrameAiAccessHost>(*this)),
      *components_->alerts_));
  components_->add(std::make_unique<McpHttpComponent>(
      services, state_->role_, components_->keep(std::make_unique<FrameMcpHttpHost>(*this))));
  // Its services post the window's services message, taken in when it arrives.
  IncidentsSetup incidents;
  incidents.safeMode = state_->start_->global.safeMode;
  incidents.paths = state_->start_->paths;
  incidents.build = state_->start_->build;
  // The callback holds the frame as a plain pointer but shares ownership of the alive flag. The
  // flag can thus still be read after the window is gone, and it is tested before the pointer is
  // used; when it reads false nothing is posted.
  incidents.postServices = [frame = this, alive = state_->alive_] {
    if (alive->load()) postFrameMessage(frame, FrameMessage::ServicesReady);
  };
  // The setup is moved in, callback included, and must not be read after this statement. No other
  // argument uses it, so the open evaluation order does no harm here.
  components_->add(std::make_unique<IncidentsComponent>(
      services, components_->keep(std::make_unique<FrameIncidentsHost>(*this)), *components_->alerts_,
      components_->peers().take<IAlertEventActions>(), components_->peers().take<ISeriesRecords>(),
      components_->peers().take<IIncidentActivations>(), std::move(incidents)));
  components_->add(std::make_unique<MetricsComponent>(
      services, components_->keep(std::make_unique<FrameMetricsHost>(*this)), state_->role_,
      *components_->status_));
  components_->add(std::make_unique<FindBarComponent>(
      services, components_->keep(std::make_unique<FrameFindBarHost>(*this)),
      components_->peers().take<IEventTabs>()));
  components_->add(std::make_unique<OutputComponent>(
      services, components_->keep(std::make_unique<FrameOutputHost>(*this)), *components_->problems_));
  // The tool panel has a named member because searches, jobs, the Inspector, the terminal, copying
  // and the top chrome each take it by reference. It has to exist before the first of these, the
  // searches.
  components_->bottomPanelHost_ = std::make_unique<FrameToolPanelHost>(*this);
  components_->bottomPanel_ = components_->made(std::make_unique<ToolPanelComponent>(
      services, *components_->bottomPanelHost_, *components_->problems_));
  components_->add(std::make_unique<SearchesComponent>(
      services, components_->keep(std::make_unique<FrameSearchesHost>(*this)), *components_->bottomPanel_,
      *components_->problems_));
  components_->monitoringHost_ = std::make_unique<FrameMonitoringHost>(*this);
  // Takes the same IAlertActivations interface as the alerts component did. The result is stored
  // because the MCP calls, two blocks down, use it as their alert runtime.
  components_->monitoring_ = components_->made(std::make_unique<MonitoringComponent>(
      services, MonitoringComponent::Hosts{.window = *components_->monitoringHost_,
                                           .alerts = *components_->alerts_,
                                           .activations = components_->peers().take<IAlertActivations>(),
                                           .sourceProblems = *components_->problems_}));
  components_->add(std::make_unique<InvestigationComponent>(
      services, state_->role_, components_->keep(std::make_unique<FrameInvestigationHost>(*this)),
      components_->peers().take<IAiAccessPolicy>()));
  // One of the most dependent parts: the alerts, the monitoring and the AI access policy must all
  // be in place by now. The designated initialisers have to follow the order in which Hosts
  // declares its members, so reordering that struct means reordering this list as well.
  components_->add(std::make_unique<McpCallsComponent>(
      services,
      McpCallsComponent::Start{services.start.paths.dataFolder, services.start.global.safeMode,
                               services.start.build},
      state_->role_,
      McpCallsComponent::Hosts{.window = components_->keep(std::make_unique<FrameMcpCallsHost>(*this)),
                               .access = components_->peers().take<IAiAccessPolicy>(),
                               .alerts = *components_->alerts_,
                               .metricSets = components_->peers().take<IMetricSets>(),
                               .alertRuntime = *components_->monitoring_,
                               .series = components_->peers().take<ISeriesRecords>(),
                               .monitoring = components_->peers().take<IAiMetricMonitoring>()}));
  components_->add(std::make_unique<LiveSourcesComponent>(
      services, components_->keep(std::make_unique<FrameLiveSourcesHost>(*this)), *components_->problems_));
  // Made ahead of the settings save, file opening, settings window and Explorer components, which
  // all take IRecentEntries.
  components_->add(std::make_unique<RecentComponent>(
      services, components_->keep(std::make_unique<FrameRecentHost>(*this))));
  components_->add(std::make_unique<SettingsSaveComponent>(
      services, components_->keep(std::make_unique<FrameSettingsFileHost>(*this)),
      components_->peers().take<IRecentEntries>()));
  components_->add(std::make_unique<FileOpeningComponent>(
      services, components_->keep(std::make_unique<FrameFileOpeningHost>(*this)),
      components_->peers().take<IRecentEntries>(), components_->peers().take<ISourceWatches>()));
  // The session needs file opening and the source watches, so it follows both. It is stored by
  // name because linked windows and tab transfer, the next two blocks, use it as their views.
  components_->sessionHost_ = std::make_unique<FrameSessionHost>(*this);
  components_->session_ = components_->made(std::make_unique<SessionComponent>(
      services, *components_->sessionHost_, components_->peers().take<IFileOpening>(),
      components_->peers().take<ISourceWatches>()));
  components_->add(std::make_unique<LinkedWindowsComponent>(
      services, LinkedWindowsComponent::Hosts{
                    .window = components_->keep(std::make_unique<FrameLinkedWindowsHost>(*this)),
                    .views = *components_->session_}));
  components_->add(std::make_unique<TabTransferComponent>(
      services,
      TabTransferComponent::Hosts{.window = components_->keep(std::make_unique<FrameTabTransferHost>(*this)),
                                  .group = components_->peers().take<ITransferGroup>(),
                                  .views = *components_->session_}));
  components_->add(std::make_unique<ForensicComponent>(
      services, components_->keep(std::make_unique<FrameForensicHost>(*this)),
      components_->peers().take<IHelpTopics>()));
  components_->add(std::make_unique<SettingsWindowComponent>(
      services, components_->keep(std::make_unique<FrameSettingsWindowHost>(*this)),
      components_->peers().take<IRecentEntries>(), components_->peers().take<IPrimaryWindow>()));
  // Folder configuration and the Inspector take IDocumentFormats, so the formats part goes before
  // them.
  components_->add(std::make_unique<FormatsComponent>(
      services, components_->keep(std::make_unique<FrameFormatsHost>(*this)), *components_->problems_));
  components_->add(std::make_unique<FolderConfigComponent>(
      services, components_->keep(std::make_unique<FrameFolderConfigHost>(*this)),
      components_->peers().take<IDocumentFormats>(), *components_->problems_));
  components_->add(std::make_unique<FormatStudioComponent>(
      services, components_->keep(std::make_unique<FrameFormatStudioHost>(*this))));
  // Stored by name for the top chrome, which takes the jobs component directly; it needs the
  // bottom panel made earlier.
  components_->jobsHost_ = std::make_unique<FrameJobsHost>(*this);
  components_->jobs_ = components_->made(std::make_unique<JobsComponent>(
      services, state_->role_, *components_->jobsHost_, *components_->bottomPanel_));
  components_->add(std::make_unique<ExplorerComponent>(
      services, components_->keep(std::make_unique<FrameExplorerHost>(*this)), state_->role_,
      *components_->problems_, components_->peers().take<IRecentEntries>()));
  // Draws on four earlier parts: document formats, source watches, event tabs and the bottom
  // panel. It also has to precede the Go To component, which takes IInspectorRefresh.
  components_->add(std::make_unique<InspectorComponent>(
      services, components_->keep(std::make_unique<FrameInspectorHost>(*this)),
      components_->peers().take<IDocumentFormats>(), components_->peers().take<ISourceWatches>(),
      components_->peers().take<IEventTabs>(), *components_->bottomPanel_));
  components_->add(std::make_unique<TerminalComponent>(
      services, components_->keep(std::make_unique<FrameTerminalHost>(*this)), *components_->bottomPanel_,
      components_->peers().take<IExplorerFolders>()));
  // One adapter shared by Go To, document export and copying. The local reference stays usable by
  // them after the constructor returns because keep() leaves the object in the ownership of
  // components_. The metrics and event tab interfaces it takes require both of those features to
  // be made already.
  IOwnTabCommands& ownTabCommands = components_->keep(std::make_unique<FrameOwnTabCommands>(
      *this, components_->peers().take<IMetricsTabs>(), components_->peers().take<IEventTabWindow>()));
  components_->add(std::make_unique<GoToComponent>(
      services, components_->keep(std::make_unique<FrameGoToHost>(*this)), ownTabCommands,
      components_->peers().take<IFileOpening>(), components_->peers().take<IJobViews>(),
      components_->peers().take<IInspectorRefresh>()));
  components_->add(std::make_unique<DocumentExportComponent>(
      services, components_->keep(std::make_unique<FrameDocumentExportHost>(*this)), ownTabCommands));
  components_->add(std::make_unique<CopyComponent>(services,
                                                   components_->keep(std::make_unique<FrameCopyHost>(*this)),
                                                   ownTabCommands, *components_->bottomPanel_));
  components_->add(std::make_unique<FieldActionsComponent>(
      services, components_->keep(std::make_unique<FrameFieldActionsHost>(*this))));
  // Near the end because it gathers from many parts: the bottom panel, Explorer folders, search
  // sessions, jobs and find queries.
  components_->add(std::make_unique<TopChromeComponent>(
      services, components_->keep(std::make_unique<FrameTopChromeHost>(*this)), *components_->bottomPanel_,
      components_->peers().take<IExplorerFolders>(), components_->peers().take<ISearchSessions>(),
      *components_->jobs_, components_->peers().take<IFindQueries>()));
  components_->add(std::make_unique<DropFeedbackComponent>(services));
  // Tabs before sources: the window hands a drag to the first of them that takes its kind.
  components_->add(std::make_unique<TabDragComponent>(
      services, components_->keep(std::make_unique<FrameTabDragHost>(*this)),
      components_->peers().take<ITabDragTransfer>()));
  // Takes ITabDragHover, which is a second reason, besides the order in which drags are offered,
  // for the tab drag component to come first.
  components_->add(std::make_unique<SourceDropComponent>(
      services, components_->keep(std::make_unique<FrameSourceDropHost>(*this)),
      components_->peers().take<ITabDragHover>(), components_->peers().take<IDroppedMetrics>()));
  // Called after the last component is made and the last peer interface taken, and before the loop
  // below lets any of these components register a command or follow an event.
  components_->peersReady();
  // Every component made: their commands and the events they follow, in the order they were made.
  components_->forEach([this](IFrameComponent& component) {
    // The pass runs only now so that a component may rely on any of its peers in either call. The
    // command table and the events live in state_, which is released after the components.
    // Evidence and file fingerprints are not covered here: createEvidenceComponents makes them
    // later, once the role is known, and registers their commands itself.
    component.registerCommands(state_->commandTable_);
    component.subscribe(state_->events_);
  });
}

// The key filter goes first, so that no key event is routed into a window that is partly taken
// down. After the body the members are released in reverse order of declaration, components_
// before state_, and the QMainWindow base last.
CMainFrame::~CMainFrame() {
  removeMessageFilter();
  // The poster is reached through a free function and is no member of the window, so its callback
  // would not be released with it and is cleared by hand.
  ui::uiPoster().notify = nullptr;
  // Views and panes refer to the workspace through the host: they go first.
  delete state_->workspaceView_;
  // Cleared so that code run by shutdownServices finds null here and not a pointer to a deleted
  // view.
  state_->workspaceView_ = nullptr;
  shutdownServices();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // Set once the exit has been decided, which makes this the second pass. OnDestroy runs before
  // the event is accepted, while the window and its components still exist.
  if (state_->exiting_) {
    // The exit decided already: the window goes.
    OnDestroy();
    event->accept();
    return;
  }
  // Refused before the question is asked, so the window stays open whatever the answer; only a
  // later close event with exiting_ set is accepted. The false says that this is an ordinary close
  // and not the Exit command, which confirmClose treats as a separate case.
  event->ignore();
  confirmClose(false);
}

}  // namespace qv::app
