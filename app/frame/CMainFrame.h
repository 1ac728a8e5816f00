#pragma once
// The top-level window of the window role. One process has exactly one; it is constructed from the
// start request, created (the services and panes, CMainFrameCreate.cpp), shown by the window role,
// and lives until its window is destroyed and the event loop ends. It owns the workspace, every
// service the window needs and the panes. Document views never hold a frame pointer: they reach it
// through IViewHost; tab group panes through ITabGroupHost; requests from other processes arrive
// through IIpcRequestHost.
//
// The methods are spread over files by concern (CMainFrame*.cpp); each block below names its file.
// Background work never calls the frame: it posts a FrameMessage (FrameMessages.h) and checks the
// shared alive flag first.

#include <QFont>
#include <QMainWindow>
#include <QPoint>
#include <QRect>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "app/alertsnotify/TrayNotifier.h"
#include "app/closing/CloseChoice.h"
#include "app/commands/Accelerators.h"
#include "app/frame/WindowStartRequest.h"
#include "app/frame/messages/FrameMessages.h"
#include "app/frame/messages/NumberedTimers.h"
#include "app/framehost/CommandTable.h"
#include "app/framehost/FrameProblem.h"
#include "app/framehost/IActiveViewSource.h"
#include "app/framehost/IProblemSink.h"
#include "app/framehost/ISettingsSource.h"
#include "app/framehost/IStatusSink.h"
#include "app/framehost/ITaskExecutors.h"
#include "app/tabdrag/ViewDrag.h"
#include "app/tableexport/ExportService.h"
#include "app/views/logview/IViewHost.h"
#include "app/views/state/ActiveCaretState.h"
#include "app/views/state/TailViewState.h"
#include "core/settings/Settings.h"
#include "documents/current/CurrentRecord.h"
#include "documents/indexjobs/IndexJobs.h"
#include "ipc/dispatch/IIpcRequestHost.h"
#include "jobs/joblist/JobList.h"
#include "ui/tabgroup/ITabGroupHost.h"
#include "workspace/layout/WorkspaceTarget.h"

class QMenu;
class QDropEvent;
class QDrag;
class QMenuBar;
class QShortcut;

namespace qv {}  // namespace qv

namespace qv {
class ArchiveMemberJobs;
class CustomFormatStore;
class DocumentSession;
class IArchiveJobHost;
class LocalConfigStore;
class SavedSearchStore;
class TailMonitor;
class TaskExecutor;
class Workspace;
struct RenderContext;
struct ViewState;
}  // namespace qv

namespace qv::app {

class CopyComponent;
class FrameCopyHost;
class DocumentExportComponent;
class FrameDocumentExportHost;
class ConditionalMonitoringComponent;
class IncidentsComponent;
class SeriesComponent;
class FrameSeriesHost;
class MetricsComponent;
class FrameMetricsHost;
class AlertsComponent;
class FrameAlertsHost;
class AlertEventsComponent;
class FrameAlertEventsHost;
class ManageAlertsComponent;
class FrameManageAlertsHost;
class CCenterPane;
class EventTabsComponent;
class FrameEventTabsHost;
class FormatsComponent;
class FrameFormatsHost;
class FormatStudioComponent;
class FrameFormatStudioHost;
class FolderConfigComponent;
class FrameFolderConfigHost;
class HelpComponent;
class FrameHelpHost;
class SettingsWindowComponent;
class FrameSettingsWindowHost;
class ForensicComponent;
class FrameForensicHost;
class InspectorComponent;
class FrameInspectorHost;
class ExplorerComponent;
class FrameExplorerHost;
class FieldActionsComponent;
class FrameFieldActionsHost;
class OutputComponent;
class FrameOutputHost;
class ProblemsComponent;
class FrameProblemsHost;
class EvidenceComponent;
class FrameEvidenceHost;
class FileHashComponent;
class JobsComponent;
class FrameJobsHost;
class TerminalComponent;
class FrameTerminalHost;
class FindBarComponent;
class FrameSearchesHost;
class SearchesComponent;
class FrameFindBarHost;
class GoToComponent;
class FrameGoToHost;
class FrameOwnTabCommands;
class CTailView;
class CShellLayout;
class TopChromeComponent;
class FrameTopChromeHost;
class DragGhost;
class DropFeedbackComponent;
class CStatusStrip;
class StatusComponent;
class FrameStatusHost;
class ToolPanelComponent;
class FrameToolPanelHost;
class CWorkspaceView;
class AiAccessComponent;
class FrameAiAccessHost;
class McpHttpComponent;
class FrameMcpHttpHost;
class MonitoringComponent;
class FrameMonitoringHost;
class InvestigationComponent;
class FrameInvestigationHost;
class McpCallsComponent;
class FrameMcpCallsHost;
class LiveSourcesComponent;
class RecentComponent;
class FrameRecentHost;
class SettingsSaveComponent;
class FrameSettingsFileHost;
class FileOpeningComponent;
class FrameFileOpeningHost;
class SessionComponent;
class FrameSessionHost;
class FrameLiveSourcesHost;
class LinkedWindowsComponent;
class FrameLinkedWindowsHost;
class TabTransferComponent;
class FrameTabTransferHost;

class CMainFrame : public QMainWindow,
                   public IViewHost,
                   public ITabGroupHost,
                   public IIpcRequestHost,
                   public IStatusSink,
                   public IProblemSink,
                   public IActiveViewSource,
                   public ISettingsSource,
                   public ITaskExecutors {
  Q_OBJECT

 public:
  static constexpr const char* kWindowClass = "Varnek.MainFrame";
  // The view font's limits for zoomFont, in points.
  static constexpr float kMinZoomPoints = 6.0f;
  static constexpr float kMaxZoomPoints = 48.0f;
  // The deferred settings save (timer 4) and the notification-area refresh (timer 7).
  static constexpr std::int64_t kSettingsSaveDelayMs = 1500;
  static constexpr std::int64_t kTrayRefreshDelayMs = 250;

  // Constructs the members without creating any window or service.
  explicit CMainFrame(WindowStartRequest& start);
  ~CMainFrame() override;

  // --- Creation (CMainFrameCreate.cpp) ---
  // Window creation: the window's class name, title and geometry, then OnCreate. False when OnCreate
  // refused (the window role then ends with 5).
  bool createWindow(const std::optional<QRect>& rect);
  // 0 when the window may be created, -1 when not.
  int OnCreate();
  // Before OnCreate this reads Standalone.
  WindowRole windowRole() const { return role_; }
  std::uint32_t dpi() const { return dpi_; }
  // The socket of the main window of this process's instance scope (a linked window reports there).
  const std::u16string& mainPipeName() const { return mainPipeName_; }

  // --- View host (CMainFrameViewHost.cpp) ---
  Workspace* workspace() override { return workspace_.get(); }
  const RenderContext* renderContext() const override { return renderContext_.get(); }
  const Settings& settings() const override { return settings_; }
  void onViewActivated(std::uint32_t viewId) override;
  void onViewStateChanged(std::uint32_t viewId) override;
  void onCaretMoved(std::uint32_t viewId) override;
  void showViewMenu(std::uint32_t viewId, QPoint screen) override;
  void runViewCommand(std::uint16_t id) override { dispatchCommand(id); }
  void showTabMenu(std::uint32_t viewId, QPoint screen) override;
  void closeView(std::uint32_t viewId) override;
  void zoomFont(int step) override;
  void onPaneActivated(std::uint32_t paneId) override;
  std::array<std::uint8_t, 3> tabMarkers(std::uint32_t viewId) const override;
  std::u16string tabTooltip(std::uint32_t viewId) const override;
  void moveTab(std::uint32_t viewId, std::int64_t index) override;
  void beginTabDrag(std::uint32_t viewId) override;
  void showPreviousFilesMenu(std::uint32_t viewId, QPoint screen) override;
  TailViewTarget currentDocument(std::uint32_t viewId) override;
  ViewerOptions viewerOptions() const override;

  // --- Tab groups (CMainFrameTabHost.cpp) ---
  std::optional<PaneTabs> findPane(std::uint32_t paneId) const override;
  void activateDocument(std::uint32_t viewId) override;
  std::u16string displayNameOf(std::uint32_t viewId) const override;
  DocumentKind documentKind(std::uint32_t viewId) const override;
  bool tabLive(std::uint32_t viewId) const override;
  TabBadges tabBadges(std::uint32_t viewId) const override;
  void closeTab(std::uint32_t viewId) override;
  void startTabDrag(std::uint32_t viewId) override;
  void activatePane(std::uint32_t paneId) override;
  void previousFilesMenu(std::uint32_t viewId, QPoint screen) override;

  // --- Requests from other processes (CMainFrameIpc.cpp) ---
  WindowRole role() const override { return role_; }
  bool closing() const override { return exiting_; }
  InstanceCoordinator* mainCoordinator() override;
  InstanceCoordinator* ownCoordinator() override;
  Settings& settings() override { return settings_; }
  void reloadCustomFormats(bool onlyWhenChanged) override;
  void spawnLinkedWindow(const std::vector<LinkedSource>& sources, std::uint64_t active) override;
  void bringToFront() override;
  void showRequestedFolder(const IpcCommand& command) override;
  void openSettingsWindow() override;
  void showOpenFilesDialog() override;
  void showOpenFolderDialog() override;
  void hideWindow() override;
  void updateTrayIcon() override;
  bool sendToTray() override;
  // Behind the notification-area icon; without one the window is only minimised, and false.
  bool hideToNotificationArea();
  void openEventLog(const IpcCommand& command) override;
  void linkedCommand(const IpcCommand& command) override;
  void answerIpcQuery(const IpcCommand& command) override;
  void receiveViewTransfer(const IpcCommand& command) override;
  void answerTransferQuestion(const IpcCommand& command) override;
  void adoptLinkedWindowList(const IpcCommand& command) override;
  // Kind 23 in a linked window: the settings the main window saved are read and applied here.
  void adoptMainWindowSettings(const IpcCommand& command) override;
  // (CMainFrameApplySettings.cpp) A settings record read from the file takes the place of this window's,
  // and what changed takes effect (the theme, the view font, MCP over HTTP for a changed "mcp." key...);
  // gives how many settings changed.
  std::size_t applySettings(Settings read);
  void takeViewDrop(const IpcCommand& command) override;
  void refillExplorerGroups() override;
  void scheduleSettingsSave() override;
  TaskExecutor* backgroundExecutor() const override { return backgroundExecutor_.get(); }
  TaskExecutor* normalExecutor() const override { return normalExecutor_.get(); }
  void openMonitoredSources() override;
  bool forwardToPrimary(const IpcCommand& command) override;
  void redrawTabStrips() override;
  // Carries out one request exactly as one received from another process.
  void handleIpcCommand(const IpcCommand& command);
  // WM_APP + 5: drains the coordinator's queue.
  void OnIpcRequests();

  // --- Linked windows (app/linked/) and tabs moved between windows (app/transfer/) ---
  const std::u16string& instanceId() const { return windowId_; }
  const std::u16string& groupId() const { return groupId_; }
  LinkedWindowsComponent& linkedWindows() { return *linkedWindows_; }
  const LinkedWindowsComponent& linkedWindows() const { return *linkedWindows_; }
  TabTransferComponent& tabTransfer() { return *tabTransfer_; }

  // --- Messages (CMainFrameMessages.cpp) ---
  // Routes the posted FrameMessages to their handlers; a number without a handler is dropped.
  void OnFrameMessage(FrameMessage message, std::uint64_t value);
  // The window's own state changes, as Qt reports them. `sizeType`: 0 restored, 1 minimised, 2 maximised.
  void OnSize(int sizeType);
  void OnActivate(bool active);
  // "ImmersiveColorSet" when the desktop's colour scheme changed.
  void OnSettingChange(const std::u16string& name);
  void OnDpiChanged(std::uint32_t dpi);
  bool windowActive() const { return windowActive_; }
  // The message font and the fixed-pitch font at the window's dpi, handed to the controls that take a
  // font of their own (the find bar, the Explorer's text controls); made at creation and on a dpi change.
  void recreateFrameFonts();
  const QFont& frameFont() const { return frameFont_; }

  // --- Commands and menu states (CMainFrameCommands.cpp, CMainFrameViewCommands.cpp,
  // CMainFrameMenuStates.cpp) ---
  // Menu items, accelerators and context menus end here with their command id. An id of a feature this
  // window does not have yet shows an error status.
  void dispatchCommand(std::uint16_t id);
  // The components' commands: consulted before the window's own.
  CommandTable& commandTable() { return commandTable_; }
  // Whether the command belongs to a feature this window has; the menus gray the rest.
  bool commandAvailable(std::uint32_t id) const;
  // A popup of the main menu is about to open: refills the recent lists and sets every known item's
  // grayed and checked state from the active tab, the settings and the window's role.
  void OnInitMenuPopup(QMenu* popup);
  // --- Help (app/help/HelpComponent) ---
  HelpComponent& help() const { return *help_; }

 private:
  friend class FrameHelpHost;
  std::unique_ptr<FrameHelpHost> helpHost_;
  std::unique_ptr<HelpComponent> help_;

 public:
  // The active tab's view and its document; null without one.
  ViewState* activeView() const override;
  DocumentSession* activeDocument() const override;
  // Closes the other tabs of the active tab's pane, or only those after it.
  void closeOtherViews(bool toTheRight);
  void splitActiveView(bool down);
  // Moves every tab of the active pane into another pane and removes the active pane.
  void closeSplit();
  // The next (+1) or previous (-1) tab of the active pane, wrapping around.
  void stepTab(int step);
  // Next Pane (+1) and Previous Pane (-1): the focus moves around the ring of the workspace view, the
  // bottom tool panel and the Inspector, as far as they are shown.
  void stepPane(int step);
  // The commands on the active log view (go to, display options, encodings); false for any other id.
  bool dispatchViewCommand(std::uint16_t id);
  // 0 go live, 1 pause, 2 toggle.
  void setActiveLiveState(int mode);
  // Moves the active tab into a new pane beside its own (placements 1-4 of the layout).
  void moveActiveTabBeside(TabPlacement placement);
  // Every move of a tab between panes or beside its own ends here: the layout changes, the moved view is
  // active and focused, and the log says what the move cost.
  TabMoveResult moveTab(std::uint32_t viewId, const WorkspaceTarget& target);
  // Commands 40792 and 40793: one heap report line in the diagnostics file, after giving free memory
  // back to the system with `compact`; nothing while the file is closed.
  void writeHeapReport(bool compact);

  // --- Format menu (app/formatmenu/FormatsComponent) ---
  FormatsComponent& formats() const { return *formats_; }
  // --- Custom Format Studio (app/formatstudio/FormatStudioComponent) ---
  FormatStudioComponent& formatStudio() const { return *formatStudio_; }
  // --- Folder configuration (app/localconfig/FolderConfigComponent) ---
  FolderConfigComponent& folderConfig() const { return *folderConfig_; }
  // Runs a popup of command items at a screen point and dispatches the one chosen.
  void trackCommandMenu(QMenu& menu, QPoint screen);
  // A menu shown outside the menu bar gets the same item states when it or a submenu opens.
  void watchMenuStates(QMenu& menu);

  // --- Key filter (CMainFrameFilter.cpp) ---
  // Runs for every key of the application before it reaches its widget or a shortcut; true when the
  // frame consumed it. Keys of other top-level windows and every other event pass untouched.
  bool PreTranslateMessage(QObject* target, QEvent* event);
  // Whether the widget lies in a dialog owned (at any depth) by this window, or in its Format Studio
  // or a dialog of the studio.
  bool ownsDialogOf(const QWidget* widget) const;

  // --- Timers (CMainFrameTimers.cpp) ---
  void OnTimer(int number);
  NumberedTimers& timers() { return timers_; }
  // Timer 1, every second.
  void onTick();
  std::uint32_t tickCount() const { return tickCount_; }

  // --- Background results and source problems (CMainFrameBackground.cpp) ---
  // WM_APP + 2: the document's jobs made progress; its views update.
  void OnDocumentChanged(std::uint32_t documentId);
  // WM_APP + 16: new metric samples; the visible Metrics views repaint.
  void OnMetricsUpdate();
  // --- Live sources (app/livesources/LiveSourcesComponent) ---
  LiveSourcesComponent& liveSources() { return *liveSources_; }
  const LiveSourcesComponent& liveSources() const { return *liveSources_; }
  // --- Background monitoring (app/monitoring/MonitoringComponent.h) ---
  MonitoringComponent& monitoring() { return *monitoring_; }
  const MonitoringComponent& monitoring() const { return *monitoring_; }

  // --- Alert events (app/alerts/AlertsComponent) ---
  AlertsComponent& alerts() const { return *alerts_; }

  // --- Incidents (app/incidents/) ---
  IncidentsComponent& incidents() const { return *incidents_; }

  // --- Evidence and file fingerprints (app/evidence/, app/filehash/) ---
  // Made once the window's role is known.
  EvidenceComponent& evidence() const { return *evidence_; }
  FileHashComponent& fileHashes() const { return *fileHashes_; }
  // Makes both and registers their commands (OnCreate, once the role is known).
  void createEvidenceComponents();
  // The job-list entries of the work that evidence captures, incident captures and hash batches do on
  // their own follow that work; the job views refresh when an entry changed.
  void refreshJobProgress();

  // --- Alert Events view (app/alertsview/AlertEventsComponent) ---
  AlertEventsComponent& alertEvents() const { return *alertEvents_; }
  // --- Manage Alerts (app/managealerts/ManageAlertsComponent) ---
  ManageAlertsComponent& manageAlerts() const { return *manageAlerts_; }
  // --- Conditional monitoring (app/conditionalmonitoring/ConditionalMonitoringComponent.h) ---
  ConditionalMonitoringComponent& conditionalMonitoring() { return *conditionalMonitoring_; }
  // --- Dated series and rotation history (app/series/SeriesComponent) ---
  SeriesComponent& series() { return *series_; }
  const SeriesComponent& series() const { return *series_; }
  // --- The Problems list and its view (app/problems/ProblemsComponent) ---
  ProblemsComponent& problems() { return *problems_; }
  const ProblemsComponent& problems() const { return *problems_; }

  // --- Session restore and the workspace save (app/session/SessionComponent) ---
  SessionComponent& session() { return *session_; }
  const SessionComponent& session() const { return *session_; }

  // --- Start-up continuation (CMainFrameStartup.cpp) ---
  // WM_APP + 10.
  void OnStartupContinue();
  bool sessionPersistenceEnabled() const;
  // Problems entries for the custom formats that cannot be used; those of the last check go first.
  void checkCustomFormats();
  // The start request's own requests, each as if another process had sent it; once.
  void runStartRequests();
  // Timer 20, after the restore and the start requests: the held requests in arrival order.
  void runHeldRequests();
  // What earlier runs left behind (interrupted saves, decoded archive entries), removed by a background
  // task once per process; never in a linked window, in safe mode or in Forensic Mode.
  void removeTemporaryFilesAtStart();

  // --- Opening files (app/frameopen/FileOpeningComponent) ---
  void openFiles(const IpcCommand& command) override;
  FileOpeningComponent& fileOpening() { return *fileOpening_; }
  // Opening archive entries ("archive::entry") and compressed logs as tabs, on the background executor.
  ArchiveMemberJobs* archiveJobs() const { return archiveJobs_.get(); }

  // --- Status strip and title (app/status/StatusComponent) ---
  StatusComponent& status() { return *status_; }
  const StatusComponent& status() const { return *status_; }
  // The status strip's (CMainFrameSinks.cpp): a feature's message lands there.
  void setStatus(const std::u16string& text) override { setStatus(text, false); }
  void setStatus(const std::u16string& text, bool problem) override;
  // The Problems list's (app/problems/ProblemsComponent): a feature's report lands there.
  void setProblem(FrameProblem problem, bool onlyIfAbsent = false) override;
  void clearProblem(const std::u16string& key) override;
  // Forensic Mode's window parts (app/forensic/ForensicComponent).
  ForensicComponent& forensic() const { return *forensic_; }

 private:
  friend class FrameForensicHost;
  std::unique_ptr<FrameForensicHost> forensicHost_;
  std::unique_ptr<ForensicComponent> forensic_;

 public:
  // (CMainFrameViewHost.cpp) The workspace view, title, status and timers after the layout or the active
  // tab changed.
  void refreshWorkspaceView();

  // --- Exit and shutdown (CMainFrameExit.cpp) ---
  // Asks the close question; gives the button chosen (CloseChoice.h) and whether the box was checked.
  using CloseQuestion = std::function<int(const CloseDecision&, bool& remember)>;
  // Tests answer the question in place of the dialog.
  void setCloseQuestion(CloseQuestion ask);
  RunningWork runningWork() const;
  // The close decision; `explicitExit` for the Exit command and the tray's Exit.
  void confirmClose(bool explicitExit);
  void exitApplication(bool userDecision) override;
  void OnDestroy();
  void stopBackgroundWork();
  // The desktop session ends (the session manager asks to save, or SIGTERM arrives): the settings are
  // saved even without the configuration lock, then the workspace; with `ending` the window then exits.
  void OnEndSession(bool ending);
  bool exiting() const { return exiting_; }
  const std::shared_ptr<std::atomic<bool>>& aliveFlag() const { return alive_; }

  // --- Saving the settings (app/settingssave/SettingsSaveComponent) ---
  // Written only under the configuration lock; false when nothing was written.
  bool saveSettings(bool force) override;
  // settings.window.placement from the window as it is now: its normal (restored) rectangle, whether it
  // is maximised, and the screen's DPI.
  void takeWindowPlacement();
  SettingsSaveComponent& settingsSave() { return *settingsSave_; }
  // --- Recent files and folders (app/recent/RecentComponent) ---
  RecentComponent& recent() { return *recent_; }
  const RecentComponent& recent() const { return *recent_; }

  // --- Jobs (app/jobsview/JobsComponent) ---
  // The window's one list of background jobs; changed only on the window thread.
  JobList& jobList() { return jobList_; }
  JobsComponent& jobs() const { return *jobs_; }
  // --- Terminals (app/terminal/TerminalComponent) ---
  TerminalComponent& terminal() const { return *terminal_; }

  // --- Searches (app/searchframe/SearchesComponent) ---
  SearchesComponent& searches() { return *searches_; }
  // A tab dragged out of its strip (CMainFrameTabDrag.cpp): it may land in another pane, a
  // new split or between the tabs of a strip.
  void OnTabDrag(std::uint32_t viewId);
  // --- The Explorer panel (app/explorer/ExplorerComponent) ---
  ExplorerComponent& explorer() const { return *explorer_; }
  // The exports of the window's lists, attached on first use.
  ExportService& tableExport();

  // --- Copying and selecting (app/copy/CopyComponent), Export... of a log view (app/docexport) ---
  CopyComponent& copy() { return *copy_; }
  DocumentExportComponent& documentExport() { return *documentExport_; }

  // --- Go To, records and indexes (app/gotodialog/GoToComponent) ---
  GoToComponent& goTo() { return *goTo_; }

  // --- Toolbar row and theme (app/topchrome/TopChromeComponent) ---
  TopChromeComponent& chrome() { return *chrome_; }

  // --- Drop feedback (app/dragfeedback/DropFeedbackComponent) ---
  DropFeedbackComponent& dropFeedback() { return *dropFeedback_; }
  // --- Tab drags (CMainFrameTabDrag.cpp) ---
  // What a drop of the dragged tab at the request's point would do.
  DragAnswer answerViewDrag(const DragRequest& request);
  // Runs in place of the platform's drag loop (tests); true when the tab was dropped.
  using ViewDragRunner = std::function<bool(std::unique_ptr<QMimeData>)>;
  void setViewDragRunner(ViewDragRunner runner) { viewDragRunner_ = std::move(runner); }
  DragGhost* dragGhost() const { return dragGhost_; }
  // The tab drag under way (also while the test runner stands in for the platform's loop), else null.
  QDrag* tabDrag() const { return tabDrag_; }
  // Sources dragged onto the window (CMainFrameSourceDrop.cpp): what a drop would do, and the
  // drop itself; files and event logs open in the pane under the pointer or in a new split at its edge.
  DragAnswer answerSourceDrag(const DragRequest& request);
  void dropSources(const DragRequest& request);
  // Makes the pane (or a new split at its edge) active and runs `opener` for it; a new split that stays
  // empty is removed again.
  void openInTarget(std::uint32_t paneId, TabPlacement zone,
                    const std::function<void(std::uint32_t)>& opener);
  // Opens dropped files, event-log channels and metrics into the active pane; the messages to show.
  std::u16string openDroppedSources(const std::vector<std::u16string>& files,
                                    const std::vector<std::u16string>& channels,
                                    const std::vector<std::u16string>& metricKeys);

  // --- Bottom tool panel (app/toolpanel/ToolPanelComponent) ---
  ToolPanelComponent& bottomPanel() { return *bottomPanel_; }
  const ToolPanelComponent& bottomPanel() const { return *bottomPanel_; }

  // --- Metrics (app/metricsframe/MetricsComponent.h) ---
  MetricsComponent& metrics() const { return *metrics_; }
  // --- The application log and the Output view (app/output/OutputComponent) ---
  OutputComponent& output() { return *output_; }
  CCenterPane* centerPane() const { return centerPane_; }

  // --- Field actions (app/fieldactions/FieldActionsComponent) and table export (app/tableexport) ---
  FieldActionsComponent& fieldActions() { return *fieldActions_; }
  // Reads the active document in another encoding choice (0 automatic); its views start over.
  void setEncoding(std::uint8_t choice);

  // --- Shell layout (CMainFrameShellLayout.cpp), side panels and the Inspector (app/inspectorfacts) ---
  CShellLayout* shellLayout() const { return shellLayout_; }
  InspectorComponent& inspector() const { return *inspector_; }

  // --- Event-log tabs (app/eventtab/EventTabsComponent.h) ---
  void createEventTabs();
  EventTabsComponent& eventTabs() { return *eventTabs_; }
  const EventTabsComponent& eventTabs() const { return *eventTabs_; }

  // --- Find bar and find commands (app/findbar/FindBarComponent) ---
  FindBarComponent& findBar() { return *findBar_; }
  const FindBarComponent& findBar() const { return *findBar_; }
  // (CMainFrameTailViews.cpp) The rows per page of the tab's tail or event-log view; 40 without either.
  std::uint32_t rowsPerPageOf(std::uint32_t viewId) const;
  // The tail view that shows the tab, or null.
  CTailView* findTailViewOf(std::uint32_t viewId) const;
  // The tail view of the active view, or null.
  CTailView* activeTailView() const;
  // The record under the active view's caret, read again only when the caret leaves it or it may have
  // grown; null without an active document.
  std::shared_ptr<const CurrentRecord> currentRecord();

  // --- AI investigation activity (app/aitrace/InvestigationComponent) ---
  InvestigationComponent& investigation() { return *investigation_; }

  // Reached by tests and the panes.
  CWorkspaceView* workspaceView() const { return workspaceView_; }
  CStatusStrip* statusStrip() const { return statusStrip_; }
  const WindowStartRequest& startRequest() const { return *start_; }

  // --- AI access and AI data protection (app/aiaccess/AiAccessComponent) ---
  AiAccessComponent& aiAccess() { return *aiAccess_; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // CMainFrameCreate.cpp
  void createServices();
  void createPanes();
  void installMenuAndAccelerators();
  // CMainFrameFilter.cpp: the key filter on the application, from creation to destruction.
  void installMessageFilter();
  void removeMessageFilter();
  // CMainFrameViewHost.cpp
  TailViewState& tailStateOf(std::uint32_t viewId);
  void storeTailState(std::uint32_t viewId);
  bool notificationsOff() const;
  // CMainFrameExit.cpp
  void shutdownServices();
  // (CMainFrameTailViews.cpp) The position of the active view's caret: line and column once known.
  CurrentPosition currentPosition();
  // CMainFrameShellLayout.cpp: the shell layout with the centre pane and the side panels.
  QWidget* createShellLayout(QWidget* parent);

  // Start context.
  WindowStartRequest* start_;
  Settings settings_;

  // Window.
  WindowRole role_ = WindowRole::Standalone;
  std::u16string windowId_;  // 32 hex digits
  std::u16string groupId_;
  std::u16string mainPipeName_;
  std::uint32_t dpi_ = 96;
  QFont frameFont_;
  QFont frameMonoFont_;
  // Linked windows and tab transfers (app/linked/, app/transfer/).
  friend class FrameLinkedWindowsHost;
  std::unique_ptr<FrameLinkedWindowsHost> linkedWindowsHost_;
  std::unique_ptr<LinkedWindowsComponent> linkedWindows_;
  friend class FrameTabTransferHost;
  std::unique_ptr<FrameTabTransferHost> tabTransferHost_;
  std::unique_ptr<TabTransferComponent> tabTransfer_;

  // Flags.
  bool exiting_ = false;
  bool destroyed_ = false;
  std::shared_ptr<std::atomic<bool>> alive_;
  bool attention_ = false;
  bool windowActive_ = false;

  // The job list outlives the services below, which hold it until they are released.
  JobList jobList_;
  IndexJobs indexJobs_;
  // The jobs (app/jobsview/): the job history is the list's journal until it is closed.
  friend class FrameJobsHost;
  std::unique_ptr<FrameJobsHost> jobsHost_;
  std::unique_ptr<JobsComponent> jobs_;
  // Services, in creation order; the destructor releases them in the exit's order.
  std::unique_ptr<RenderContext> renderContext_;
  CommandTable commandTable_;
  std::unique_ptr<TaskExecutor> backgroundExecutor_;
  std::unique_ptr<TaskExecutor> normalExecutor_;
  // File-name searches walk folders on executors of their own, made by the first such search.
  std::unique_ptr<TaskExecutor> searchExecutor_;
  std::unique_ptr<Workspace> workspace_;
  friend class FrameSeriesHost;
  std::unique_ptr<FrameSeriesHost> seriesHost_;
  std::unique_ptr<SeriesComponent> series_;  // app/series/
  std::shared_ptr<CustomFormatStore> customFormats_;
  std::unique_ptr<SavedSearchStore> savedSearches_;
  std::shared_ptr<LocalConfigStore> localConfig_;
  std::unique_ptr<TailMonitor> tailMonitor_;
  // The member jobs call the host until they are released, so the host is declared first.
  std::unique_ptr<IArchiveJobHost> archiveHost_;
  std::unique_ptr<ArchiveMemberJobs> archiveJobs_;

  // The format menu and folder configuration (app/formatmenu/, app/localconfig/).
  friend class FrameFormatsHost;
  std::unique_ptr<FrameFormatsHost> formatsHost_;
  std::unique_ptr<FormatsComponent> formats_;
  friend class FrameFolderConfigHost;
  std::unique_ptr<FrameFolderConfigHost> folderConfigHost_;
  std::unique_ptr<FolderConfigComponent> folderConfig_;
  friend class FrameFormatStudioHost;
  std::unique_ptr<FrameFormatStudioHost> formatStudioHost_;
  std::unique_ptr<FormatStudioComponent> formatStudio_;

  // Saving the settings (app/settingssave/).
  friend class FrameSettingsFileHost;
  std::unique_ptr<FrameSettingsFileHost> settingsSaveHost_;
  std::unique_ptr<SettingsSaveComponent> settingsSave_;

  // Recent items (app/recent/).
  friend class FrameRecentHost;
  std::unique_ptr<FrameRecentHost> recentHost_;
  std::unique_ptr<RecentComponent> recent_;

  // Workspace persistence (app/session/).
  friend class FrameSessionHost;
  std::unique_ptr<FrameSessionHost> sessionHost_;
  std::unique_ptr<SessionComponent> session_;
  bool startupCleanupStarted_ = false;

  // Opening files and the network probes (app/frameopen/).
  friend class FrameFileOpeningHost;
  std::unique_ptr<FrameFileOpeningHost> fileOpeningHost_;
  std::unique_ptr<FileOpeningComponent> fileOpening_;
  // Live sources (app/livesources/): each open document's watch and the reads that wait for a retry.
  friend class FrameLiveSourcesHost;
  std::unique_ptr<FrameLiveSourcesHost> liveSourcesHost_;
  std::unique_ptr<LiveSourcesComponent> liveSources_;
  std::uint32_t tickCount_ = 0;

  // Bookkeeping per view and document.
  std::map<std::uint32_t, TailViewState> tailStates_;
  std::uint32_t lastActivatedView_ = 0;

  // Status and problems.
  friend class FrameStatusHost;
  std::unique_ptr<FrameStatusHost> statusHost_;
  std::unique_ptr<StatusComponent> status_;  // app/status/
  CloseQuestion closeQuestion_;
  std::vector<std::u16string> customFormatProblems_;
  friend class FrameProblemsHost;
  std::unique_ptr<FrameProblemsHost> problemsHost_;
  std::unique_ptr<ProblemsComponent> problems_;  // app/problems/
  std::unique_ptr<FrameOutputHost> outputHost_;
  std::unique_ptr<OutputComponent> output_;  // app/output/
  std::uint32_t heapReports_ = 0;

  // Panes and chrome; owned by their Qt parents.
  QMenuBar* menuBar_ = nullptr;
  std::vector<QShortcut*> accelerators_;
  std::vector<AcceleratorRecord> acceleratorRecords_;
  CWorkspaceView* workspaceView_ = nullptr;
  CStatusStrip* statusStrip_ = nullptr;
  CShellLayout* shellLayout_ = nullptr;
  CCenterPane* centerPane_ = nullptr;
  friend class FrameInspectorHost;
  std::unique_ptr<FrameInspectorHost> inspectorHost_;
  std::unique_ptr<InspectorComponent> inspector_;
  friend class FrameExplorerHost;
  std::unique_ptr<FrameExplorerHost> explorerHost_;
  std::unique_ptr<ExplorerComponent> explorer_;
  std::unique_ptr<DropFeedbackComponent> dropFeedback_;  // app/dragfeedback/
  DragGhost* dragGhost_ = nullptr;
  std::u16string tabDragCaption_;
  // A dragged tab over this window: the answer, its highlight and label; on a drop, the move recorded.
  // The tab menu's move entries (CMainFrameTabMenu.cpp): Move to New Split, Move to Pane (the menu ids
  // of its entries and their panes), Move to New Window, Move to Window.
  std::vector<std::pair<int, std::uint32_t>> appendTabMoveMenus(QMenu& menu, std::uint32_t viewId);
  void moveTabToPane(std::uint32_t viewId, std::uint32_t paneId);
  void onViewDragEvent(QDropEvent& event, bool drop);
  void endViewDragHover();
  void onSourceDragEvent(QDropEvent& event, bool drop);
  std::u16string lastDragLabel_;  // the label shown for the drag under way, shown again only when it changes
  // A tab drag under way: the move a drop on this window recorded, carried out when the drag ends.
  struct PendingTabMove {
    std::uint32_t viewId = 0;
    WorkspaceTarget target;
  };
  std::optional<PendingTabMove> pendingTabMove_;
  bool tabDragActive_ = false;
  QDrag* tabDrag_ = nullptr;
  bool tabDragOwnCursor_ = false;  // the drag shows the new-window cursor in place of the refused one
  ViewDragRunner viewDragRunner_;

  // Searches (app/searchframe/): the views, the kept and saved searches.
  friend class FrameSearchesHost;
  std::unique_ptr<FrameSearchesHost> searchesHost_;
  std::unique_ptr<SearchesComponent> searches_;
  std::unique_ptr<ExportService> tableExport_;
  // Copying and selecting (app/copy/), Export... of a log view (app/docexport/).
  friend class FrameCopyHost;
  std::unique_ptr<FrameCopyHost> copyHost_;
  std::unique_ptr<CopyComponent> copy_;
  friend class FrameDocumentExportHost;
  std::unique_ptr<FrameDocumentExportHost> documentExportHost_;
  std::unique_ptr<DocumentExportComponent> documentExport_;
  // The field menus of the Record pane and the Inspector (app/fieldactions/).
  std::unique_ptr<FrameFieldActionsHost> fieldActionsHost_;
  std::unique_ptr<FieldActionsComponent> fieldActions_;
  // The toolbar row and the theme (app/topchrome/).
  friend class FrameTopChromeHost;
  std::unique_ptr<FrameTopChromeHost> chromeHost_;
  std::unique_ptr<TopChromeComponent> chrome_;

  // The bottom tool panel (app/toolpanel/): made on first need with its views.
  friend class FrameToolPanelHost;
  std::unique_ptr<FrameToolPanelHost> bottomPanelHost_;
  std::unique_ptr<ToolPanelComponent> bottomPanel_;
  friend class FrameMetricsHost;
  std::unique_ptr<FrameMetricsHost> metricsHost_;
  std::unique_ptr<MetricsComponent> metrics_;  // app/metricsframe/
  // Terminals (app/terminal/).
  friend class FrameTerminalHost;
  std::unique_ptr<FrameTerminalHost> terminalHost_;
  std::unique_ptr<TerminalComponent> terminal_;
  // The active view's caret and the record under it, read once while the caret stays inside it and
  // shared by the Record pane and the Inspector.
  ActiveCaretState activeCaret_;
  std::uint64_t currentRecordSerial_ = 0;
  std::vector<std::uint8_t> recordScratch_;

  // Event-log tabs (app/eventtab/).
  friend class FrameEventTabsHost;
  std::unique_ptr<FrameEventTabsHost> eventTabsHost_;
  std::unique_ptr<EventTabsComponent> eventTabs_;

  // Go To and the record steps (app/gotodialog/); the metrics and event-log tabs' own commands they and
  // the copy and export commands let such a tab carry out first.
  std::unique_ptr<FrameOwnTabCommands> ownTabCommands_;
  friend class FrameGoToHost;
  std::unique_ptr<FrameGoToHost> goToHost_;
  std::unique_ptr<GoToComponent> goTo_;

  NumberedTimers timers_;

  // The find bar (app/findbar/), made with the window; its host reaches the window's members.
  friend class FrameFindBarHost;
  std::unique_ptr<FrameFindBarHost> findBarHost_;
  std::unique_ptr<FindBarComponent> findBar_;

  // Alerts (app/alerts/): the definitions, the engine, the history and the notifications.
  friend class FrameAlertsHost;
  std::unique_ptr<FrameAlertsHost> alertsHost_;
  std::unique_ptr<AlertsComponent> alerts_;
  // The Alert Events view (app/alertsview/) and Manage Alerts (app/managealerts/).
  friend class FrameAlertEventsHost;
  std::unique_ptr<FrameAlertEventsHost> alertEventsHost_;
  std::unique_ptr<AlertEventsComponent> alertEvents_;
  friend class FrameManageAlertsHost;
  std::unique_ptr<FrameManageAlertsHost> manageAlertsHost_;
  std::unique_ptr<ManageAlertsComponent> manageAlerts_;

  // Incidents (app/incidents/).
  class IncidentsHost;
  std::unique_ptr<IncidentsHost> incidentsHost_;
  std::unique_ptr<IncidentsComponent> incidents_;
  // Evidence and file fingerprints (app/evidence/, app/filehash/).
  friend class FrameEvidenceHost;
  std::unique_ptr<FrameEvidenceHost> evidenceHost_;
  std::unique_ptr<EvidenceComponent> evidence_;
  std::unique_ptr<FileHashComponent> fileHashes_;
  // Conditional monitoring; its host reaches the alerts, jobs and metrics of this window.
  class ConditionalMonitoringHost;
  std::unique_ptr<ConditionalMonitoringHost> conditionalMonitoringHost_;
  std::unique_ptr<ConditionalMonitoringComponent> conditionalMonitoring_;
  // Background monitoring (app/monitoring/): the documents without a tab and the alerts' own watching.
  friend class FrameMonitoringHost;
  std::unique_ptr<FrameMonitoringHost> monitoringHost_;
  std::unique_ptr<MonitoringComponent> monitoring_;
  // AI access and AI data protection (app/aiaccess/AiAccessComponent).
  friend class FrameAiAccessHost;
  std::unique_ptr<FrameAiAccessHost> aiAccessHost_;
  std::unique_ptr<AiAccessComponent> aiAccess_;

 public:
  // --- Tool calls of AI clients (app/mcpcalls/McpCallsComponent) ---
  McpCallsComponent& mcpCalls() { return *mcpCalls_; }

 private:
  friend class FrameMcpCallsHost;
  std::unique_ptr<FrameMcpCallsHost> mcpCallsHost_;
  std::unique_ptr<McpCallsComponent> mcpCalls_;

 private:
  friend class FrameInvestigationHost;
  std::unique_ptr<FrameInvestigationHost> investigationHost_;
  std::unique_ptr<InvestigationComponent> investigation_;

 public:
  // --- The settings window and Clean Now (app/settings/SettingsWindowComponent) ---
  SettingsWindowComponent& settingsWindow() const { return *settingsWindow_; }

 private:
  friend class FrameSettingsWindowHost;
  std::unique_ptr<FrameSettingsWindowHost> settingsWindowHost_;
  std::unique_ptr<SettingsWindowComponent> settingsWindow_;

 public:
  // --- MCP over HTTP (app/mcphttp/McpHttpComponent) ---
  McpHttpComponent& mcpHttp() { return *mcpHttp_; }

 private:
  friend class FrameMcpHttpHost;
  std::unique_ptr<FrameMcpHttpHost> mcpHttpHost_;
  std::unique_ptr<McpHttpComponent> mcpHttp_;
};

}  // namespace qv::app
