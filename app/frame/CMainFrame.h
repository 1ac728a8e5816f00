#pragma once
// The top-level window of the window role. One process has exactly one; it is constructed from the
// start request, created (the services and panes, CMainFrameCreate.cpp), shown by the window role,
// and lives until its window is destroyed and the event loop ends. It owns the workspace, every
// service the window needs and the panes (FrameState.h), and the components, one per feature
// (FrameComponents.h). Document views never hold a frame pointer: they reach it through IViewHost; tab
// group panes through ITabGroupHost; requests from other processes arrive through FrameIpcHost.
//
// The methods are spread over files by concern (CMainFrame*.cpp); each block below names its file.
// Background work never calls the frame: it posts a FrameMessage (app/framehost/events/FrameMessages.h) and
// checks the shared alive flag first.

#include <QMainWindow>
#include <QPoint>
#include <QRect>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/closing/CloseChoice.h"
#include "app/commands/CommandIds.h"
#include "app/framehost/components/FrameServices.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "app/framehost/events/FrameMessages.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/FrameProblem.h"
#include "app/framehost/reports/IProblemSink.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/views/logview/IViewHost.h"
#include "core/settings/Settings.h"
#include "ipc/dispatch/IIpcRequestHost.h"
#include "ui/tabgroup/ITabGroupHost.h"
#include "workspace/layout/WorkspaceTarget.h"

class QFont;
class QMenu;

namespace qv {
class ArchiveMemberJobs;
class DocumentSession;
class JobList;
class TaskExecutor;
class Workspace;
struct CurrentRecord;
struct RenderContext;
struct TabView;
struct ViewState;
}  // namespace qv

namespace qv::app {

class CommandTable;
struct CurrentPosition;
class ExportService;
class FrameComponents;
struct FrameState;
class AlertsComponent;
class CCenterPane;
class CShellLayout;
class CStatusStrip;
class CTailView;
class CWorkspaceView;
class JobsComponent;
class MonitoringComponent;
class ProblemsComponent;
class SessionComponent;
class StatusComponent;
class ToolPanelComponent;

class CMainFrame : public QMainWindow,
                   public IViewHost,
                   public ITabGroupHost,
                   public IStatusSink,
                   public IStatusStrip,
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
  // The deferred settings save and the notification-area refresh.
  static constexpr std::int64_t kSettingsSaveDelayMs = 1500;
  static constexpr std::int64_t kTrayRefreshDelayMs = 250;

  // Constructs the state and the components without creating any window or service.
  explicit CMainFrame(WindowStartRequest& start);
  ~CMainFrame() override;

  // --- Creation (CMainFrameCreate.cpp) ---
  // Window creation: the window's class name, title and geometry, then OnCreate. False when OnCreate
  // refused (the window role then ends with 5).
  bool createWindow(const std::optional<QRect>& rect);
  // 0 when the window may be created, -1 when not.
  int OnCreate();
  // Makes evidence and file fingerprints and registers their commands, once the role is known
  // (CMainFrameEvidenceHost.cpp).
  void createEvidenceComponents();
  void createEventTabs();  // CMainFrameEventTabs.cpp

  // --- The window's identity and services (CMainFrameAccessors.cpp) ---
  // Before OnCreate this reads Standalone.
  WindowRole windowRole() const;
  std::uint32_t dpi() const;
  // The socket of the main window of this process's instance scope (a linked window reports there).
  const std::u16string& mainPipeName() const;
  const std::u16string& instanceId() const;
  const std::u16string& groupId() const;
  const WindowStartRequest& startRequest() const;
  // The window's services as the components take them, each by name.
  FrameServices frameServices();
  bool windowActive() const;
  bool exiting() const;
  const std::shared_ptr<std::atomic<bool>>& aliveFlag() const;
  Settings& settings() override;
  TaskExecutor* backgroundExecutor() const override;
  TaskExecutor* normalExecutor() const override;
  // The components' commands: consulted before the window's own.
  CommandTable& commandTable();
  // The window's one list of background jobs; changed only on the window thread.
  JobList& jobList();
  // Opening archive entries ("archive::entry") and compressed logs as tabs, on the background executor.
  ArchiveMemberJobs* archiveJobs() const;
  CWorkspaceView* workspaceView() const;
  CStatusStrip* statusStrip() const;
  CShellLayout* shellLayout() const;
  CCenterPane* centerPane() const;
  // The exports of the window's lists, attached on first use (CMainFrameTableExport.cpp).
  ExportService& tableExport();

  // --- View host (CMainFrameViewHost.cpp, CMainFrameTabMenu.cpp) ---
  Workspace* workspace() override;
  const RenderContext* renderContext() const override;
  const Settings& settings() const override;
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
  // The workspace view, title, status and timers after the layout or the active tab changed.
  void refreshWorkspaceView();
  // A view's tail state, kept across its tab's moves and stored back from it.
  TabView& tailStateOf(std::uint32_t viewId);
  void storeTailState(std::uint32_t viewId);
  bool notificationsOff() const;

  // --- Tab groups (CMainFrameTabHost.cpp) ---
  std::optional<PaneTabs> findPane(std::uint32_t paneId) const override;
  void activateDocument(std::uint32_t viewId) override;
  // The document's first tab in front, as an alert or its event leads to it; false when it has none.
  bool activateDocumentTab(std::uint32_t documentId);
  std::u16string displayNameOf(std::uint32_t viewId) const override;
  DocumentKind documentKind(std::uint32_t viewId) const override;
  bool tabLive(std::uint32_t viewId) const override;
  TabBadges tabBadges(std::uint32_t viewId) const override;
  void closeTab(std::uint32_t viewId) override;
  void startTabDrag(std::uint32_t viewId) override;
  void activatePane(std::uint32_t paneId) override;
  void previousFilesMenu(std::uint32_t viewId, QPoint screen) override;

  // --- The active view (CMainFrameViewCommands.cpp, CMainFrameTailViews.cpp) ---
  // The active tab's view and its document; null without one.
  ViewState* activeView() const override;
  DocumentSession* activeDocument() const override;
  // Closes every tab and every source the window reads.
  void closeAllViews();
  // Closes the other tabs of the active tab's pane, or only those after it.
  void closeOtherViews(bool toTheRight);
  void splitActiveView(bool down);
  // Moves every tab of the active pane into another pane and removes the active pane.
  void closeSplit();
  // The next (+1) or previous (-1) tab of the active pane, wrapping around.
  void stepTab(int step);
  // Next Pane (+1) and Previous Pane (-1): the focus moves around the ring of the workspace view, the
  // bottom tool panel and the Inspector, as far as they are shown.
  void focusNextPane(int step);
  // The commands on the active log view (go to, display options, encodings); false for any other id.
  bool dispatchViewCommand(std::uint16_t id);
  // The page and the caret of the active log view to the data's start, or to its end.
  void goToDocumentEdge(bool end);
  // Line Numbers (true) or Observation Time (false), of the active tab and of new views.
  void toggleViewOption(bool lineNumbers);
  // 1 go live, 0 pause, 2 toggle.
  void setLiveMode(int mode);
  // The About dialog, modal over the window.
  void showAbout();
  // Reads the active document in another encoding choice (0 automatic); its views start over.
  void setEncoding(std::uint8_t choice);
  // Moves the active tab into a new pane beside its own (placements 1-4 of the layout).
  void moveActiveTabBeside(TabPlacement placement);
  // Every move of a tab between panes or beside its own ends here: the layout changes, the moved view is
  // active and focused, and the log says what the move cost.
  TabMoveResult moveTabInWindow(std::uint32_t viewId, const WorkspaceTarget& target);
  // The rows per page of the tab's tail or event-log view; 40 without either.
  std::uint32_t rowsPerPageOf(std::uint32_t viewId) const;
  // The tail view that shows the tab, or null.
  CTailView* findTailViewOf(std::uint32_t viewId) const;
  // The tail view of the active view, or null.
  CTailView* activeTailView() const;
  // The record under the active view's caret, read again only when the caret leaves it or it may have
  // grown; null without an active document.
  std::shared_ptr<const CurrentRecord> currentRecord();
  // The position of the active view's caret: line and column once known.
  CurrentPosition currentPosition();

  // --- Requests from other processes (CMainFrameIpc.cpp; the adapter hosts/windows/FrameIpcHost) ---
  // Carries out one request exactly as one received from another process.
  void handleIpcCommand(const IpcCommand& command);
  // WM_APP + 5: drains the coordinator's queue.
  void OnIpcRequests();
  void openFiles(const IpcCommand& command);
  void openEventLog(const IpcCommand& command);  // CMainFrameEventTabs.cpp
  void showRequestedFolder(const IpcCommand& command);
  // Advanced Search set up for the folder's file names or contents; a non-empty text starts the search.
  void prefillFolderSearch(const std::u16string& folder, bool contents, const std::u16string& text,
                           bool recursive);
  void showOpenFilesDialog();
  void showOpenFolderDialog();
  void reloadCustomFormats(bool onlyWhenChanged);
  void bringToFront();
  void updateTrayIcon();
  bool sendToTray();
  // Behind the notification-area icon; without one the window is only minimised, and false.
  bool hideToNotificationArea();
  void redrawTabStrips();
  void scheduleSettingsSave() override;
  // Written only under the configuration lock; false when nothing was written.
  bool saveSettings(bool force);
  // The forced save whose failure a waiting sender is told.
  Status saveSettingsNow();
  // (CMainFrameApplySettings.cpp) A settings record read from the file takes the place of this window's,
  // and what changed takes effect (the theme, the view font, MCP over HTTP for a changed "mcp." key...);
  // gives how many settings changed.
  std::size_t applySettings(Settings read);

  // --- Messages and timers (CMainFrameMessages.cpp, CMainFrameTimers.cpp, CMainFrameBackground.cpp) ---
  // Routes the posted FrameMessages to their handlers; a number without a handler is dropped.
  void OnFrameMessage(FrameMessage message, std::uint64_t value);
  // The window's own state changes, as Qt reports them. `sizeType`: 0 restored, 1 minimised, 2 maximised.
  void OnSize(int sizeType);
  void OnActivate(bool active);
  // "ImmersiveColorSet" when the desktop's colour scheme changed.
  void OnSettingChange(const std::u16string& name);
  void OnDpiChanged(std::uint32_t dpi);
  // The message font and the fixed-pitch font at the window's dpi, handed to the controls that take a
  // font of their own (the find bar, the Explorer's text controls); made at creation and on a dpi change.
  void recreateFrameFonts();
  const QFont& frameFont() const;
  // The window's own timers (CMainFrameTimers.cpp), made by the constructor; stopTimers stops them
  // and every component's as the window closes.
  void makeFrameTimers();
  void stopTimers();
  // Every second.
  void onTick();
  // The settings saved in `delayMs` (a later call moves the save); the notification area refreshed.
  void scheduleSettingsSave(std::int64_t delayMs);
  void scheduleTrayRefresh(std::int64_t delayMs);
  // Once the window is up: the previous session, then the requests of the command line and those held.
  void restoreSessionAtStart();
  // WM_APP + 2: the document's jobs made progress; its views update.
  void OnDocumentChanged(std::uint32_t documentId);
  // WM_APP + 16: new metric samples; the visible Metrics views repaint.
  void OnMetricsUpdate();
  void openMonitoredSources();
  // The job-list entries of the work that evidence captures, incident captures and hash batches do on
  // their own follow that work; the job views refresh when an entry changed (CMainFrameEvidenceHost.cpp).
  void refreshJobProgress();

  // --- Commands and menu states (app/frame/commands/) ---
  // Menu items, accelerators and context menus end here with their command id. An id of a feature this
  // window does not have yet shows an error status.
  void dispatchCommand(std::uint16_t id);
  // Whether the command belongs to a feature this window has; the menus gray the rest.
  bool commandAvailable(std::uint32_t id) const;
  // A popup of the main menu is about to open: refills the recent lists and sets every known item's
  // grayed and checked state from the active tab, the settings and the window's role.
  void OnInitMenuPopup(QMenu* popup);
  // Runs a popup of command items at a screen point and dispatches the one chosen.
  void trackCommandMenu(QMenu& menu, QPoint screen);
  // A menu shown outside the menu bar gets the same item states when it or a submenu opens.
  void watchMenuStates(QMenu& menu);
  // Commands cmd::kHeapReport and cmd::kHeapReportCompacted: one heap report line in the diagnostics file,
  // after giving free memory back to the system with `compact`; nothing while the file is closed.
  void writeHeapReport(bool compact);

  // --- Key filter (CMainFrameFilter.cpp) ---
  // Runs for every key of the application before it reaches its widget or a shortcut; true when the
  // frame consumed it. Keys of other top-level windows and every other event pass untouched.
  bool PreTranslateMessage(QObject* target, QEvent* event);
  // Whether the widget lies in a dialog owned (at any depth) by this window, or in its Format Studio
  // or a dialog of the studio.
  bool ownsDialogOf(const QWidget* widget) const;

  // --- Status strip and Problems (CMainFrameSinks.cpp): a feature's message or report lands there ---
  void setStatus(const std::u16string& text) { setStatus(text, false); }
  void setStatus(const std::u16string& text, bool problem) override;
  void setStatusAtCaret(const std::u16string& text, bool problem, std::uint64_t caret) override;
  void updateStatusStrip() override;
  void requestStatusStripRefresh() override;
  void setProblem(FrameProblem problem, bool onlyIfAbsent = false) override;
  void clearProblem(const std::u16string& key) override;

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

  // --- Exit and shutdown (CMainFrameExit.cpp) ---
  // Asks the close question; gives the button chosen (CloseChoice.h) and whether the box was checked.
  using CloseQuestion = std::function<int(const CloseDecision&, bool& remember)>;
  // Tests answer the question in place of the dialog.
  void setCloseQuestion(CloseQuestion ask);
  RunningWork runningWork() const;
  // The close decision; `explicitExit` for the Exit command and the tray's Exit.
  void confirmClose(bool explicitExit);
  void exitApplication(bool userDecision);
  void OnDestroy();
  void stopBackgroundWork();
  // The desktop session ends (the session manager asks to save, or SIGTERM arrives): the settings are
  // saved even without the configuration lock, then the workspace; with `ending` the window then exits.
  void OnEndSession(bool ending);
  // settings.window.placement from the window as it is now: its normal (restored) rectangle, whether it
  // is maximised, and the screen's DPI.
  void takeWindowPlacement();

  // The window's own state and its components (FrameState.h, FrameComponents.h), for app/frame/ alone:
  // the adapters in app/frame/hosts reach the window's members through them.
  FrameState& state() const { return *state_; }
  FrameComponents& components() const { return *components_; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // CMainFrameCreate.cpp
  void createServices();
  void createPanes();
  // Two background workers for folder walks, made on first use and kept for the frame's life.
  TaskExecutor* auxiliaryExecutor();
  void installMenuAndAccelerators();
  // CMainFrameFilter.cpp: the key filter on the application, from creation to destruction.
  void installMessageFilter();
  void removeMessageFilter();
  // CMainFrameExit.cpp
  void shutdownServices();
  // The view fonts made anew from the face, size and line spacing of the settings (CMainFrameViewHost.cpp).
  void applyFont();
  // CMainFrameShellLayout.cpp: the shell layout with the centre pane and the side panels.
  QWidget* createShellLayout(QWidget* parent);

  // The tab menu's move entries (CMainFrameTabMenu.cpp): Move to New Split, Move to Pane (the menu ids
  // of its entries and their panes), Move to New Window, Move to Window.
  std::vector<std::pair<int, std::uint32_t>> appendTabMoveMenus(QMenu& menu, std::uint32_t viewId);
  void moveTabToPane(std::uint32_t viewId, std::uint32_t paneId);

  // Declared first, released last: the components report to the window's state until they are gone.
  std::unique_ptr<FrameState> state_;
  std::unique_ptr<FrameComponents> components_;
};

}  // namespace qv::app
