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
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "alerts/engine/AlertEngine.h"
#include "alerts/history/AlertHistory.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "app/alertsnotify/TrayNotifier.h"
#include "app/alertsview/AlertRow.h"
#include "app/cleanup/CleanNow.h"
#include "app/closing/CloseChoice.h"
#include "app/commands/Accelerators.h"
#include "app/evidence/IEvidenceHost.h"
#include "app/filehash/IFileHashHost.h"
#include "app/formatpick/FormatPickChoice.h"
#include "app/formatstudio/FormatStudioCallbacks.h"
#include "app/formatstudio/StudioOpen.h"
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
#include "app/recent/RecentListSave.h"
#include "app/tabdrag/ViewDrag.h"
#include "app/tableexport/ExportService.h"
#include "app/views/logview/IViewHost.h"
#include "app/views/recordpane/LineViewHost.h"
#include "app/views/state/ActiveCaretState.h"
#include "app/views/state/TailViewState.h"
#include "core/base/Error.h"
#include "core/base/Result.h"
#include "core/ids/TraceOrigin.h"
#include "core/problems/ProblemList.h"
#include "core/settings/Settings.h"
#include "documents/current/CurrentRecord.h"
#include "documents/indexjobs/IndexJobs.h"
#include "documents/live/RateMeter.h"
#include "formats/samples/FormatSample.h"
#include "ipc/dispatch/IIpcRequestHost.h"
#include "jobs/history/JobHistoryStore.h"
#include "jobs/joblist/JobList.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "metrics/definition/MetricDefinition.h"
#include "metrics/sets/MetricSet.h"
#include "search/matchers/SearchQuery.h"
#include "series/tracker/FileSeriesTracker.h"
#include "sources/file/FileIdentity.h"
#include "ui/tabgroup/ITabGroupHost.h"
#include "workspace/layout/WorkspaceTarget.h"
#include "workspace/open/OpenOptions.h"
#include "workspace/transfer/LayoutSnapshotNode.h"
#include "workspace/viewstate/ViewTransferDescriptor.h"

class QMenu;
class QDropEvent;
class QDrag;
class QMenuBar;
class QShortcut;

namespace qv {
struct SeriesChoice;
struct AiDataProtection;
}  // namespace qv
namespace qv::mcp {
struct SourceRecord;
struct ToolOutcome;
struct ToolSpec;
}  // namespace qv::mcp

namespace qv {
enum class InspectorAction : std::uint8_t;
struct InspectorContext;
struct InspectorModel;
class ArchiveMemberJobs;
class MetricsDocument;
class MetricSetStore;
struct MetricsDocumentInit;
class CustomFormatStore;
class DocumentSession;
class IArchiveJobHost;
class LiveAlertScanner;
struct FindSettings;
class LocalConfigStore;
class SavedSearchStore;
class SettingsSaver;
class TailMonitor;
class TaskExecutor;
class Workspace;
struct OccurrenceSummary;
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
struct RotationResult;
struct SeriesBinding;
class SeriesComponent;
class FrameSeriesHost;
class MetricsComponent;
class FrameMetricsHost;
class AlertsComponent;
class FrameAlertsHost;
class CAdvancedSearchView;
class CAlertsView;
class CCenterPane;
class CSearchResultsView;
class EventTabsComponent;
class FrameEventTabsHost;
class FormatCommands;
class CFormatStudio;
class IFormatCommandHost;
class CInspectorPanel;
class CExplorerPanel;
class FieldActionsComponent;
class FrameFieldActionsHost;
class CLineView;
class COutputView;
class CProblemsView;
class CMetricsPanel;
struct MetricPick;
struct MetricPickerContext;
class CMetricsView;
class EvidenceComponent;
class FileHashComponent;
class CJobsView;
class CTerminalView;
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
struct MonitorWatchState;
struct StatusStripState;
class CToolPanel;
class FrameSettingsSaveHost;
class CWorkspaceView;
struct LocalConfigCheckState;
struct AlertEditorContext;
class AiAccessComponent;
class FrameAiAccessHost;
class McpHttpComponent;
class FrameMcpHttpHost;
class MonitoringComponent;
class FrameMonitoringHost;
class InvestigationComponent;
class FrameInvestigationHost;
class LinkedWindowsComponent;
class FrameLinkedWindowsHost;
class TabTransferComponent;
class FrameTabTransferHost;

// The answer of opening one saved tab: a view, or why there is none.
struct RestoreOpened {
  std::uint32_t viewId = 0;
  std::u16string reason;
  bool deferred = false;
};

// A saved tab that could not be opened again.
struct NotRestoredTab {
  ViewKind kind = ViewKind::File;
  std::u16string caption;
  std::u16string source;
  std::u16string reason;
};

// A paused tab whose file changed under it: it goes to the record nearest its saved time instead.
struct MovedView {
  std::uint32_t viewId = 0;
  TimePosition time;
};

// A paused event tab's saved selection: its record is selected once the tab has read it.
struct RestoredEventSelection {
  std::uint32_t viewId = 0;
  std::uint64_t recordId = 0;
};

struct RestoreResult {
  std::size_t restored = 0;
  std::vector<NotRestoredTab> notAvailable;
  std::vector<MovedView> moved;
  // Paused tabs whose file changed since and that saved no time to go to: they open at the start.
  std::size_t positionsNotKept = 0;
  std::vector<RestoredEventSelection> eventSelections;
  std::optional<std::uint32_t> activeView;
};

using RestoreOpener = std::function<RestoreOpened(std::uint32_t paneId, const ViewTransferDescriptor&)>;

class CMainFrame : public QMainWindow,
                   public IViewHost,
                   public ITabGroupHost,
                   public IIpcRequestHost,
                   public IStatusSink,
                   public IProblemSink,
                   public IActiveViewSource,
                   public ISettingsSource,
                   public ITaskExecutors,
                   public IEvidenceHost,
                   public IFileHashHost {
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
  // --- Help (app/help) ---
  // Opens the topic's page ("index" for an unknown topic): the local copy beside the executable, else
  // the online page; the outcome is the status text.
  void openHelpTopic(std::u16string_view topic);
  // The online help's home (true) or the product's website (false) in the browser.
  void openWebsite(bool onlineHelp);
  // The topic of the part of the window that has the keyboard focus.
  std::u16string contextHelpTopic() const;
  // F1: a dialog of this window asks for the topic its title names, the window itself for the focused
  // part's.
  void OnHelp(const QWidget* requester);
  bool dispatchHelpCommand(std::uint16_t id);
  static bool isHelpCommand(std::uint32_t id);
  bool helpCommandAvailable(std::uint32_t id) const;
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
  void openRecentEntry(bool folders, std::size_t index);
  // Commands 40792 and 40793: one heap report line in the diagnostics file, after giving free memory
  // back to the system with `compact`; nothing while the file is closed.
  void writeHeapReport(bool compact);
  void clearRecentList(bool folders);

  // --- Format menu (CMainFrameFormats.cpp) ---
  // The format commands and the state of their menu items; made with the menu bar.
  FormatCommands* formatCommands() const { return formatCommands_.get(); }
  // --- Custom Format Studio (CMainFrameFormatStudio.cpp) ---
  using StudioOpen = app::StudioOpen;
  // Opens the studio on the profile `profileId` names, the active file's profile or a new draft, with a
  // sample from the active view. Nothing in safe mode.
  void openFormatStudio(StudioOpen how, const std::u16string& profileId = {});
  // The line, record or selection at the active view's caret as a sample; none without one.
  std::optional<FormatSample> currentSample(SampleSource source);
  // Null until the studio is first opened.
  CFormatStudio* formatStudio() const { return formatStudio_.get(); }
  // --- Folder configuration commands (CMainFrameFolderConfig.cpp) ---
  // Every built-in format that can be read and every usable custom profile, for the format pickers.
  std::vector<FormatPickChoice> formatChoices() const;
  // Commands 40640 and 40641: the active file's name or its folder given a format in the folder's .varnek.
  void setFormatForFile();
  void setFormatForFolder();
  // Command 40642: a rule (a pattern and a format) added to the active file's folder's .varnek.
  void addFolderRule();
  // Command 40643: the whole .varnek of `folder` edited; an empty folder means the one that decided the
  // active file's format, else the file's own folder.
  void editLocalConfiguration(std::u16string folder);
  // The studio's Use For menu: the saved profile `id` written for the active file, as its folder's
  // default or by a folder rule the user confirms (with `parent` over the dialog); none when nothing
  // was done (no document, safe mode, the rule dialog cancelled), else the written .varnek or why not.
  std::optional<Result<std::u16string>> applyStudioAssociation(FormatStudioCallbacks::Association association,
                                                               const std::u16string& id, QWidget* parent);
  // Reports a write of a .varnek ("Saved " and its path, or why not) and has the documents that depend
  // on it choose their format again.
  void saveLocalConfiguration(const Result<std::u16string>& written, std::u16string_view what);
  // Every view of the document and, when it is the active one, the status strip and its refresh.
  void documentFormatChanged(std::uint32_t documentId);
  // The format menu at a screen point (the Record pane's Format button, the status strip's format
  // field, the Inspector's Format row); the choice is dispatched.
  void showFormatMenu(QPoint screen);
  // Runs a popup of command items at a screen point and dispatches the one chosen.
  void trackCommandMenu(QMenu& menu, QPoint screen);
  // A menu shown outside the menu bar gets the same item states when it or a submenu opens.
  void watchMenuStates(QMenu& menu);
  // The Record pane's Format button: the active document's format resolution, or empty and disabled.
  void describeRecordSource();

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
  // WM_APP + 1: a watched file changed, appeared or vanished.
  void OnBackgroundMonitorResults(std::uint64_t watchKey);
  // WM_APP + 2: the document's jobs made progress; its views update.
  void OnDocumentChanged(std::uint32_t documentId);
  // WM_APP + 16: new metric samples; the visible Metrics views repaint.
  void OnMetricsUpdate();
  // The document follows what its file became; views, problems and the status strip follow it.
  void applyDocumentChange(std::uint32_t documentId, const std::optional<PathObservation>& observation);
  // The watches of the live tabs shown are polled at the visible interval; none while minimised.
  void updateWatchVisibility();
  // Timer 3: documents whose read could not finish look at their file again.
  void retryPendingReads();
  // (CMainFrameLocalConfig.cpp) Every second tick: the folder configuration files the documents were
  // read with are stamped on a worker, at most one check at a time.
  void startLocalConfigCheck();
  // WM_APP + 13: the documents whose configuration files changed choose their format again.
  void OnLocalConfigChecked();
  // (CMainFrameSourceProblems.cpp) Attaches the tail monitor's watch of an open document, once.
  void refreshSource(std::uint32_t documentId);
  // Takes the document's watch and problems down once its last tab is closed.
  void sourceClosed(std::uint32_t documentId);
  void updateSourceProblems(const DocumentSession& session);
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
  void refreshJobProgress() override;
  // (app/frame/CMainFrameEvidenceHost.cpp) What the evidence and hash components ask of the window.
  QWidget* dialogOwner() override { return this; }
  void refreshActiveToolView() override;
  void showToolPanelView(std::u16string_view key, bool focus) override { showToolView(key, focus); }
  void openRequestedFiles(const IpcCommand& open) override { handleIpcCommand(open); }
  bool showInFileManager(const std::u16string& path) override { return revealPath(path); }
  bool refuseWhenMemoryOnly(std::u16string_view what) override { return refuseEvidenceInMemoryOnly(what); }
  std::optional<MetricSet> findMetricSet(std::u16string_view id) override;
  std::vector<MetricSet> capturableMetricSets() override { return evidenceMetricSets(); }
  std::u16string windowIdentity() const override { return windowId_; }
  std::u16string dataNodeId() override { return nodeId(); }
  std::vector<OccurrenceSummary> linkableIncidents(std::uint64_t limit) override;
  void incidentLinksChanged() override;
  void exportFileHashes(QWidget* owner, HashExportRequest request) override;
  // (app/monitoring/CMainFrameBackgroundRecord.cpp) The background document of the event's match opened in a
  // tab; null when there is none or the tab's file is no longer the one that matched.
  DocumentSession* openBackgroundEventFile(const AlertEvent& event);

  // --- Alert Events view (app/alertsview/CMainFrameAlertsView.cpp) ---
  // Newest first, at most 5,000: the history's records, or this session's events without a history.
  std::vector<AlertRow> alertRows() const;
  // The preview stored with the event's history record; empty when none.
  std::u16string alertEventPreview(const AlertRow& row) const;
  // The event's file at its match, opened when needed; the event is read then.
  void goToAlertRecord(const AlertRow& row);
  // One event read, or every event (null).
  void markAlertEventsRead(const AlertRow* row);
  // Copies the match or its whole line from the event's file as it is now.
  void copyAlertEventText(const AlertRow& row, bool wholeLine);
  AlertEventLinks alertEventLinks(const AlertRow& row) const;
  bool alertEventActionAvailable(AlertEventAction action) const;
  void runAlertEventAction(const AlertRow& row, const AlertEventLinks& links, AlertEventAction action);
  // The view's unread count and rows (at once while it is shown) and the panel's badges.
  void refreshAlertViews();
  // Command 40134: the view in the bottom panel, with the keyboard focus.
  void showAlertsView();
  // WM_APP + 7: the history wrote lines or its health changed; a failure is a problem and a status text.
  void OnAlertHistoryLoaded();
  CAlertsView* alertsView() const { return alertsView_; }
  // --- Alert definitions (app/alerteditor/CMainFrameAlertDefinitions.cpp) ---
  AlertDefinitionStore* alertStore();
  // (app/managealerts/CMainFrameManageAlerts.cpp) With an incident id, at that alert event's activation
  // path.
  void showManageAlerts(QWidget* owner, const std::u16string& alertId, const std::u16string& incidentId);
  // The metric picker over `owner` for an alert's counter: the first metric picked, or none.
  std::optional<MetricDefinition> pickCounterForAlert(QWidget* owner);
  // A new alert on a performance counter through the editor; its id once stored.
  std::optional<std::u16string> addMetricAlert(QWidget* owner);
  // The Metric Sets an alert's evidence can keep: those that need no process chosen and hold metrics.
  std::vector<MetricSet> evidenceMetricSets();
  // The watch looks where the document's followed file is (it moves with a renamed original).
  void followWatchPath(std::uint32_t documentId);
  // --- Conditional monitoring (app/conditionalmonitoring/ConditionalMonitoringComponent.h) ---
  ConditionalMonitoringComponent& conditionalMonitoring() { return *conditionalMonitoring_; }
  // --- Dated series and rotation history (app/series/SeriesComponent) ---
  SeriesComponent& series() { return *series_; }
  const SeriesComponent& series() const { return *series_; }
  // Source problems and folder configuration problems (app/problems/CMainFrameSourceProblems.cpp).
  // Removes the "missing", "access" and "offline" entries of the path.
  void clearSourceProblems(const std::u16string& path);
  // The folder configuration files the open documents were read with that are ignored or say something
  // are listed, each once; those no longer concerned go.
  void updateLocalConfigProblems();
  std::optional<std::uint64_t> watchOf(std::uint32_t documentId) const;

  // --- Session restore (CMainFrameSession.cpp) ---
  // Timer 20: reopens the tabs, splits and positions of workspace.json, once.
  void restoreSession();
  // Rebuilds the layout of `snapshot` and opens its tabs through `open`.
  RestoreResult restoreLayout(const LayoutSnapshotNode& snapshot, const RestoreOpener& open);
  // Opens one saved or transferred tab in the pane.
  RestoreOpened openRestoredMetricsView(std::uint32_t paneId, const MetricsViewState& saved);
  RestoreOpened openRestoredView(std::uint32_t paneId, const ViewTransferDescriptor& descriptor);
  void reportNotRestored(const NotRestoredTab& tab);
  // A view became active: a restored view still waiting for its saved time goes to it now.
  void onRestoredViewActivated(std::uint32_t viewId);
  const std::map<std::uint32_t, TimePosition>& pendingTimePositions() const { return pendingTimePositions_; }
  // Requests of other processes that arrived while the restore was pending; they run after it.
  const std::vector<IpcCommand>& heldRequests() const { return heldRequests_; }
  bool sessionRestorePending() const { return sessionRestorePending_; }
  // Tabs of the restore whose network share has not answered yet.
  std::uint32_t pendingRestoreProbes() const { return pendingRestoreProbes_; }
  bool sessionRestoreAttempted() const { return previousWorkspaceHandled_; }
  bool workspaceFileWritable() const { return workspaceFileUsable_; }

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

  // --- Opening files (CMainFrameOpen.cpp) ---
  void openFiles(const IpcCommand& command) override;
  // Opening a path on a network share first asks, on a worker, whether the share answers; after
  // kNetProbeWaitMs without an answer the open is deferred: true, and `callback` runs on the window
  // thread with the observation once the probe ends (WM_APP + 21).
  bool probeNetworkPath(const std::u16string& absolutePath,
                        std::function<void(const PathObservation&)> callback);
  // WM_APP + 21: the finished probes, each handed to its waiting callback.
  void OnPathProbeResults();
  static constexpr int kNetProbeWaitMs = 150;
  // Opening archive entries ("archive::entry") and compressed logs as tabs, on the background executor.
  ArchiveMemberJobs* archiveJobs() const { return archiveJobs_.get(); }
  // Places the view at the request's offset (with its length) or line and stops it following there.
  void goToLine(std::uint32_t viewId, const IpcCommand& command);
  // The recent lists take the file and its folder; timer 5 saves them.
  void rememberRecentFile(const std::u16string& path);
  std::uint32_t lastOpenedView() const { return lastOpenedView_; }

  // --- Status strip and problems (CMainFrameStatus.cpp) ---
  void setStatus(const std::u16string& text) override { setStatus(text, false); }
  void setStatus(const std::u16string& text, bool problem) override;
  // A tab switch from `previous` to `next` drops the message the previous tab left.
  void dropStatusOfTab(std::uint32_t previous, std::uint32_t next);
  const std::u16string& statusText() const { return statusMessage_; }
  bool statusIsProblem() const { return statusIsProblem_; }
  // (CMainFrameSourceProblems.cpp) Lists the problem, or refreshes the entry of its key; with
  // `onlyIfAbsent` a key already listed is left as it is.
  void setProblem(FrameProblem problem, bool onlyIfAbsent = false) override;
  // Withdraws the entry of the key once its cause is gone.
  void clearProblem(const std::u16string& key) override;
  const ProblemList& problems() const { return problems_; }
  // The panel header (the badge), the Problems view and the status strip follow the list.
  void problemsChanged();
  // The user dismissed a problem (0: every problem).
  void dismissProblem(std::uint64_t id);
  // Opens what a problem is about: a file (at its line), the file manager, settings or alerts.
  void openProblemTarget(const ProblemTarget& target);
  // Shows a path in the file manager; tests answer in place of the desktop.
  using RevealRunner = std::function<bool(const std::u16string& path)>;
  void setRevealRunner(RevealRunner run) { revealRunner_ = std::move(run); }
  bool revealPath(const std::u16string& path);
  void updateStatusStrip();
  // A click on a clickable field of the status strip; `screen` is the field's rectangle.
  void onStatusFieldClick(std::int32_t fieldId, bool rightButton, QRect screen);
  // The Forensic field's menu, opening upward from the field: the report, the output root, the launch
  // command and the help page.
  void forensicMenu(QRect field);
  // Tools > Forensic Session Report...: the report of the running session (outside Forensic Mode, why
  // there is none).
  void showForensicReport();
  // Tools > Generate Forensic Launch Command...
  void showForensicLaunchBuilder();
  // False, after the highlighted status and the notice, in a memory-only Forensic Mode session, where
  // `what` (a sentence start: "An evidence package") would be a file on this computer.
  bool refuseEvidenceInMemoryOnly(std::u16string_view what);
  // At most one refresh per 100 ms; the rest waits on timer 12.
  void requestStatusStripRefresh();
  // Feeds the document's growth meter with its size and complete lines; the status strip shows the
  // rates. The meter starts once the line index has caught up with the end of the file, so that the
  // lines of the first read do not count as growth; an offline share or a new read generation starts
  // it afresh.
  RateReading updateGrowthMeter(DocumentSession& session, std::int64_t now);
  // The workspace view, title, status and timers after the layout or the active tab changed.
  void refreshWorkspaceView();
  void updateWindowTitle();
  // Everything the status strip shows, gathered from the active tab and the window's services.
  StatusStripState gatherStatusStripState();
  // The tail monitor's watch of the document, for the live field.
  MonitorWatchState monitorStateOf(const DocumentSession& session) const;
  // The fields of an event-log or Metrics tab (CMainFrameStatusTabs.cpp).
  void gatherOtherTabStatus(const ViewState& active, StatusStripState& state);

  // --- Exit and shutdown (CMainFrameExit.cpp) ---
  // Asks the close question; gives the button chosen (CloseChoice.h) and whether the box was checked.
  using CloseQuestion = std::function<int(const CloseDecision&, bool& remember)>;
  // Tests answer the question in place of the dialog.
  void setCloseQuestion(CloseQuestion ask);
  RunningWork runningWork() const;
  // The close decision; `explicitExit` for the Exit command and the tray's Exit.
  void confirmClose(bool explicitExit);
  void exitApplication(bool userDecision) override;
  void saveWorkspace();
  // Timer 19 (3000 ms) while the workspace may be saved.
  void scheduleWorkspaceSave();
  void OnDestroy();
  void stopBackgroundWork();
  // The desktop session ends (the session manager asks to save, or SIGTERM arrives): the settings are
  // saved even without the configuration lock, then the workspace; with `ending` the window then exits.
  void OnEndSession(bool ending);
  bool exiting() const { return exiting_; }
  const std::shared_ptr<std::atomic<bool>>& aliveFlag() const { return alive_; }

  // --- Saving settings and the recent lists (CMainFrameSave.cpp) ---
  // Both write only under the configuration lock. Without the lock the change is kept and the save is
  // tried again later (timer 4 or 5); `force` only shortens the wait, it never writes without the lock.
  // False when nothing was written.
  bool saveSettings(bool force) override;
  bool saveRecentList();
  // settings.window.placement from the window as it is now: its normal (restored) rectangle, whether it
  // is maximised, and the screen's DPI.
  void takeWindowPlacement();
  const RecentListState& recentLists() const { return recent_; }

  // --- Jobs (app/jobsview/CMainFrameJobs.cpp) ---
  // The window's one list of background jobs; changed only on the window thread.
  JobList& jobList() override { return jobList_; }
  // The document's line index as a job of the list, after the document reported a change.
  void onIndexJobProgress(DocumentSession& session);
  // Reads the job history into the list and keeps it as the list's journal (main window only).
  void openJobHistory();
  // Ends this session's active jobs as cancelled and closes the history.
  void closeJobHistory();
  // The one-second tick's report of history writes that failed, and of their repair.
  void reportJobHistoryHealth();
  JobHistoryStore* jobHistory() const { return jobHistory_.get(); }
  // (app/jobsview/CMainFrameJobsView.cpp) The Jobs view of the panel and where a job's references lead.
  void addJobsView();
  void addTerminalView();
  bool dispatchTerminalCommand(std::uint16_t id);
  // The folder of the active document, else the explorer panel's folder; empty when neither is usable.
  std::u16string terminalFolder() const;
  void refreshJobsView();
  CJobsView* jobsView() const { return jobsView_; }
  CTerminalView* terminalView() const { return terminalView_; }
  // Opens a terminal in the folder in the bottom panel, or says why the folder cannot be used.
  void openTerminalHere(const std::u16string& folder);
  bool objectExists(const Job& job, const JobRef& ref);
  // Shows what a job's reference leads to, or says in the status bar that it is gone.
  void followLink(const Job& job, const JobRef& ref);
  std::uint32_t documentOfJobRef(const JobRef& ref) const;
  // What a jobs export writes about this window, its history and the view's choices.
  JobExportContext jobExportContext(JobExportScope scope, const JobFilter& filter, const JobSort& sort);

  // --- Searches (app/searchframe/SearchesComponent) ---
  SearchesComponent& searches() { return *searches_; }
  // A tab dragged out of its strip (app/tabdrag/CMainFrameTabDrag.cpp): it may land in another pane, a
  // new split or between the tabs of a strip.
  void OnTabDrag(std::uint32_t viewId);
  // (CMainFrameTableExport.cpp) The panel header when the number of active jobs changed.
  void refreshJobViews();
  CExplorerPanel* explorerPanel() const { return explorerPanel_; }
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
  // --- Tab drags (app/tabdrag/CMainFrameTabDrag.cpp) ---
  // What a drop of the dragged tab at the request's point would do.
  DragAnswer answerViewDrag(const DragRequest& request);
  // Runs in place of the platform's drag loop (tests); true when the tab was dropped.
  using ViewDragRunner = std::function<bool(std::unique_ptr<QMimeData>)>;
  void setViewDragRunner(ViewDragRunner runner) { viewDragRunner_ = std::move(runner); }
  DragGhost* dragGhost() const { return dragGhost_; }
  // The tab drag under way (also while the test runner stands in for the platform's loop), else null.
  QDrag* tabDrag() const { return tabDrag_; }
  // Sources dragged onto the window (app/tabdrag/CMainFrameSourceDrop.cpp): what a drop would do, and the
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

  // --- Small helpers for other subsystems (CMainFrameHelpers.cpp) ---
  // The application log file of the data folder, attached once; never in Forensic Mode, where
  // nothing may be written outside the output root.
  bool startAppLogFile(bool quiet);

  // --- Bottom tool panel (CMainFrameToolPanel.cpp) ---
  // Creates the panel and its views once; nothing when the panel exists.
  void ensureToolPanel();
  // The bottomPanel settings and the maximized flag, applied to the panel and the centre pane.
  void applyToolPanelState();
  // Shows the panel with the view of `key`; with `focus` the view takes the keyboard focus.
  void showToolView(std::u16string_view key, bool focus);
  // Shows the Inspector expanded and gives it the keyboard focus.
  void focusInspector();
  // The panel and tool-view commands; false for any other id.
  bool dispatchPanelCommand(std::uint16_t id);
  static bool isPanelCommand(std::uint32_t id);
  // The Explorer panel (app/explorer/CMainFrameExplorer.cpp).
  CExplorerPanel* createExplorerPanel(QWidget* parent);
  bool dispatchExplorerCommand(std::uint16_t id);
  static bool isExplorerCommand(std::uint32_t id);
  void showFolderInExplorer(const std::u16string& folder);
  // An archive named without an entry is browsed in the Explorer; false for any other path.
  bool browseArchiveInExplorer(const std::u16string& path);
  void followActiveInExplorer();
  // A file shown selected in its folder in the Explorer panel.
  void revealPathInExplorer(const std::u16string& path);
  // The Record pane reads the record at the active view's caret again.
  void refreshRecordPane();
  CToolPanel* toolPanel() const { return toolPanel_; }
  COutputView* outputView() const { return outputView_; }
  CProblemsView* problemsView() const { return problemsView_; }

  // --- Metrics (app/metricsframe/MetricsComponent.h) ---
  MetricsComponent& metrics() const { return *metrics_; }
  // (app/output/CMainFrameOutput.cpp) WM_APP + 11: the application log took new entries; the Output
  // view reads them while it is shown.
  void OnAppLogLines();
  const std::u16string& appLogFilePath() const { return appLogFilePath_; }
  // The data folder's "logs" folder.
  std::u16string logsFolder() const;
  // With VARNEK_TRACE set, the trace events go to the trace file in the logs folder from now on.
  void startTraceSession();
  CCenterPane* centerPane() const { return centerPane_; }
  CLineView* lineView() const { return lineView_; }

  // --- Field actions (app/fieldactions/FieldActionsComponent) and table export (app/tableexport) ---
  FieldActionsComponent& fieldActions() { return *fieldActions_; }
  // Reads the active document in another encoding choice (0 automatic); its views start over.
  void setEncoding(std::uint8_t choice);
  bool toolPanelMaximized() const { return toolPanelMaximized_; }

  // --- Shell layout and side panels (CMainFrameSidePanels.cpp) ---
  // The side panels' settings, applied to the Inspector panel and the shell layout.
  void applyPanelLayout();
  // Shows or hides the Inspector (true) or the Explorer (false) panel.
  void togglePanel(bool inspector);
  // Timer 6: one Inspector refresh 150 ms from now, while the Inspector is shown.
  void scheduleInspectorRefresh();
  // Hands the Inspector the active tab's state now, while it is shown and expanded.
  void refreshActiveViewState();
  // A value link or section action of the Inspector, clicked at `screen`.
  void onInspectorAction(InspectorAction action, QPoint screen);
  // The Inspector's facts of the file that other services keep (app/inspectorfacts): background
  // monitoring, the file's alert rules, unread and last alert, and its dated series.
  void addInspectorWatchFacts(const DocumentSession& session, std::uint32_t viewId,
                              InspectorContext& context) const;
  CShellLayout* shellLayout() const { return shellLayout_; }
  CInspectorPanel* inspectorPanel() const { return inspectorPanel_; }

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
  void readRecentList();
  void installMenuAndAccelerators();
  // CMainFrameFormats.cpp
  void createFormatCommands();
  // CMainFrameFilter.cpp: the key filter on the application, from creation to destruction.
  void installMessageFilter();
  void removeMessageFilter();
  // CMainFrameViewHost.cpp
  TailViewState& tailStateOf(std::uint32_t viewId);
  void storeTailState(std::uint32_t viewId);
  bool notificationsOff() const;
  // CMainFrameOpen.cpp
  OpenOptions openOptionsFor(const IpcCommand& command, std::uint32_t splitPane) const;
  void openAfterProbe(const IpcCommand& command, const std::u16string& path, const PathObservation& seen);
  void reportOpenFailure(const std::u16string& path, const Error& error);
  // CMainFrameSession.cpp: the restore's opening step for one saved tab, a late answer of the network
  // share of a deferred one, and the saved position of a file tab.
  RestoreOpened openRestoreTab(std::uint32_t paneId, const ViewTransferDescriptor& tab);
  void onRestoreProbeAnswered(std::uint32_t paneId, const ViewTransferDescriptor& tab,
                              const PathObservation& seen);
  // False when a paused tab's file changed so that its saved position no longer holds.
  bool applySavedFilePosition(ViewState& view, const FileViewState& saved);
  // CMainFrameExit.cpp
  void shutdownServices();
  // CMainFrameSave.cpp
  SettingsSaver& settingsSaver();
  // CMainFrameToolPanel.cpp: the Record pane's host side, and its step of the status strip refresh.
  void wireLineView(CLineView& view);
  RecordPaneTarget recordPaneTarget();
  CurrentPosition currentPosition();
  void selectInActiveView(std::uint64_t anchor, std::uint64_t caret);
  void stepRecordPane();
  // app/output/CMainFrameOutput.cpp, app/problems/CMainFrameProblems.cpp: two views of the panel.
  void addOutputView();
  void addProblemsView();
  void addAlertsView();
  // CMainFrameSidePanels.cpp: the shell layout with the centre pane and the Inspector panel; the
  // Inspector's step of the status strip refresh.
  QWidget* createShellLayout(QWidget* parent);
  void onSidePanelCommand(int command);
  void stepInspector();

  // Start context.
  WindowStartRequest* start_;
  Settings settings_;
  // The text the settings file is taken to hold; the save merges against it.
  std::string settingsBaseline_;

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
  std::unique_ptr<JobHistoryStore> jobHistory_;
  std::uint64_t jobHistoryErrorsReported_ = 0;
  std::int64_t jobHistoryReportedAt_ = 0;  // steady-clock ms of the last report; 0 none
  bool jobHistoryDegraded_ = false;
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

  // The format commands use the host until they are released, so the host is declared first.
  std::unique_ptr<IFormatCommandHost> formatHost_;
  std::unique_ptr<FormatCommands> formatCommands_;
  std::unique_ptr<CFormatStudio> formatStudio_;

  std::unique_ptr<FrameSettingsSaveHost> settingsSaveHost_;
  std::unique_ptr<SettingsSaver> settingsSaver_;

  // Recent items.
  RecentListState recent_;

  // Workspace persistence.
  bool sessionRestoreRunning_ = false;
  bool workspaceFileUsable_ = true;
  bool previousWorkspaceHandled_ = false;
  bool workspaceSaveErrorReported_ = false;
  bool sessionRestorePending_ = false;
  bool startupCleanupStarted_ = false;
  std::uint32_t pendingRestoreProbes_ = 0;
  std::map<std::uint32_t, TimePosition> pendingTimePositions_;
  bool requestsHeld_ = false;
  std::vector<IpcCommand> heldRequests_;
  std::string lastSavedWorkspace_;

  // Network probes: the results the probe tasks leave, and the callbacks still waiting for them.
  struct NetProbeResults {
    std::mutex mutex;
    std::vector<std::pair<std::uint64_t, PathObservation>> finished;
  };
  std::shared_ptr<NetProbeResults> netProbeResults_;
  std::map<std::uint64_t, std::function<void(const PathObservation&)>> pendingProbes_;
  std::uint64_t nextProbeId_ = 1;
  bool probeRetry_ = false;
  // Live sources (CMainFrameBackground.cpp, CMainFrameSourceProblems.cpp): each open document's watch
  // both ways, the documents whose read waits for timer 3, and the watches marked visible.
  std::map<std::uint32_t, std::uint64_t> documentWatches_;
  std::map<std::uint64_t, std::uint32_t> watchDocuments_;
  std::map<std::uint32_t, std::u16string> watchedPaths_;
  std::map<std::uint32_t, std::u16string> watchTargets_;  // where a watch looks, when not the document's path
  std::set<std::uint32_t> pendingReads_;
  std::set<std::uint64_t> visibleWatches_;
  std::uint32_t tickCount_ = 0;
  std::shared_ptr<LocalConfigCheckState> localConfigCheck_;  // the running check, until it reports

  // Bookkeeping per view and document.
  std::map<std::uint32_t, TailViewState> tailStates_;
  std::uint32_t lastActivatedView_ = 0;
  std::uint32_t lastOpenedView_ = 0;

  // Status and problems.
  std::u16string statusMessage_;
  bool statusIsProblem_ = false;
  // The tab that was active when the message was set: another tab's message goes with a tab switch.
  std::uint32_t statusView_ = 0;
  ProblemList problems_;
  RevealRunner revealRunner_;
  std::int64_t lastStatusRefresh_ = 0;
  // The time-range field last shown; a change refreshes the Inspector.
  std::u16string lastTimeRangeText_;
  // Per document: whether its growth meter runs, for which read generation, and the data end it
  // counts complete lines from.
  struct GrowthMeterStart {
    bool started = false;
    std::uint64_t generation = 0;
    std::uint64_t base = 0;
  };
  std::map<std::uint32_t, GrowthMeterStart> growthMeters_;
  CloseQuestion closeQuestion_;
  std::vector<std::u16string> customFormatProblems_;
  std::vector<std::u16string> localConfigProblems_;  // the keys listed by updateLocalConfigProblems
  bool appLogFileAttached_ = false;
  std::u16string appLogFilePath_;  // the current application log file; empty while none is open
  std::uint32_t heapReports_ = 0;

  // Panes and chrome; owned by their Qt parents.
  QMenuBar* menuBar_ = nullptr;
  std::vector<QShortcut*> accelerators_;
  std::vector<AcceleratorRecord> acceleratorRecords_;
  CWorkspaceView* workspaceView_ = nullptr;
  CStatusStrip* statusStrip_ = nullptr;
  CShellLayout* shellLayout_ = nullptr;
  CCenterPane* centerPane_ = nullptr;
  CInspectorPanel* inspectorPanel_ = nullptr;
  CExplorerPanel* explorerPanel_ = nullptr;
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

  // Searches (app/searchframe/): the views, the kept and saved searches; the active jobs last counted.
  friend class FrameSearchesHost;
  std::unique_ptr<FrameSearchesHost> searchesHost_;
  std::unique_ptr<SearchesComponent> searches_;
  std::uint64_t activeJobsSeen_ = 0;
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

  // The bottom tool panel: made on first need; its Record view is owned by the panel.
  CToolPanel* toolPanel_ = nullptr;
  CLineView* lineView_ = nullptr;
  COutputView* outputView_ = nullptr;
  CProblemsView* problemsView_ = nullptr;
  friend class FrameMetricsHost;
  std::unique_ptr<FrameMetricsHost> metricsHost_;
  std::unique_ptr<MetricsComponent> metrics_;  // app/metricsframe/
  CAlertsView* alertsView_ = nullptr;
  CJobsView* jobsView_ = nullptr;
  CTerminalView* terminalView_ = nullptr;
  bool toolPanelMaximized_ = false;  // never saved: the panel comes back at its normal size
  // The Record pane refreshes at most every 250 ms (timer 13), the Inspector 150 ms after a change
  // (timer 6); the pending flags keep a waiting refresh from being pushed back.
  std::int64_t recordPaneLastRefresh_ = 0;
  bool recordPanePending_ = false;
  bool inspectorRefreshPending_ = false;
  // What the Inspector shows the position of: view, caret, anchor and document generation.
  std::array<std::uint64_t, 4> inspectorShown_{};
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

  // Incidents (app/incidents/).
  class IncidentsHost;
  std::unique_ptr<IncidentsHost> incidentsHost_;
  std::unique_ptr<IncidentsComponent> incidents_;
  // Evidence and file fingerprints (app/evidence/, app/filehash/).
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
  // Tool calls of AI clients (app/mcpcalls): the one place where every call's answer is delivered,
  // logged and recorded; the node and instance the answers name; the calls still working.
  struct McpTraceCall {
    std::u16string investigationId;
    TraceOrigin origin;
    std::u16string tool;
    std::string arguments;  // after the data protection; empty without one
    std::vector<std::u16string> paths;
    std::int64_t started = 0;  // UTC ticks
    std::u16string accessPolicyIdentity;
    std::u16string accessSummary;
    std::shared_ptr<AiDataProtection> dataProtection;
    bool dataProtectionUnavailable = false;
  };
  void logMcpRequest(const std::shared_ptr<IpcAnswer>& answer, const mcp::ToolOutcome& outcome,
                     const std::u16string& tool, std::chrono::steady_clock::time_point started,
                     const std::vector<std::uint64_t>& startedJobs, const McpTraceCall* trace);
  void pollPendingTools();
  void answerPendingOnClose();
  std::size_t pendingToolCount() const;
  mcp::InvestigationEnvironment mcpEnvironment();
  // The window's compiled rule set, loaded once; null while the user's rules cannot be used.
  std::shared_ptr<AiDataProtection> aiDataProtection();
  // The user saved the rules: the next call loads them again.
  void reloadAiDataProtection();
  TraceOrigin traceOriginOf(const IpcCommand& command) const;
  McpTraceCall makeTraceCall(const IpcCommand& command, const mcp::ToolSpec& tool,
                             const std::shared_ptr<AiDataProtection>& protection);
  void recordMcpTrace(const McpTraceCall& trace, const mcp::ToolOutcome& outcome,
                      const std::vector<std::uint64_t>& startedJobs);
  void ensureNodeId();
  // The data folder's node id, read (or made) on first use.
  const std::u16string& nodeId();
  mcp::SourceRecord windowSource();
  void noteOutsideAccessRequest();

 private:
  struct McpCallState;
  std::shared_ptr<McpCallState> mcpCalls_;
  McpCallState& mcpCalls();

 public:
  // (app/aitrace) The trace's side of a tool call: the investigation it belongs to and the environment's
  // investigation members before it runs; its record once answered.
  void installInvestigationHooks();
  // The open investigation of the call's client, started when it has none; empty while not recording.
  std::u16string investigationOfCall(const TraceOrigin& origin);
  void prepareTraceEnvironment(mcp::InvestigationEnvironment& environment, McpTraceCall& call);
  void recordInvestigationCall(const McpTraceCall& trace, const mcp::ToolOutcome& outcome,
                               const std::vector<std::uint64_t>& startedJobs);

 private:
  friend class FrameInvestigationHost;
  std::unique_ptr<FrameInvestigationHost> investigationHost_;
  std::unique_ptr<InvestigationComponent> investigation_;

 public:
  // --- The settings window (app/settings/CMainFrameSettings.cpp) ---
  // Opens the settings window at the page of `pageId` (empty: the page shown last); a linked window
  // asks the main window, and an open settings window comes to the front instead.
  void showSettings(std::u16string_view pageId);
  // The record the settings window applied: its changes take effect, are logged, saved and announced
  // to the linked windows.
  void commitSettings(const Settings& settings);
  // Empties both remembered search-term lists and the boxes that offer them.
  void clearSearchHistory();
  // What the AI Access page says of MCP over HTTP.
  std::u16string mcpHttpStatusText();
  // (app/cleanup/CMainFrameCleanup.cpp) Clean Now: the temporary items nothing uses are removed in the
  // background; the status bar shows what was removed.
  void cleanTemporaryFilesNow();
  // FrameMessage::CleanNowDone.
  void OnCleanupOutcome();
  // Shared between the Clean Now task and the window: the outcome's text under its lock.
  using CleanupOutcome = app::CleanupOutcome;

 private:
  std::shared_ptr<CleanupOutcome> cleanupOutcome_;

 public:
  // --- MCP over HTTP (app/mcphttp/McpHttpComponent) ---
  McpHttpComponent& mcpHttp() { return *mcpHttp_; }

 private:
  friend class FrameMcpHttpHost;
  std::unique_ptr<FrameMcpHttpHost> mcpHttpHost_;
  std::unique_ptr<McpHttpComponent> mcpHttp_;
};

}  // namespace qv::app
