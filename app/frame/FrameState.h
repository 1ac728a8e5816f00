#pragma once
// The window's own state: its start context, identity and flags, the services its components share,
// the panes and chrome, and the bookkeeping of views. Only app/frame/ sees it.

#include <QFont>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/Accelerators.h"
#include "app/frame/CMainFrame.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/timers/FeatureTimer.h"
#include "app/views/state/CurrentRecordCache.h"
#include "app/views/state/TabView.h"
#include "core/settings/Settings.h"
#include "documents/indexjobs/IndexJobs.h"
#include "jobs/joblist/JobList.h"

class QMenuBar;
class QShortcut;

namespace qv {
class ArchiveMemberJobs;
class CustomFormatStore;
class IArchiveJobHost;
class LocalConfigStore;
class SavedSearchStore;
class TailMonitor;
class TaskExecutor;
class Workspace;
struct RenderContext;
}  // namespace qv

namespace qv::app {

class CCenterPane;
class CShellLayout;
class CStatusStrip;
class CWorkspaceView;
class ExportService;

struct FrameState {
  using CloseQuestion = CMainFrame::CloseQuestion;

  explicit FrameState(WindowStartRequest& start);
  ~FrameState();
  FrameState(const FrameState&) = delete;
  FrameState& operator=(const FrameState&) = delete;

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
  // Flags.
  bool exiting_ = false;
  bool destroyed_ = false;
  std::shared_ptr<std::atomic<bool>> alive_;
  // Set while a metrics message is on its way to the window, so that one is outstanding at a time.
  std::shared_ptr<std::atomic<bool>> metricsPosted_ = std::make_shared<std::atomic<bool>>(false);
  bool attention_ = false;
  bool windowActive_ = false;
  // The job list outlives the services below, which hold it until they are released.
  JobList jobList_;
  IndexJobs indexJobs_;
  // Services, in creation order; the window's exit releases them in its own order.
  std::unique_ptr<RenderContext> renderContext_;
  CommandTable commandTable_;
  // What the components follow of the window; they subscribe once they are all made.
  FrameEvents events_;
  std::unique_ptr<TaskExecutor> backgroundExecutor_;
  std::unique_ptr<TaskExecutor> normalExecutor_;
  // File-name searches walk folders on executors of their own, made by the first such search.
  std::unique_ptr<TaskExecutor> searchExecutor_;
  std::unique_ptr<Workspace> workspace_;
  std::shared_ptr<CustomFormatStore> customFormats_;
  std::unique_ptr<SavedSearchStore> savedSearches_;
  std::shared_ptr<LocalConfigStore> localConfig_;
  std::unique_ptr<TailMonitor> tailMonitor_;
  // The member jobs call the host until they are released, so the host is declared first.
  std::unique_ptr<IArchiveJobHost> archiveHost_;
  std::unique_ptr<ArchiveMemberJobs> archiveJobs_;
  bool startupCleanupStarted_ = false;
  // Bookkeeping per view.
  std::map<std::uint32_t, TabView> tailStates_;
  std::uint32_t lastActivatedView_ = 0;
  CloseQuestion closeQuestion_;
  std::vector<std::u16string> customFormatProblems_;
  std::uint32_t heapReports_ = 0;
  // Panes and chrome; owned by their Qt parents.
  QMenuBar* menuBar_ = nullptr;
  std::vector<QShortcut*> accelerators_;
  std::vector<AcceleratorRecord> acceleratorRecords_;
  CWorkspaceView* workspaceView_ = nullptr;
  CStatusStrip* statusStrip_ = nullptr;
  CShellLayout* shellLayout_ = nullptr;
  CCenterPane* centerPane_ = nullptr;
  std::unique_ptr<ExportService> tableExport_;
  // The active view's caret and the record under it, read once while the caret stays inside it and
  // shared by the Record pane and the Inspector.
  CurrentRecordCache activeCaret_;
  std::uint64_t currentRecordSerial_ = 0;
  std::vector<std::uint8_t> recordScratch_;
  // The window's own timers; each feature keeps its own. Made by the window (CMainFrameTimers.cpp).
  std::unique_ptr<FeatureTimer> tickTimer_;            // every second
  std::unique_ptr<FeatureTimer> settingsSaveTimer_;    // the deferred settings save
  std::unique_ptr<FeatureTimer> trayRefreshTimer_;     // the notification area's icon and tooltip
  std::unique_ptr<FeatureTimer> sessionRestoreTimer_;  // the previous session, once the window is up
};

}  // namespace qv::app
