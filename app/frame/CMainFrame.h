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

#include "ai/access/AiAccessRuleState.h"
#include "ai/protection/AiProtectionRule.h"
#include "alerts/engine/AlertEngine.h"
#include "alerts/history/AlertHistory.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "app/aiaccess/AiAccessView.h"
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
#include "app/frame/FrameMessages.h"
#include "app/frame/NumberedTimers.h"
#include "app/frame/WindowStartRequest.h"
#include "app/framehost/CommandTable.h"
#include "app/framehost/FrameProblem.h"
#include "app/framehost/IActiveViewSource.h"
#include "app/framehost/IProblemSink.h"
#include "app/framehost/ISettingsSource.h"
#include "app/framehost/IStatusSink.h"
#include "app/framehost/ITaskExecutors.h"
#include "app/recent/RecentListSave.h"
#include "app/searchframe/SearchDialogs.h"
#include "app/tabdrag/ViewDrag.h"
#include "app/tableexport/ExportService.h"
#include "app/views/copy/CopyRequest.h"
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
#include "documents/goto/GoToDialogModel.h"
#include "documents/indexjobs/IndexJobs.h"
#include "documents/live/RateMeter.h"
#include "eventlog/channel/EventMessage.h"
#include "eventlog/channel/EventRow.h"
#include "eventlog/export/PendingEventCopy.h"
#include "eventlog/filter/EventFilter.h"
#include "formats/samples/FormatSample.h"
#include "ipc/dispatch/IIpcRequestHost.h"
#include "jobs/history/JobHistoryStore.h"
#include "jobs/joblist/JobList.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "metrics/definition/MetricDefinition.h"
#include "metrics/sets/MetricSet.h"
#include "search/matchers/SearchQuery.h"
#include "series/tracker/FileSeriesTracker.h"
#include "sources/descriptor/EventLogSource.h"
#include "sources/file/FileIdentity.h"
#include "ui/tabgroup/ITabGroupHost.h"
#include "workspace/drag/ViewDropTicket.h"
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
struct LinkedPeer;
struct SeriesChoice;
struct AiDataProtection;
struct AiAccessState;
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
class IncidentService;
class IncidentStore;
class InvestigationTraceService;
class TracedCallRecorder;
class PersistenceBroker;
struct InvestigationInfo;
struct InvestigationReportContext;
struct InvestigationReportOptions;
struct OccurrenceSummary;
struct RenderContext;
struct SearchRequest;
struct ViewState;
}  // namespace qv

namespace qv::app {

struct DocumentExportPart;
class ConditionalMonitoringComponent;
struct RotationResult;
struct SeriesBinding;
class SeriesComponent;
class FrameSeriesHost;
class CAdvancedSearchView;
class CAlertsView;
class CCenterPane;
class CSearchResultsView;
class CEventLogView;
class FormatCommands;
class CFormatStudio;
class IFormatCommandHost;
class CInspectorPanel;
class CExplorerPanel;
class CInspectorView;
class CLineView;
class COutputView;
class CProblemsView;
class CMetricsPanel;
struct MetricPick;
struct MetricPickerContext;
class CMetricsView;
class CIncidentsView;
class EvidenceComponent;
class FileHashComponent;
class CJobsView;
class CTerminalView;
class CSearchBar;
class CTailView;
class CShellLayout;
class CTopChrome;
class DragGhost;
class DropHighlight;
enum class TitleSearchScope : int;
class CStatusStrip;
struct MonitorWatchState;
struct StatusStripState;
class CToolPanel;
class FrameSettingsSaveHost;
class CWorkspaceView;
struct LocalConfigCheckState;
struct AlertEditorContext;
class MonitoringComponent;
class FrameMonitoringHost;
struct McpHttpRuntime;
struct McpHttpStatus;

// The answer of opening one saved tab: a view, or why there is none.
struct RestoreOpened {
  std::uint32_t viewId = 0;
  std::u16string reason;
  bool deferred = false;
};

// Dragged metric keys as they resolve now, and how many no longer name a metric.
struct ResolvedMetrics {
  std::vector<MetricDefinition> metrics;
  std::size_t unresolved = 0;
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
  // (app/linked/CMainFrameLinkedSettings.cpp) Kind 23 in a linked window: the settings the main window
  // saved are read and applied here.
  void adoptMainWindowSettings(const IpcCommand& command) override;
  // The main window tells its linked windows that its settings changed, after each save.
  void pushSettingsChanged();
  // A settings record read from the file takes the place of this window's, and what changed takes
  // effect (the theme, the view font, MCP over HTTP for a changed "mcp." key...); gives how many
  // settings changed.
  std::size_t applySettings(Settings read);
  // The linked windows as the exit dialogs describe them: one that does not answer a ping in time is
  // marked as not responding.
  std::vector<LinkedPeer> linkedWindowsSnapshot();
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
  struct TransferWindow {
    std::u16string instanceId;  // empty for the main window when this window holds no id for it
    bool primary = false;
    std::uint32_t number = 0;     // 1 the main window, 2 to 1000 linked windows, 0 a window just started
    std::uint32_t processId = 0;  // a window just started for this move, else 0
  };
  struct SpawnedWindow {
    std::u16string instanceId;
    std::uint32_t processId = 0;
  };
  struct TransferOpen {
    std::uint32_t viewId = 0;
    bool alreadyOpen = false;
    std::u16string reason;
  };
  const std::u16string& instanceId() const { return windowId_; }
  const std::u16string& groupId() const { return groupId_; }
  std::uint32_t windowNumber() const;
  std::optional<SpawnedWindow> spawnLinked(const std::vector<LinkedSource>& sources, std::uint64_t active,
                                           bool copyViewState, std::optional<QPoint> placement);
  void startLinkedRole();
  void openLinkedSources();
  void reportToPrimary();
  void scheduleLinkedRefresh();
  void schedulePeersPush();
  void pushPeers();
  // WM_APP + 17: the low byte says what happened, the rest carries its value.
  void OnLinkedDoorbell(std::uint64_t value);
  // Succession (app/linked/CMainFrameSuccession.cpp): the main window is gone, an attempt to take its
  // place (timer 15), its result (doorbell 4), and taking the place.
  void primaryGone();
  void trySuccession();
  void onSuccessionResult();
  void promoteToPrimary();
  void startPrimaryServices();
  void openCopyInNewWindow(std::uint32_t viewId);
  std::optional<LinkedSource> linkedSourceOfView(std::uint32_t viewId, bool copyViewState);
  void newLinkedWindow();
  // File > Linked Windows (app/linked/CMainFrameLinkedMenu.cpp).
  void fillLinkedWindowsMenu(QMenu& menu);
  void activateLinkedWindow(std::uint64_t index);
  const std::vector<LinkedWindowInfo>& linkedGroupList() const;
  std::vector<std::u16string> linkedPeerNames() const;
  bool decideExitWithLinkedWindows(bool interactive);
  void closeLinkedWindows();
  void exitWithLinkedWindows();
  void sweepEndedLinkedWindows();
  void sendLinkedClosing();
  void transferView(std::uint32_t viewId, const TransferWindow& target, const std::u16string& ticket,
                    bool fromDrag);
  void moveTabToNewWindow(std::uint32_t viewId, std::optional<QPoint> point, bool fromDrag);
  std::vector<TransferWindow> transferTargets() const;
  // The Move to Window item of a target: its label and, when known, its title.
  std::u16string transferTargetTitle(const TransferWindow& target) const;
  bool onMoveTabCommand(int commandId, std::uint32_t viewId);
  // WM_APP + 20: the finished transfers.
  void OnTransferResults();
  TransferOpen openTransferredView(const ViewTransferDescriptor& descriptor, WorkspaceTarget target);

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
  // Opens the find bar with this text (wrap on, a plain text) and finds forward in the active document.
  void findText(const std::u16string& text);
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
  // (CMainFrameAlerts.cpp) Gives an opened document the live alerts that apply to its file.
  void applyDocumentLiveAlerts(std::uint32_t documentId);
  // --- Background monitoring (app/monitoring/MonitoringComponent.h) ---
  MonitoringComponent& monitoring() { return *monitoring_; }
  const MonitoringComponent& monitoring() const { return *monitoring_; }

  // --- Alert events (CMainFrameAlerts.cpp) ---
  // The notifier, the actions, the engine and, outside safe and Forensic Mode, the history (at start).
  void startAlertServices();
  void migrateSettingsAlertRules();
  // Fired events are recorded in the history, shown in the status strip, and the summary timer re-armed.
  void onAlertsFired(std::vector<AlertEvent> events);
  // The history id of the event's record, or 0 when no history is kept.
  std::uint64_t recordAlertEvent(const AlertEvent& event);
  // Unread events of the history, or of the engine's recent events without a history.
  std::uint64_t unreadAlertCount() const;

  // --- Incidents (app/incidents/CMainFrameIncidents.cpp) ---
  // The incident store of the data folder, opened in the background when the alert history is kept.
  void startIncidentStore();
  // The services message: finishes the store's opening, recounts, reports finished operations.
  void onIncidentServices();
  // Each fired event starts or joins the incident of its alert; `historyRecords` by position.
  void recordIncidents(const std::vector<AlertEvent>& events,
                       const std::vector<std::uint64_t>& historyRecords);
  void refreshIncidentCounts();
  // A job-list entry per capture, ended when the store shows the incident finished.
  void trackIncidentJob(const std::u16string& id, const std::u16string& alertName, bool resumed);
  // True when a tracked capture's job ended.
  bool syncIncidentJobFeed();
  void openIncidentRecord(const OccurrenceSummary& summary);
  void acknowledgeIncidents(const std::vector<std::u16string>& ids);
  void pinIncident(const std::u16string& id, bool pin);
  void exportIncidents(const std::vector<std::u16string>& ids);
  void deleteIncidents(const std::vector<std::u16string>& ids);
  void clearIncidentHistory();
  const std::shared_ptr<IncidentStore>& incidentStore() const { return incidentStore_; }
  IncidentService* incidentService() const { return incidentService_.get(); }
  CIncidentsView* incidentsView() const { return incidentsView_; }
  // The incident each recent alert event (by sequence) started or joined; at most 200.
  std::u16string incidentOfEvent(std::uint64_t sequence) const;
  // Open Evidence as Log: a finished incident exported into the temporary evidence folder, its readable
  // copies opened as tabs when the export is done (app/incidents/CMainFrameIncidentsOpen.cpp).
  void openIncident(const OccurrenceSummary& summary);
  // Takes the finished operations of the incident service: opens the copies of Open Evidence as Log and
  // shows every other result as a status.
  void onOperationsFinished();
  // The Evaluation Trace window of one incident: why its alert fired (app/incidentstrace/).
  void showEvaluationTrace(const std::u16string& id);
  // A click on an alert notification: the incident of the notified event in the Incidents view; false
  // when the event has none.
  bool showNotifiedIncident(std::uint64_t sequence);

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
  // Every event read (Mark All Alerts as Read).
  void markAlertsRead();
  // Next (true) or previous alert of the active tab's file, from its caret.
  void stepAlertInFile(bool next);
  // Timer 2: the summaries that are due, and the timer armed for the next one.
  void onSummaryTimer();
  void rescheduleSummaries();
  // The alert's tab comes to the front with its match selected, and the window with it.
  void showAlertEventRecord(const AlertEvent& event);
  // (app/monitoring/CMainFrameBackgroundRecord.cpp) The background document of the event's match opened in a
  // tab; null when there is none or the tab's file is no longer the one that matched.
  DocumentSession* openBackgroundEventFile(const AlertEvent& event);
  // Whether the user sees the window, so that new events count as read in the engine's list.
  bool isUserLooking() const;
  TrayNotifier& alertNotifier() { return *alertNotifier_; }
  // A Problem for each alert file that cannot be read and each enabled alert that cannot run.
  // The Problems entries of the running rules (a pattern that does not compile, a condition on an
  // application log's old 'message' field), then those of the definitions.
  void refreshAlertRuleProblems();
  void refreshAlertDefinitionProblems();
  // The notification-area icon's tooltip, picture and whether it is shown.
  void refreshTrayIcon();
  // (app/alertsnotify/CMainFrameTray.cpp) The icon's context menu and its commands; a click on the icon
  // shows the window. A linked window and Forensic Mode keep no icon.
  void wireTrayMenu();
  bool keepsTrayIcon() const;
  void fillTrayMenu(QMenu& menu);
  void runTrayCommand(int command);
  // An alert's notification as a message of the icon; false when this window keeps no icon or the
  // desktop did not take it.
  bool notifyThroughTray(const NotificationRequest& request);
  AlertHistory* alertHistory() { return alertHistory_.get(); }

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
  // An alert action on an incident: its alert event made of the incident's summary.
  void runIncidentAlertAction(const OccurrenceSummary& summary, AlertEventAction action);
  // The view's unread count and rows (at once while it is shown) and the panel's badges.
  void refreshAlertViews();
  // Command 40134: the view in the bottom panel, with the keyboard focus.
  void showAlertsView();
  // WM_APP + 7: the history wrote lines or its health changed; a failure is a problem and a status text.
  void OnAlertHistoryLoaded();
  CAlertsView* alertsView() const { return alertsView_; }
  // --- Alert definitions (app/alerteditor/CMainFrameAlertDefinitions.cpp) ---
  AlertDefinitionStore* alertStore() { return alertStore_.get(); }
  // What the alert editor offers besides the definition; `alertId` is left out of the targets.
  AlertEditorContext alertEditorContext(std::u16string_view fileName, std::u16string_view alertId);
  // Runs the editor over a copy and stores the result; true when saved.
  bool editAlert(QWidget* owner, AlertDefinition definition);
  // The alert editor on `definition`, then the store's update: nothing when the user cancelled, else
  // whether it was saved (the store's reason in `message` when not).
  std::optional<bool> runAlertEdit(QWidget* owner, AlertDefinition& definition, std::u16string* message);
  bool setAlertEnabled(const std::u16string& id, bool enabled);
  // Asks, then deletes; true when deleted.
  bool deleteAlert(QWidget* owner, const std::u16string& id);
  // After a store write: the running alerts rebuilt, or the store's refusal shown over `owner`.
  bool finishAlertSave(QWidget* owner, bool saved, const std::u16string& message);
  // The engine's rules and every open document's live alerts rebuilt from the store.
  void reevaluateAlerts();
  // Add Alert for the document in front, from `text` or else the view's selection or find text.
  void showAddAlert(const FindSettings* text);
  // A new text alert on the file through the editor; its id once stored (or running in safe mode).
  std::optional<std::u16string> addAlertForFile(QWidget* owner, const std::u16string& path,
                                                const std::u16string& fileName, const FindSettings& text);
  std::optional<std::u16string> addAlertFromManage(QWidget* owner, bool thisLog);
  // (app/managealerts/CMainFrameManageAlerts.cpp) With an incident id, at that alert event's activation
  // path.
  void showManageAlerts(QWidget* owner, const std::u16string& alertId, const std::u16string& incidentId);
  // The metric picker over `owner` for an alert's counter: the first metric picked, or none.
  std::optional<MetricDefinition> pickCounterForAlert(QWidget* owner);
  // A new alert on a performance counter through the editor; its id once stored.
  std::optional<std::u16string> addMetricAlert(QWidget* owner);
  // The Metric Sets an alert's evidence can keep: those that need no process chosen and hold metrics.
  std::vector<MetricSet> evidenceMetricSets();
  // The window in front with the Incidents view showing that incident selected.
  void openIncidentInView(const std::u16string& incidentId);
  // Manage Alerts' "Evaluated" column.
  std::u16string alertEvaluationText(const AlertDefinition& definition);
  // The watch looks where the document's followed file is (it moves with a renamed original).
  void followWatchPath(std::uint32_t documentId);
  // --- Conditional monitoring (app/conditionalmonitoring/ConditionalMonitoringComponent.h) ---
  ConditionalMonitoringComponent& conditionalMonitoring() { return *conditionalMonitoring_; }
  // (app/alerteditor/CMainFrameAlertDefinitions.cpp) AI-made alerts whose Investigation Roots are no
  // longer all approved are disabled and reported.
  void disableUnapprovedAiAlerts();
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

  // --- Searches (CMainFrameSearch.cpp) ---
  // WM_APP + 4: the search service takes its jobs' progress; the status line, the search views and the
  // panel header follow, and the kept searches go to the settings.
  void OnJobsChanged();
  // A tab dragged out of its strip (app/tabdrag/CMainFrameTabDrag.cpp): it may land in another pane, a
  // new split or between the tabs of a strip.
  void OnTabDrag(std::uint32_t viewId);
  // The panel header when the number of active jobs changed.
  void refreshJobViews();
  // Advanced Search (40646, 40647) and Search Results (40326); false for any other id.
  bool dispatchSearchCommand(std::uint16_t id);
  static bool isSearchCommand(std::uint32_t id);
  // Shows the Search Results view with that session.
  void showSearchSession(std::uint64_t session);
  // The saved searches of the data folder, read on the first call; null in safe mode.
  SavedSearchStore* savedSearches();
  // The name of a saved search, empty when there is none with that id.
  std::u16string savedSearchName(std::u16string_view id);
  CAdvancedSearchView* advancedSearchView() const { return advancedSearchView_; }
  CExplorerPanel* explorerPanel() const { return explorerPanel_; }
  // (app/searchframe/CMainFrameSearchFiles.cpp) Saved results and saved searches of Search Results.
  void openSavedResults();
  void saveResults(std::uint64_t session);
  void saveSearch(std::uint64_t session, bool effective);
  // The dialogs of the search commands; tests answer them here.
  SearchDialogs& searchDialogs() { return searchDialogs_; }
  // Copy Match and Copy Line of a search result: the bytes read from the source as it is now.
  void copyResultFromFile(std::uint32_t documentId, std::uint64_t generation, const std::u16string& path,
                          const FileIdentity& identity, std::uint64_t offset, std::uint64_t length,
                          bool wholeLine);
  // The exports of the window's lists, attached on first use.
  ExportService& tableExport();
  CSearchResultsView* searchResultsView() const { return searchResultsView_; }

  // --- Copying and selecting (CMainFrameEditCommands.cpp) ---
  // Copies a byte range of the active document, size-checked, with or without line numbers.
  void copySelectedText(const CopyRequest& request);
  // The active log view's selection, as its Copy command copies it.
  void copyViewSelection(bool withLineNumbers);
  // Copy and Select All go first to the focused tool view; false when it did not take them.
  bool copyOrSelectAllInPanel(bool selectAll);
  // The active document's path, or an archive entry's path inside its archive.
  void copySourcePath();
  // (CMainFrameViewCommands.cpp) The lines the active log view shows, read from the document.
  void copyVisible();
  // The Edit menu's copy and selection commands; false for any other id.
  bool dispatchEditCommand(std::uint16_t id);
  // (app/docexport) Export... of the active log view: the selection, the current line or record, the
  // whole file or the lines the find selects, `given` first when set. `kind` is the part proposed:
  // 0 selection, 1 current line, 2 current record, 3 whole file.
  void showExport(std::uint8_t kind, const DocumentExportPart* given = nullptr);

  // --- Go To, records and indexes (CMainFrameGoTo.cpp) ---
  // Answers the Go To dialog in place of the window; tests set it.
  using GoToDialogRunner = std::function<std::optional<GoToResult>(const GoToDialogState&)>;
  void setGoToDialogRunner(GoToDialogRunner run);
  void showGoToDialog(bool startWithTime);
  // Tools > Regular Expression Tester: the tester over this window, starting from the last pattern.
  void showRegexWorkbench();
  // Starts Go To Time on the active document; the answer comes through onTimeJobProgress.
  void goToTime(const RecordTime& typed);
  // After a change report of the document: finishes a pending Go To Time or shows its progress.
  void onTimeJobProgress(DocumentSession& session);
  // Previous (false) or Next (true) Record of the active view.
  void stepRecord(bool forward);
  bool dispatchNavigationCommand(std::uint16_t id);

  // --- Theme (CMainFrameMessages.cpp) ---
  static constexpr std::uint8_t kThemeFollowDesktop = 0;
  static constexpr std::uint8_t kThemeLight = 1;
  static constexpr std::uint8_t kThemeDark = 2;
  // Stores the choice, applies it and schedules the settings save.
  void setTheme(std::uint8_t theme);
  // Light or dark from the setting (and the desktop's choice when it follows it), for every part.
  void applyTheme();

  // --- Toolbar row (app/topchrome/CMainFrameTopChrome.cpp) ---
  // The buttons' switched-on and enabled states from the panels and the active tab.
  void updateChromeState();
  // The toolbar's search box: scope 0 all open files, 1 the folder's contents, 2 its file names.
  void searchFromTitleBar(TitleSearchScope scope, const std::u16string& text);
  CTopChrome* topChrome() const { return topChrome_; }
  // Find in All Open Files (40028) and View > Toolbar (40330); false for any other id.
  bool dispatchChromeCommand(std::uint16_t id);
  static bool isChromeCommand(std::uint32_t id);
  // Lists and trees of the window in the theme's colours: each one as it is first shown, all of them
  // after a switch (app/topchrome/CMainFrameControlTheme.cpp).
  void themeNewControl(QObject* watched, const QEvent& event);
  void themeAllControls();
  // Hands the request to the search service and shows its results, or its refusal as an error status.
  void startSearchRequest(SearchRequest request);

  // --- Drop feedback (app/dragfeedback/CMainFrameDropFeedback.cpp) ---
  // Shows the highlight of the area a drop would fill, with the split zones of the pane, or hides it when
  // the answer has none; hides it.
  void showDropFeedback(const DragAnswer& answer);
  void hideDropFeedback();
  DropHighlight* dropHighlight() const { return dropHighlight_; }
  // --- Tab drags (app/tabdrag/CMainFrameTabDrag.cpp) ---
  // What a drop of the dragged tab at the request's point would do.
  DragAnswer answerViewDrag(const DragRequest& request);
  // Runs in place of the platform's drag loop (tests); true when the tab was dropped.
  using ViewDragRunner = std::function<bool(std::unique_ptr<QMimeData>)>;
  void setViewDragRunner(ViewDragRunner runner) { viewDragRunner_ = std::move(runner); }
  // --- Tabs dropped between windows (app/dragout/CMainFrameViewDrop.cpp) ---
  // While a tab is dragged: moves the ghost to the pointer with the hint of a release there ("Release: in a
  // new window" where no window takes the tab); true when the hint was given.
  // The drag shows the platform's cursors, except where the hint is given: there, in place of the cursor
  // of a refused drop, its own cursor of a tab that moves (set on the drag under way).
  bool tabDragFeedback(QPoint screen, bool accepted);
  DragGhost* dragGhost() const { return dragGhost_; }
  // The tab drag under way (also while the test runner stands in for the platform's loop), else null.
  QDrag* tabDrag() const { return tabDrag_; }
  // A tab of another window that may move here: a window of this group that can hear the answer.
  bool takesGroupTab(const DragRequest& request) const;
  // The drop of such a tab: a ticket for the place, sent to the dragging window, which moves the tab
  // here with it. The drop reply text when the dragging window took it, else nothing.
  std::optional<std::u16string> answerViewDrop(const DragRequest& request);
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

  // --- Metrics (app/metricsframe) ---
  // The metric commands of the menus and, while a Metrics View is the active tab, its own commands;
  // false for any other id (and for view commands without an active Metrics View).
  bool onMetricsCommand(std::uint16_t id);
  static bool isMetricsCommand(std::uint32_t id);
  void metricsViewMenu(std::uint32_t viewId, QPoint screen);
  // The tooltip of a Metrics View's tab: its title, interval, up to 12 series and live or paused.
  std::u16string metricsTabTooltip(std::uint32_t viewId) const;
  // A new Metrics View tab (or the open one of the same metrics and set); with `moment` it shows the
  // minute either side of it, paused with the cursor on it. Failures go to the status text.
  void openMetricsView(const MetricsDocumentInit& request, std::optional<std::int64_t> moment, bool split);
  void openMetricsViewFor(const std::u16string& title, const std::vector<MetricDefinition>& metrics,
                          std::uint32_t intervalMs);
  // Every Metrics View's view id and display name, document by document (CMainFrameMetricsAdd.cpp).
  std::vector<std::pair<std::uint32_t, std::u16string>> listMetricsViews() const;
  // What dragged metric keys name now: a collected series, else a definition the settings keep.
  ResolvedMetrics resolveMetrics(const std::vector<std::u16string>& keys) const;
  void addMetricsToView(std::uint32_t viewId, const std::vector<MetricDefinition>& metrics,
                        std::size_t unresolved);
  // Into the given view, else the active or the last used Metrics View, else a new one.
  void showMetrics(const std::vector<MetricDefinition>& metrics, std::optional<std::uint32_t> viewId = {});
  // The chart of the active tab, or null when the active tab shows no Metrics View.
  CMetricsView* activeMetricsView() const;
  CMetricsPanel* metricsPanel() const { return metricsPanel_; }
  // (Re)starts the collection of the METRICS panel's own list.
  void refreshMetricsPanelCollection();
  void setPanelMetrics(const std::vector<MetricDefinition>& metrics, std::int64_t intervalMs);
  std::vector<MetricDefinition> panelMetrics() const;
  void setCounterNameDisplay(std::uint8_t mode);
  void searchMetricsRange();
  // Replaces a Metrics View's metrics; an automatic title follows them.
  Status setDocumentMetrics(MetricsDocument& document, std::vector<MetricDefinition> metrics);
  void refreshMetricsDisplays();
  // Asks for a process and opens (or, `toPanel`, collects in the METRICS panel) its diagnostics.
  void collectProcessMetrics(bool toPanel);
  void pickCounters();
  // The METRICS panel's Add Counters: the picked metrics join the panel's own list.
  void addCountersToPanel();
  // Opens a Metrics View around the time of the record at the active view's caret.
  void showMetricsAround();
  // The user's Metric Sets (metric-sets.json of the data folder; nothing is saved in safe mode).
  MetricSetStore& metricSets();
  // What the metric picker reads from: the provider, the executor of its catalogue tasks, the sets.
  MetricPickerContext metricPickerContext(bool addMode);
  // The Open Metric Set menu: the built-in and the user's sets; the chosen one opens in a view.
  void showMetricSetMenu();
  // A new Metrics View of a picker's or chooser's result, belonging to its Metric Set.
  void openMetricPick(const MetricPick& pick);
  // Save as Metric Set, Save to the view's set and Revert to Saved Set of the active Metrics View.
  void saveViewAsMetricSet(MetricsDocument& document);
  void saveViewToMetricSet(MetricsDocument& document);
  void revertViewToMetricSet(MetricsDocument& document);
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

  // --- Field actions and table export (app/fieldactions, app/tableexport) ---
  // The find a field menu asks for; actions this window cannot carry out are grayed in the menus.
  void runFieldAction(FieldAction action, const std::u16string& name, const std::u16string& value);
  static bool fieldActionAvailable(FieldAction action);
  // The Inspector's record-field menu runs the same field actions.
  void wireInspectorFieldActions(CInspectorView& view);
  // Shows the find bar with the query and finds forward: as a field condition ("level = ERROR"), or as
  // literal text when `fieldQuery` is off.
  void findInDocument(const std::u16string& query, bool fieldQuery = true);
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

  // --- Event-log tabs (CMainFrameEvents.cpp) ---
  // WM_APP + 14: the session of that event-log document published news; it is polled here.
  void OnEventDocumentChanged(std::uint32_t documentId);
  // Opens an event-log source in a tab of the active pane (or the options' pane), or shows its open
  // tab; with `reapplyEventQuery` an open document of the source takes the descriptor's filter and
  // history. Gives the view id; a failure is also shown in the status text.
  Result<std::uint32_t> openEventSourceInTab(const SourceDescriptor& source, const OpenOptions& options);
  // The event view that shows the view state, or null.
  CEventLogView* findEventLogViewOf(std::uint32_t viewId) const;
  // The selected event of the active event tab: the caret row, or the newest row while LIVE.
  struct SelectedEvent {
    bool valid = false;
    std::uint32_t documentId = 0;
    EventRow row;
    std::u16string provider;
    std::uint64_t selectedCount = 0;
    bool reading = false;      // its details are being read
    std::u16string text;       // the message, or the error that stopped the reading
    bool messageInfo = false;  // the message is the event's data: the publisher gave none
    std::optional<EventDetails> details;
  };
  SelectedEvent selectedEvent();
  void eventLogMenu(std::uint32_t viewId, QPoint screen);
  void copyEventPart(std::uint16_t id);
  struct EventPaneText {
    std::u16string heading;
    std::u16string subheading;
    std::u16string body;
  };
  EventPaneText eventDetailsText();
  // The selected event's details as a record (indented XML and fields); null while they are read.
  std::shared_ptr<const CurrentRecord> selectedEventRecord();
  // Copy Fields: one line per field, indented by its depth, name and value separated by a tab.
  std::u16string selectedEventFieldsText();
  // The Inspector's content for the active event tab; nothing when the active tab is no event tab.
  std::optional<InspectorModel> eventTabInspectorModel();
  // Properties of the active event tab's channel or saved log, in a message box.
  void eventLogProperties();
  std::u16string eventTabTooltip(std::uint32_t viewId) const;
  // Opens the tab of a search result's event source and selects the record there, now or once read.
  void openEventSource(std::u16string_view sourceUri, std::uint64_t recordId);
  // The commands of the active event tab; false when the active tab is no event tab or the id is not one.
  bool dispatchEventCommand(std::uint16_t id);
  static bool isEventCommand(std::uint32_t id);
  // Restored event tabs select their saved record once their document has read it.
  void applyPendingEventSelections(std::uint32_t documentId);
  // (CMainFrameEventCopy.cpp) Copy (40020) of the active event tab's selected rows: their messages are
  // asked for first and waited on for at most 15 s; copyEvents continues it on WM_APP + 14 and the tick.
  void startEventCopy();
  void copyEvents();
  // (CMainFrameEventExport.cpp) Export Events (40005, 40169) of the active event tab: every row held,
  // once their messages are in (at most 120 s); runEventExport hands the tab's table to the export.
  void startEventExport();
  void runEventExport(std::uint32_t viewId);
  // (CMainFrameEventFind.cpp) The find of an event tab: starts it for the view and posts the first step
  // (WM_APP + 15), on which every pending event find takes one bounded step; a find that found its event
  // moves the tab's event view to it.
  void runEventFind(std::uint32_t viewId, const FindSettings& query, SearchDirection direction);
  void OnEventFindStep();
  // Posts one WM_APP + 15 unless one is posted already.
  void postDeferredUpdate();
  // (CMainFrameEventFilter.cpp) The filter dialog for the source; its tab takes a changed filter, or a
  // new tab opens with it when none shows the source. Tests answer the dialog in place of the window.
  using EventFilterDialogRunner =
      std::function<std::optional<EventFilter>(const EventLogSource& source, const EventFilter& initial,
                                               const std::vector<std::u16string>& providers)>;
  void setEventFilterDialogRunner(EventFilterDialogRunner run) { eventFilterDialogRunner_ = std::move(run); }
  void editEventFilter(const EventLogSource& source);

  // --- Find bar and find commands (CMainFrameFind*.cpp) ---
  // Find, Find Next and Find Previous; false for any other id.
  bool dispatchFindCommand(std::uint16_t id);
  // CMainFrameAlerts.cpp: Next/Previous Alert and Mark All Alerts as Read; the matches of a document's live
  // alerts handed to the engine.
  bool dispatchAlertCommand(std::uint16_t id);
  // app/alerteditor/CMainFrameAlertDefinitions.cpp: Add Alert and Manage Alerts.
  bool dispatchAlertDefinitionCommand(std::uint16_t id);
  // The text a new alert starts from: a short one-line selection, else the find text of the view.
  FindSettings newAlertText();
  // app/linked/CMainFrameLinkedCommands.cpp: New Linked Window, Open a Copy and Move Tab to New Window.
  bool dispatchLinkedCommand(std::uint16_t id);
  std::optional<bool> linkedCommandAvailable(std::uint32_t id) const;
  void takeLiveAlertMatches(std::uint32_t documentId);
  // Whether the view is a text or event-log tab, the tabs a find works in.
  bool findWorksIn(const ViewState* view) const;
  // Creates the bar once and gives it to the active pane.
  void ensureFindBar();
  // Find (Ctrl+F): opens the bar with the active tab's last query, or a short selection of it.
  void showFindBar();
  // F3 and Shift+F3: the bar's query while it is open, else the tab's last one.
  void findAgain(SearchDirection direction);
  void runFind(const FindSettings& query, SearchDirection direction);
  // The bar's status line from the tab's find state and match count.
  void findStatusText(std::uint32_t viewId);
  // WM_APP + 3: a find or count job of the view made progress or ended.
  void OnDocumentStateChanged(std::uint32_t viewId);
  // The active tab changed or the panes were laid out again: the bar moves to the active pane and
  // shows the new tab's query and state.
  void syncFindBar();
  // The search text of an open request, once the view is placed (without a position: from the top).
  void applyOpenSearch(std::uint32_t viewId, const IpcCommand& command, bool positioned);
  // The rows per page of the tab's tail or event-log view; 40 without either.
  std::uint32_t rowsPerPageOf(std::uint32_t viewId) const;
  // The tail view that shows the tab, or null.
  CTailView* findTailViewOf(std::uint32_t viewId) const;
  // The tail view of the active view, or null.
  CTailView* activeTailView() const;
  // The record under the active view's caret, read again only when the caret leaves it or it may have
  // grown; null without an active document.
  std::shared_ptr<const CurrentRecord> currentRecord();
  // Null until the first Find.
  CSearchBar* findBar() const { return searchBar_.get(); }

  // --- AI investigation activity (app/aitrace, app/aireports) ---
  // Creates the trace service once, with its journals in AiInvestigations of the data folder unless
  // memory only is set or the window runs in safe mode; recording follows mcp.trace.record.
  void startInvestigationTrace();
  void followTraceRecordSetting();
  // At close: every open investigation ends and the journals are closed.
  void endInvestigationTraces();
  const std::shared_ptr<InvestigationTraceService>& investigationTrace() const { return investigationTrace_; }
  bool isInvestigationCommand(std::uint32_t id) const;
  bool dispatchInvestigationCommand(std::uint32_t id);
  void showInvestigationActivity();
  void exportInvestigationReport(QWidget* owner, const InvestigationInfo& info,
                                 const InvestigationReportOptions& options);
  void exportInvestigationReportCommand();
  InvestigationReportContext investigationReportContext();

  // Reached by tests and the panes.
  CWorkspaceView* workspaceView() const { return workspaceView_; }
  CStatusStrip* statusStrip() const { return statusStrip_; }
  const WindowStartRequest& startRequest() const { return *start_; }

  // --- AI access and AI data protection (app/aiaccess/CMainFrameAiAccess.cpp,
  // app/aiprotection/CMainFrameAiProtection.cpp); only the user changes them, here. ---
  static bool isAiAccessCommand(std::uint32_t id);
  bool dispatchAiAccessCommand(std::uint16_t id);
  // Enabled and checked of the Tools menu's AI items; nothing for other ids.
  std::optional<std::pair<bool, bool>> aiAccessMenuState(std::uint32_t id) const;
  void toggleAiAccess();
  void toggleAiFormatSave();
  void editAiAccessRules(QWidget* owner = nullptr);
  void applyAiAccessRules(const std::vector<AiAccessRule>& rules);
  void onAiAccessAction(AiAccessAction action, const std::vector<std::u16string>& paths, bool folders,
                        std::u16string_view place);
  AiAccessView aiAccessView(const std::u16string& path, bool isFolder);
  const std::vector<AiAccessRuleState>& aiAccessRuleStates();
  // (app/aitrace/CMainFrameInvestigationCalls.cpp) The Deny rule that excluded one of a refused call's
  // paths, by the rules in force; none when no exclusion covers them.
  std::optional<AiAccessRule> decidingDenyRule(const std::vector<std::u16string>& paths);
  std::u16string aiAccessNotice() const;
  std::vector<AiProtectionRule> loadAiProtectionRules(std::u16string* problem);
  void editAiDataProtection();
  // (app/aiaccess/CMainFrameAiAccessReport.cpp) Tools > Generate AI Access Report...: what an AI client
  // may access now, from the same state tool calls are judged under.
  AiAccessState aiAccessStateNow();
  // What decides what AI clients may do and read: the settings, safe mode, the rules, the consents, the
  // data protection and the forensic session, as the given environment of the moment has them.
  void readMcpPermissions(const mcp::InvestigationEnvironment& environment, AiAccessState& state);
  void saveAiAccessReport();
  // Picks the report's file in place of the save dialog; tests set it. Nothing: cancelled.
  std::function<std::optional<std::u16string>(const std::u16string& proposed)> chooseAiReportFile;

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
  // app/fieldactions: the Record pane's field actions and its export.
  void wireRecordPaneActions(CLineView& view);
  RecordPaneTarget recordPaneTarget();
  CurrentPosition currentPosition();
  void selectInActiveView(std::uint64_t anchor, std::uint64_t caret);
  void stepRecordPane();
  // app/output/CMainFrameOutput.cpp, app/problems/CMainFrameProblems.cpp: two views of the panel.
  void addOutputView();
  void addProblemsView();
  void addMetricsPanel();
  void addIncidentsView();
  void addAlertsView();
  // CMainFrameSearch.cpp: the search tool views of the panel, and the searches of the last run.
  void addSearchViews();
  void restoreSearches();
  // CMainFrameEditCommands.cpp: the line copy family of the log view, and the record at the caret.
  void runLineCommand(std::uint16_t id);
  void copyCurrentRecord();
  // CMainFrameSidePanels.cpp: the shell layout with the centre pane and the Inspector panel; the
  // Inspector's step of the status strip refresh.
  QWidget* createShellLayout(QWidget* parent);
  // app/topchrome/CMainFrameTopChrome.cpp: the toolbar row, and its search box once (timer 10).
  QWidget* createTopChrome(QWidget* parent);
  void createTopChromeSearchBox();
  void onSidePanelCommand(int command);
  void stepInspector();
  // CMainFrameFind.cpp, CMainFrameFindPlace.cpp
  void placeFindBar();
  // The active view's selection as one line of text of at most `maxBytes`; empty for none, a longer one
  // or one that spans lines.
  std::u16string selectionPrefill(std::uint32_t viewId, std::uint64_t maxBytes);
  void runFindIn(std::uint32_t viewId, const FindSettings& query, SearchDirection direction);
  std::uint64_t findStartOf(std::uint32_t viewId);
  void revealFoundMatch(std::uint32_t viewId);
  void showDataStart(std::uint32_t viewId);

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
  // Linked windows and tab transfers; made on first use (app/linked/LinkedWindowState.h).
  struct LinkedWindowState;
  LinkedWindowState& linkedState();
  const LinkedWindowState* linkedStateIfAny() const { return linkedState_.get(); }
  std::shared_ptr<LinkedWindowState> linkedState_;

  // Flags.
  bool exiting_ = false;
  bool destroyed_ = false;
  std::shared_ptr<std::atomic<bool>> alive_;
  std::shared_ptr<std::atomic<bool>> metricsPosted_;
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
  std::unique_ptr<AlertDefinitionStore> alertStore_;
  std::vector<AlertDefinition> alertDefinitions_;  // the alert engine's list; empty in safe mode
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
  std::uint32_t lastMetricsView_ = 0;  // the Metrics View used last, for Add to Metrics View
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
  CTopChrome* topChrome_ = nullptr;
  DropHighlight* dropHighlight_ = nullptr;
  DragGhost* dragGhost_ = nullptr;
  std::u16string tabDragCaption_;
  // A dragged tab over this window: the answer, its highlight and label; on a drop, the move recorded.
  // The tab menu's move entries (app/tabmenu): Move to New Split, Move to Pane (the menu ids of its
  // entries and their panes), Move to New Window, Move to Window.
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
  // The id a tab drag of this window carries and the place another window answered it with.
  std::u16string issueTabDragId();
  std::optional<ViewDropTicket> takeTabDropReply();
  std::u16string viewDropPipe(const std::u16string& instance) const;
  ViewDragRunner viewDragRunner_;

  // Searches: the tool views (owned by the panel), the search list's
  // change counter of the last copy to the settings and the active jobs last counted.
  CAdvancedSearchView* advancedSearchView_ = nullptr;
  CSearchResultsView* searchResultsView_ = nullptr;
  std::uint64_t searchChangeSeen_ = 0;
  std::uint64_t activeJobsSeen_ = 0;
  bool savedSearchesLoaded_ = false;
  SearchDialogs searchDialogs_;
  std::unique_ptr<ExportService> tableExport_;

  // The bottom tool panel: made on first need; its Record view is owned by the panel.
  CToolPanel* toolPanel_ = nullptr;
  CLineView* lineView_ = nullptr;
  COutputView* outputView_ = nullptr;
  CProblemsView* problemsView_ = nullptr;
  CMetricsPanel* metricsPanel_ = nullptr;
  std::uint64_t panelConsumer_ = 0;  // collects the METRICS panel's own list while registered
  bool panelConsumerRegistered_ = false;
  std::u16string panelMessage_;
  std::shared_ptr<MetricSetStore> metricSets_;  // made on first use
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

  // Event tabs: the one go-to-record waiting for its tab to read the record, the restored tabs' saved
  // selections, and the details last asked for (document, record) so that a failure is not asked again.
  struct PendingEventGoTo {
    bool active = false;
    std::uint32_t documentId = 0;
    std::uint64_t recordId = 0;
  };
  PendingEventGoTo pendingEventGoTo_;
  bool eventFindStepPosted_ = false;
  struct PendingEventSelection {
    std::uint32_t documentId = 0;
    std::uint32_t viewId = 0;
    std::uint64_t recordId = 0;
  };
  std::vector<PendingEventSelection> pendingEventSelections_;
  std::pair<std::uint32_t, std::uint64_t> eventDetailsAsked_{0, 0};
  using EventRecordKey = std::tuple<std::uint32_t, std::uint32_t, std::uint64_t, std::uint64_t>;
  EventRecordKey eventRecordKey_{0, 0, 0, 0};
  std::shared_ptr<const CurrentRecord> eventRecord_;
  // The one copy of event rows waiting for their messages.
  PendingEventCopy pendingEventCopy_;
  EventFilterDialogRunner eventFilterDialogRunner_;

  // The one Go To Time waiting for its answer from a document's time job.
  struct PendingGoToTime {
    bool active = false;
    std::uint32_t documentId = 0;
    std::uint32_t viewId = 0;
    RecordTime typed;
  };
  PendingGoToTime pendingGoToTime_;
  GoToDialogRunner goToDialogRunner_;

  NumberedTimers timers_;

  // The find bar, owned here whichever pane hosts it; the tab whose query it shows.
  std::unique_ptr<CSearchBar> searchBar_;
  std::uint32_t findBarView_ = 0;

  // Alerts: the actions use the notifier and the engine the actions, so they are declared in that order.
  std::unique_ptr<TrayNotifier> alertNotifier_;
  std::unique_ptr<INotificationService> trayNotifications_;  // the alerts' way to notifyThroughTray
  std::vector<std::unique_ptr<IAlertAction>> alertActions_;
  std::unique_ptr<AlertEngine> alertEngine_;
  std::unique_ptr<AlertHistory> alertHistory_;
  // The live alert scanner of each open document that has live alerts.
  std::map<std::uint32_t, std::shared_ptr<LiveAlertScanner>> liveAlertScanners_;
  std::vector<std::u16string> alertDefinitionProblems_;  // the keys listed by refreshAlertDefinitionProblems

  // Incidents: the store opens in the background; the service exists only while the store is usable.
  std::shared_ptr<IncidentStore> incidentStore_;
  struct IncidentStoreOpening;
  std::shared_ptr<IncidentStoreOpening> incidentStoreOpening_;
  std::shared_ptr<IncidentService> incidentService_;
  CIncidentsView* incidentsView_ = nullptr;
  std::array<std::uint64_t, 4> incidentCounts_{};
  std::vector<std::pair<std::uint64_t, std::u16string>> eventIncidents_;
  std::vector<std::pair<std::u16string, std::uint64_t>> incidentJobs_;  // occurrence id, job id
  std::vector<std::uint64_t> pendingEvidenceLogs_;  // operation numbers of Open Evidence as Log
  std::u16string alertHistoryHealthShown_;          // the history's failure last reported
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
  // AI access: the rule states of the explorer texts, built again when stale or older than 30 seconds;
  // the AI data protection rules a Forensic Mode session saved, kept for the session.
  std::vector<AiAccessRuleState> aiAccessStates_;
  std::int64_t aiAccessStatesBuilt_ = 0;
  bool aiAccessStatesStale_ = true;
  std::optional<std::vector<AiProtectionRule>> sessionProtectionRules_;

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
  std::shared_ptr<PersistenceBroker> investigationBroker_;
  std::shared_ptr<InvestigationTraceService> investigationTrace_;
  std::shared_ptr<TracedCallRecorder> tracedCalls_;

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
  // --- MCP over HTTP (app/mcphttp/CMainFrameMcpHttp.cpp) ---
  // Brings the listener in line with the mcp.http settings: at the start-up continuation and whenever
  // settings under mcp. are applied.
  void applyMcpHttp();
  // Answers every waiting call, then stops the listener; nothing when it does not run.
  void stopMcpHttp();
  // WM_APP + 23: the calls queued by connection threads, answered on the window thread.
  void OnMcpHttpActivity();
  // Empty on success, else the failure text.
  std::u16string regenerateMcpHttpToken();
  std::u16string mcpHttpAddress();
  // Read or made once, then kept; nothing when it could not be (the output log says why).
  std::optional<std::string> mcpHttpToken();
  const McpHttpStatus& mcpHttpStatus();

 private:
  McpHttpRuntime& mcpHttpRuntime();
  std::unique_ptr<McpHttpRuntime> mcpHttp_;
};

}  // namespace qv::app
