// Closing the main window: the close decision, the exit, the destruction sequence that stops every
// service in a fixed order, and the workspace save.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <chrono>
#include <cmath>
#include <set>

#include "alerts/engine/AlertEngine.h"
#include "app/aitrace/InvestigationComponent.h"
#include "app/alerts/AlertsComponent.h"
#include "app/alertsnotify/TrayNotifier.h"
#include "app/closing/CloseChoice.h"
#include "app/conditionalmonitoring/ConditionalMonitoringComponent.h"
#include "app/entry/DataFolder.h"
#include "app/evidence/EvidenceComponent.h"
#include "app/filehash/FileHashComponent.h"
#include "app/formatstudio/CFormatStudio.h"
#include "app/frame/CMainFrame.h"
#include "app/linked/LinkedWindowsComponent.h"
#include "app/mcphttp/McpHttpComponent.h"
#include "app/monitoring/BackgroundDocuments.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/series/SeriesComponent.h"
#include "app/terminal/CTerminalView.h"
#include "app/views/render/RenderContext.h"
#include "cli/trace/LiveTraceFile.h"
#include "core/base/Format.h"
#include "core/diagnostics/LiveTrace.h"
#include "core/diagnostics/PerfClock.h"
#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/forensic/ForensicSession.h"
#include "core/log/AppLog.h"
#include "core/system/RunFolders.h"
#include "core/tasks/TaskExecutor.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "sources/archive/ArchiveMemberJobs.h"
#include "sources/watch/TailMonitor.h"
#include "ui/dialogs/MessageDlg.h"
#include "workspace/file/WorkspaceFile.h"
#include "workspace/file/WorkspaceFileStore.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::int64_t kExecutorStopMs = 2000;
constexpr std::int64_t kWorkspaceSaveDelayMs = 3000;

// One part of the "slow to stop" list of the background-work line.
void describeSlowExecutor(std::u16string& parts, const char16_t* name,
                          const TaskExecutor::ShutdownReport& report) {
  if (report.stoppedInTime) return;
  parts += format(u"{}{} ({} ms{}:", parts.empty() ? u"" : u"; ", name, report.elapsedMs,
                  report.ioCancelled ? u", I/O cancelled" : u"");
  for (const std::string& task : report.stillRunning)
    parts += u" " + std::u16string(task.begin(), task.end());
  parts += u")";
}

// The close dialog: the texts and buttons the decision asks for; the answer and the box's state.
int askCloseQuestion(QWidget* parent, const CloseDecision& decision, bool& remember) {
  ui::MessageDlgOptions options;
  options.title = u"Close Varnek";
  options.heading = decision.mainText;
  options.text = decision.content;
  options.icon = decision.icon;
  if (decision.offerTray) {
    options.buttons.push_back({kCloseToTrayButton, decision.alertWording
                                                       ? u"&Keep Running in the Notification Area"
                                                       : u"&Minimize to Tray"});
  }
  options.buttons.push_back(
      {kCloseExitButton, decision.alertWording ? u"&Close and Stop Alerts" : u"E&xit Varnek"});
  options.defaultButton =
      decision.trayDefault && decision.offerTray ? kCloseToTrayButton : kCloseCancelButton;
  if (decision.offerRemember) options.checkboxText = u"&Remember my choice (File > When Closing the Window)";
  const ui::MessageDlgResult answer = ui::showMessageDlg(parent, options);
  remember = answer.ticked;
  return answer.button == kCloseToTrayButton || answer.button == kCloseExitButton ? answer.button
                                                                                  : kCloseCancelButton;
}

}  // namespace

void CMainFrame::setCloseQuestion(CloseQuestion ask) {
  closeQuestion_ = std::move(ask);
}

RunningWork CMainFrame::runningWork() const {
  RunningWork work;
  // Distinct paths of the open documents and the enabled background sources.
  std::set<std::u16string> paths;
  if (workspace_) {
    for (const std::uint32_t id : workspace_->fileDocumentIds())
      if (const DocumentSession* session = workspace_->findEntryById(id)) paths.insert(session->path());
  }
  for (const MonitoredSource& source : settings_.monitoredSources)
    if (source.enabled) paths.insert(source.path);
  // Files the alerts watch without a tab count too.
  if (monitoring_) {
    const BackgroundDocuments& background = monitoring_->backgroundDocuments();
    for (const std::u16string& path : background.documentPaths()) paths.insert(path);
    for (const auto& [path, watch] : background.waiting()) paths.insert(path);
  }
  work.monitoredFiles = paths.size();
  // A linked window's alerts are the main window's.
  if (alerts().alertEngine() && role_ != WindowRole::Linked)
    work.alertRules = alerts().alertEngine()->liveRuleCount();
  // Only this session's jobs stop with the window; the history's are long gone.
  for (const Job& job : jobList_.jobs()) {
    if (!job.active() || job.instance != jobList_.instance()) continue;
    ++work.runningJobs;
    if (job.type == JobType::Export) ++work.runningExports;
  }
  work.notificationIcon = alerts().trayNotifier() && alerts().keepsTrayIcon() && TrayNotifier::available();
  if (terminalView_ != nullptr) work.terminalSessions = terminalView_->runningCount();
  // A studio draft counts while its window is open.
  work.unsavedDraft = formatStudio_ && formatStudio_->windowOpen() && formatStudio_->dirty() ? 1 : 0;
  return work;
}

void CMainFrame::confirmClose(bool explicitExit) {
  if (exiting_) return;
  const std::uint8_t action = role_ == WindowRole::Linked ? 0 : settings_.general.closeAction;
  const CloseDecision decision = closeChoice(runningWork(), action, explicitExit);
  switch (decision.kind) {
    case CloseKind::ExitNow:
      exitApplication(true);
      return;
    case CloseKind::HideToTray:
      sendToTray();
      return;
    case CloseKind::Ask:
      break;
  }
  bool remember = false;
  const int answer =
      closeQuestion_ ? closeQuestion_(decision, remember) : askCloseQuestion(this, decision, remember);
  if (answer == kCloseToTrayButton) {
    if (remember) settings_.general.closeAction = 1;
    timers_.start(4, kSettingsSaveDelayMs);
    sendToTray();
  } else if (answer == kCloseExitButton) {
    if (remember) {
      settings_.general.closeAction = 0;
      timers_.start(4, kSettingsSaveDelayMs);
    }
    exitApplication(true);
  }
}

void CMainFrame::exitApplication(bool interactive) {
  if (exiting_ || !linkedWindows_->decideExitWithLinkedWindows(interactive)) return;
  exiting_ = true;
  // Every AI client still waiting gets its answer before the services go: HTTP stops first.
  mcpHttp_->stopMcpHttp();
  answerPendingOnClose();
  if (start_->coordinator != nullptr) start_->coordinator->stop();
  saveSettings(true);
  saveWorkspace();
  close();
}

void CMainFrame::OnEndSession(bool ending) {
  if (exiting_) return;
  if (ending) {
    // The exit saves the settings without waiting for the lock, then the workspace.
    exitApplication(false);
    return;
  }
  saveSettings(true);
  saveWorkspace();
}

void CMainFrame::takeWindowPlacement() {
  const QRect normal = normalGeometry();
  if (!normal.isValid()) return;
  WindowPlacement& placement = settings_.window.placement;
  placement.left = normal.x();
  placement.top = normal.y();
  placement.right = normal.x() + normal.width();
  placement.bottom = normal.y() + normal.height();
  placement.maximized = isMaximized();
  // The start places the window in the same device-independent units and rescales by the same DPI.
  const QScreen* shown = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  placement.dpi =
      shown != nullptr ? static_cast<std::uint32_t>(std::lround(shown->logicalDotsPerInch())) : 96;
  placement.valid = true;
}

void CMainFrame::scheduleWorkspaceSave() {
  if (sessionRestoreRunning_ || exiting_ || !workspaceFileUsable_ || !sessionPersistenceEnabled()) return;
  timers_.start(19, kWorkspaceSaveDelayMs);
}

void CMainFrame::saveWorkspace() {
  timers_.kill(19);
  // The previous workspace must have been read (and kept aside when broken) before it may be replaced.
  if (sessionRestoreRunning_ || !previousWorkspaceHandled_ || !workspaceFileUsable_ ||
      !sessionPersistenceEnabled())
    return;
  const auto started = std::chrono::steady_clock::now();
  const std::string text = writeWorkspaceFile(workspace_->layoutSnapshot());
  if (text == lastSavedWorkspace_) return;
  const std::u16string& data = start_->paths.dataFolder;
  Status written = ensureDirectory(data);
  if (written) written = writeFileAtomic(start_->paths.workspaceFile, text);
  if (!written) {
    if (!workspaceSaveErrorReported_) {
      workspaceSaveErrorReported_ = true;
      logToOutput(LogCategory::Application,
                  u"The workspace could not be saved: " + errorText(written.error()),
                  start_->paths.workspaceFile);
    }
    return;
  }
  lastSavedWorkspace_ = text;
  workspaceSaveErrorReported_ = false;
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)
          .count();
  appLogDebug(LogCategory::Application, format(u"Workspace saved in {} us ({} bytes)", micros, text.size()));
}

void CMainFrame::OnDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  saveWorkspace();
  exiting_ = true;
  // Forensic Mode writes no trace file; the entry already kept the buffer from being made.
  if (liveTraceBuffer().enabled() && !forensicSession().active) writeLiveTrace(liveTraceBuffer());
  timers_.killAll();
  removeMessageFilter();
  appLog(LogCategory::Application, u"Varnek is closing");
  mcpHttp_->stopMcpHttp();
  AppLog::instance().setNotify({});
  if (start_->coordinator != nullptr) start_->coordinator->stop();
  investigation_->endInvestigationTraces();
  linkedWindows_->sendLinkedClosing();
  stopBackgroundWork();
  tailMonitor_.reset();
  if (role_ != WindowRole::Linked) startAppLogFile(true);
  // Ends the event loop of the window role. With no loop running there is nothing to end, and an exit
  // then would make every later loop of the process (menus, dialogs) return at once.
  if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

void CMainFrame::stopBackgroundWork() {
  if (!alive_->exchange(false)) return;
  const auto started = std::chrono::steady_clock::now();
  // Ends this session's jobs in the history before their work is torn down.
  closeJobHistory();
  // This session's jobs are asked to stop before their work is torn down. The ids are taken first: a
  // job's cancel may end it, and ending it may remove others from the list.
  std::vector<std::uint64_t> activeJobs;
  for (const Job& job : jobList_.jobs())
    if (job.active() && job.instance == jobList_.instance()) activeJobs.push_back(job.id);
  for (const std::uint64_t id : activeJobs) jobList_.cancel(id);
  if (archiveJobs_) archiveJobs_->setClosing(true);
  if (workspace_) workspace_->stop();
  if (FileSeriesTracker* tracker = series_->seriesTracker()) tracker->stop();
  monitoring_->stopBackgroundDocuments(false);
  if (tailMonitor_) tailMonitor_->stop();
  if (evidence_) evidence_->beginEvidenceShutdown();
  if (fileHashes_) fileHashes_->shutdownFileHashes();
  std::u16string slow;
  if (searchExecutor_) describeSlowExecutor(slow, u"file search", searchExecutor_->shutdown(kExecutorStopMs));
  if (normalExecutor_) describeSlowExecutor(slow, u"search", normalExecutor_->shutdown(kExecutorStopMs));
  if (backgroundExecutor_)
    describeSlowExecutor(slow, u"background", backgroundExecutor_->shutdown(kExecutorStopMs));
  const std::uint64_t readersMs = workspace_ ? workspace_->shutdown() : 0;
  // This run's decoded archive entries (and those of runs that ended) go; Forensic Mode made none.
  if (!forensicSession().active)
    (void)removeRunFolders(dataFilePath(start_->paths, kDecodedArchiveFolderIndex), {});
  const auto totalMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
          .count();
  appLog(LogCategory::Application,
         format(u"Background work stopped in {} ms (event readers {} ms){}", totalMs, readersMs,
                slow.empty() ? u"" : u"; slow to stop: " + slow));
}

void CMainFrame::shutdownServices() {
  // A window destroyed without its close (a failed start, a test) still ends its investigations.
  investigation_->endInvestigationTraces();
  stopBackgroundWork();
  tailMonitor_.reset();
  // The sessions post to the executors; they go before them.
  monitoring_->stopBackgroundDocuments(true);
  monitoring_->stopMetricAlerts();
  workspace_.reset();
  searchExecutor_.reset();
  normalExecutor_.reset();
  backgroundExecutor_.reset();
  conditionalMonitoring().stopMonitoring();
}

}  // namespace qv::app
