#pragma once
// The model behind the window's tabs and splits: every open document, every view of a document (one
// view is one tab), the layout tree that places the tabs in panes, and the caption of each tab.
// Everything that opens, closes, activates or moves a tab goes through it; it is created, used and
// destroyed on the window thread. Background work reaches the window only through the callbacks, which
// stay silent once the workspace stops.
// Metrics documents are collected by the workspace's metric service, which samples on the second
// executor.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Checked.h"
#include "core/base/Result.h"
#include "core/settings/Settings.h"
#include "documents/session/DocumentSession.h"
#include "eventlog/session/EventLogSession.h"
#include "metrics/document/MetricsDocument.h"
#include "metrics/provider/IMetricProvider.h"
#include "metrics/service/MetricService.h"
#include "search/service/SearchService.h"
#include "workspace/jobs/EventFinds.h"
#include "workspace/jobs/ViewJobs.h"
#include "workspace/layout/LayoutTree.h"
#include "workspace/model/ViewState.h"
#include "workspace/open/DocumentOpenParameters.h"
#include "workspace/open/OpenOptions.h"
#include "workspace/transfer/LayoutSnapshotNode.h"

namespace qv {

class TaskExecutor;
struct RecordSnapshot;

struct WorkspaceOpenResult {
  std::uint32_t documentId = 0;
  std::uint32_t viewId = 0;
  std::uint32_t paneId = 0;
  bool reused = false;  // an open document was found and shown
};

class Workspace {
 public:
  enum class State : std::uint8_t { Running = 0, Stopping = 1, Stopped = 2 };

  struct Callbacks {
    std::function<void(std::uint32_t documentId)> documentChanged;
    std::function<void(std::uint32_t viewId)> viewJobProgress;
    std::function<void(std::uint32_t documentId)> eventDocumentChanged;
    std::function<void()> searchesChanged;
    std::function<void()> metricsChanged;
    // What the search service reports to and asks of the window; the workspace sets its notifier
    // (`searchesChanged`) and the limits the settings give.
    SearchService::Setup searches;
  };

  // Without a metric provider the workspace reads this system's counters (/proc and /sys).
  Workspace(const Settings& settings, TaskExecutor& firstExecutor, TaskExecutor& secondExecutor,
            Callbacks callbacks, std::shared_ptr<IMetricProvider> metricProvider = nullptr);
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  // After it every open fails with "workspace stopping" and no callback leaves the workspace.
  void stop();
  // stop, then everything that runs ends; gives the milliseconds spent closing event logs.
  std::uint64_t shutdown();
  State state() const { return state_; }

  // The defaults new views and sessions take; the window hands its copy over when they change.
  void setSettings(const Settings& settings) { settings_ = settings; }
  const Settings& settings() const { return settings_; }
  void setCustomFormats(std::shared_ptr<CustomFormatStore> formats) { customFormats_ = std::move(formats); }
  const std::shared_ptr<CustomFormatStore>& customFormats() const { return customFormats_; }
  void setFolderConfigurations(std::shared_ptr<LocalConfigStore> store) {
    folderConfigurations_ = std::move(store);
  }
  const std::shared_ptr<LocalConfigStore>& folderConfigurations() const { return folderConfigurations_; }
  // What a file opened with no choices of its own is read with (encoding, the custom formats, the
  // user-defined formats' choices, line limit): readers of files outside a tab read them as a tab would.
  ScanReadOptions scanReadOptions() const;
  // The same for the search's folder scans.
  scan::FolderOpenOptions defaultOpenOptions() const;

  // The searches of the window; `searchesChanged` is its notifier, and the window thread then pumps it.
  SearchService& searchService() { return *searchService_; }
  // Samples the counters of the metrics documents; `metricsChanged` is its notifier.
  MetricService& metricService() { return *metricService_; }
  // What the metric service reads counters through; the pickers browse it.
  const std::shared_ptr<IMetricProvider>& metricProvider() const { return metricProvider_; }

  // How event-log documents reach their channels; the owner hands in its factory before opening any.
  void setEventChannelFactory(EventChannelFactory factory) { eventChannelFactory_ = std::move(factory); }
  const EventChannelFactory& eventChannelFactory() const { return eventChannelFactory_; }

  // Lookups; none changes anything.
  DocumentSession* findEntryById(std::uint32_t documentId) const;
  // The event-log document of that id, or null.
  EventLogSession* findEntry(std::uint32_t documentId) const;
  // The metrics document of that id, or null.
  MetricsDocument* documentById(std::uint32_t documentId) const;
  DocumentKind documentKind(std::uint32_t documentId) const;
  ViewState* findView(std::uint32_t viewId);
  const ViewState* findView(std::uint32_t viewId) const;
  // The record a view shows: the selected event of an event tab (stale when the tab was reloaded since
  // the view last showed it; "No event is selected" when none is, or it is gone or a marker row), the
  // record at a file view's caret, or a record that is not `ok` for any other view.
  RecordSnapshot currentRecordOfView(std::uint32_t viewId);
  ViewState* activeView();
  std::u16string displayNameOf(std::uint32_t viewId) const;
  std::vector<std::uint32_t> viewsOfDocument(std::uint32_t documentId) const;
  std::vector<std::uint32_t> fileDocumentIds() const;
  std::vector<std::uint32_t> eventDocumentIds() const;
  std::vector<std::uint32_t> listDocuments() const;
  // The lowest id of an open event-log document of the same source.
  std::optional<std::uint32_t> findEventSource(const EventLogSource& source) const;
  // The lowest id of a metrics document whose set has the same key (metricSetKey) as `set`.
  std::optional<std::uint32_t> findMetricsDocument(const MetricsDocumentInit& set) const;
  // The most rows a paused view of the event-log document held that have left it since; 0 when none.
  std::uint64_t rowsLeftByPausedViews(std::uint32_t documentId) const;
  std::optional<std::uint32_t> findDocumentByIdentity(const FileIdentity& identity) const;
  // The lowest id whose path equals `path` and that shows no archive entry.
  std::optional<std::uint32_t> findOpenDocument(std::u16string_view path) const;
  // The session whose path (for an archive entry, "archive::entry") equals `key`.
  DocumentSession* sessionByPath(std::u16string_view key) const;
  std::uint64_t estimatedMemoryBytes() const;
  // The folder configuration files the file documents' formats were chosen with (those probed and
  // missing too, so that a new one is noticed): each path once, in document order.
  std::vector<std::u16string> folderConfigPaths() const;
  // Given fresh stamps of such files, every document that depends on one whose existence, write time
  // or size differs chooses its format again; their ids, ascending. A path not in `states` is unchanged.
  std::vector<std::uint32_t> reapplyFolderConfigs(const std::vector<LocalConfigStamp>& states);
  std::uint32_t activePaneId() const { return activePaneId_; }
  const LayoutTree& layout() const { return layout_; }

  DocumentOpenParameters openParameters(const OpenOptions& options) const;

  // Opening and views.
  Result<WorkspaceOpenResult> openDocument(std::u16string_view path, const OpenOptions& options);
  Result<WorkspaceOpenResult> attachSource(const SourceDescriptor& source, const OpenOptions& options);
  // An archive entry whose bytes `source` gives; options.member names it.
  Result<WorkspaceOpenResult> openVirtual(std::unique_ptr<FileSource> source, const OpenOptions& options);
  std::uint32_t createViewState(std::uint32_t documentId, std::uint32_t paneId, bool startPaused);
  std::optional<std::uint32_t> addView(std::uint32_t documentId, std::uint32_t paneId);
  // Whether the pane can be split, refused with why (the workspace file holds at most 64 panes nested 16
  // splits deep); splitView and splitPane refuse the same way, so every layout saved reads back.
  Checked<void> checkSplit(std::uint32_t paneId) const;
  // Whether a further tab can open, refused with why (the file holds at most 256).
  Checked<void> checkNewTab() const;
  std::optional<std::uint32_t> splitView(std::uint32_t viewId, std::uint8_t orientation);
  // Only for a view of a metrics document: takes the state's view part (live, end, span, cursor, range,
  // selected, fit, hidden), without a selected series past the document's and without hidden series
  // the document does not have. False when it is no such view.
  bool applyMetricsViewState(std::uint32_t viewId, const MetricsViewState& state);
  std::optional<std::uint32_t> activateDocument(std::uint32_t viewId);
  // Sends a view to `range`: stores it as the view's target with `mode` and `data`, puts caret and
  // anchor at its start, pauses the view, scrolls it so that the start shows within `rowsPerPage`
  // lines and activates the tab. Null when the view or its document is gone.
  ViewState* goToPosition(std::uint32_t viewId, ByteRange range, std::uint8_t mode, std::uint64_t data,
                          std::uint32_t rowsPerPage);
  std::optional<std::uint32_t> activatePane(std::uint32_t paneId);
  TabMoveResult moveTab(std::uint32_t viewId, const WorkspaceTarget& target);
  // A new empty pane after `paneId` (right of it, or below it for orientation 1), made active; 0 when
  // there is no such pane.
  // `newFirst` puts the new pane before the old one (left of it or above it).
  std::uint32_t splitPane(std::uint32_t paneId, std::uint8_t orientation, double ratio,
                          bool newFirst = false);
  // Removes a pane that holds no tab; the first pane becomes active when it was. False for the last
  // pane, an unknown pane or one with tabs.
  bool removeEmptyPane(std::uint32_t paneId);
  bool setSplitRatio(std::uint32_t splitId, double ratio) { return layout_.setSplitRatio(splitId, ratio); }
  // How a file document is asked to notice new data; none while it keeps the default.
  std::optional<PollMode> refreshModeOf(std::uint32_t documentId) const;
  void setRefreshMode(std::uint32_t documentId, const PollMode& mode);
  // After the session read the document again from its start (truncated or replaced).
  void resetViewsOfDocument(std::uint32_t documentId, bool readAgainFromStart);
  void refreshDisplayNames();

  // Closing.
  void closeView(std::uint32_t viewId);
  void closeAll();
  void dropDocumentIfUnused(std::uint32_t documentId);

  // Find and count jobs of the views, run through the finder on the second executor.
  using SearchJob = ViewFindJob;
  using CountJob = ViewCountJob;
  static constexpr std::size_t kMaxCountJobs = 4;
  struct MatchCountState {
    bool running = false;
    bool done = false;
    std::uint64_t total = 0;
    double progress = 0;
    bool indexable = true;
    bool incomplete = false;
    std::u16string reason;
    bool waitingForReader = false;  // while running
  };
  // The finder outlives the workspace; without one every find fails with a message.
  void setViewFinder(IViewFinder* finder) { finder_ = finder; }
  // `start` is where the find starts unless the view's selection is still its latest match: then a
  // find goes on from the match's end, or backward from its start. The view computes `start` from its
  // caret and visible page, which only it knows.
  void startSearch(std::uint32_t viewId, const FindSettings& query, SearchDirection direction,
                   std::uint64_t start);
  void startMatchCount(std::uint32_t viewId);
  void cancelSearch(std::uint32_t viewId);
  void cancelMatchCount(std::uint32_t viewId);
  // After a notification of the view's job: takes the progress and, once the job has ended, its
  // outcome into the view's find state, status, match and selection. `searchId` 0 takes any find of
  // the view, another only that one. False when there is no such job. After it the view reveals the
  // match (it knows its rows).
  bool finishFind(std::uint32_t viewId, std::uint64_t searchId);
  MatchCountState matchCountOf(std::uint32_t viewId) const;
  // The 1-based place of `position` among the kept match starts of the view's count.
  std::optional<std::uint64_t> matchIndexOf(std::uint32_t viewId, std::uint64_t position) const;
  std::shared_ptr<SearchJob> findJob(std::uint32_t viewId) const;
  std::shared_ptr<CountJob> countJob(std::uint32_t viewId) const;
  const std::vector<std::uint32_t>& countOrder() const { return countOrder_; }

  // Finds in event-log tabs. A tab's rows live on the window thread, so these finds run there, in
  // bounded steps that the main frame asks for; one per tab, a new one replacing the earlier.
  struct EventFindStepResult {
    bool stepAgain = false;              // step again at once
    bool waiting = false;                // a find waits for messages: the session's news brings them
    std::vector<std::uint32_t> changed;  // the views whose find state changed
  };
  void startEventFind(std::uint32_t viewId, const FindSettings& query, SearchDirection direction,
                      std::uint64_t rowsPerPage);
  EventFindStepResult stepEventFinds(std::chrono::steady_clock::time_point now);
  bool hasEventFinds() const { return !eventFinds_.empty(); }

  // Descriptions of live views for transfers and workspace.json.
  Result<ViewTransferDescriptor> describeView(std::uint32_t viewId) const;
  void describeLayoutNode(const LayoutNode& node, LayoutSnapshotNode& out,
                          std::vector<std::uint32_t>& paneIds) const;
  LayoutSnapshotNode layoutSnapshot() const;

 private:
  Status checkRunning() const;
  std::uint32_t targetPane(const OpenOptions& options) const;
  WorkspaceOpenResult showDocument(std::uint32_t documentId, const OpenOptions& options);
  WorkspaceOpenResult storeSession(std::unique_ptr<DocumentSession> session, const OpenOptions& options);
  Result<WorkspaceOpenResult> attachEventLog(const SourceDescriptor& source, const OpenOptions& options);
  Result<WorkspaceOpenResult> attachMetrics(const SourceDescriptor& source, const OpenOptions& options);
  // Joins every event-log reader; gives the milliseconds it took.
  std::uint64_t closeEventDocuments();
  void closeDocument(std::uint32_t documentId);
  void finishFoundMatch(ViewState& view, const DocumentSession& session, const SearchJob& job);
  bool countCovers(std::uint32_t viewId, const DocumentSession& session, std::uint64_t position) const;

  State state_ = State::Running;
  std::shared_ptr<std::atomic<bool>> alive_;
  Settings settings_;
  std::shared_ptr<CustomFormatStore> customFormats_;
  std::shared_ptr<LocalConfigStore> folderConfigurations_;
  TaskExecutor& firstExecutor_;
  TaskExecutor& secondExecutor_;
  std::function<void(std::uint32_t)> onDocumentChanged_;
  std::function<void(std::uint32_t)> onViewJobProgress_;
  std::function<void(std::uint32_t)> onEventDocumentChanged_;
  std::function<void()> onSearchesChanged_;
  std::function<void()> onMetricsChanged_;
  LayoutTree layout_;
  std::map<std::uint32_t, std::unique_ptr<DocumentSession>> fileDocuments_;
  std::map<std::uint32_t, std::unique_ptr<EventLogSession>> eventDocuments_;
  EventChannelFactory eventChannelFactory_;
  std::uint64_t eventCloseMs_ = 0;
  std::map<std::uint32_t, std::unique_ptr<ViewState>> views_;
  std::map<std::uint32_t, std::u16string> displayNames_;
  // How each file document was asked to be refreshed, when not the default; the session keeps no mode.
  std::map<std::uint32_t, PollMode> refreshModes_;
  std::uint32_t activePaneId_ = 1;
  std::uint32_t nextDocumentId_ = 1;
  std::uint32_t nextViewId_ = 1;
  std::uint64_t nextSearchId_ = 1;
  IViewFinder* finder_ = nullptr;
  std::map<std::uint32_t, std::shared_ptr<SearchJob>> findJobs_;
  std::map<std::uint32_t, std::shared_ptr<CountJob>> countJobs_;
  std::vector<std::uint32_t> countOrder_;  // views with a count job, oldest first
  EventFinds eventFinds_;
  std::unique_ptr<ISearchWorkspace> searchHost_;
  std::unique_ptr<SearchService> searchService_;
  std::shared_ptr<IMetricProvider> metricProvider_;
  // The documents go before the service that collects for them (see the destructor).
  std::unique_ptr<MetricService> metricService_;
  std::map<std::uint32_t, std::unique_ptr<MetricsDocument>> metricsDocuments_;
};

}  // namespace qv
