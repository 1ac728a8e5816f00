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
#include "app/alerts/AlertsComponent.h"
#include "app/alertsnotify/TrayNotifier.h"
#include "app/closing/CloseChoice.h"
#include "app/closing/IRunningWork.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/investigation/IInvestigationTraces.h"
#include "app/jobsview/JobsComponent.h"
#include "app/monitoring/BackgroundDocuments.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/output/IAppLogFile.h"
#include "app/session/SessionComponent.h"
#include "app/views/render/RenderContext.h"
#include "cli/start/DataFolder.h"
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
  state_->closeQuestion_ = std::move(ask);
}

RunningWork CMainFrame::runningWork() const {
  RunningWork work;
  // Distinct paths of the open documents and the enabled background sources.
  std::set<std::u16string> paths;
  if (state_->workspace_) {
    for (const std::uint32_t id : state_->workspace_->fileDocumentIds())
      if (const DocumentSession* session = state_->workspace_->findEntryById(id))
        paths.insert(session->path());
  }
  for (const MonitoredSource& source : state_->settings_.monitoredSources)
    if (source.enabled) paths.insert(source.path);
  // Files the alerts watch without a tab count too.
  if (components_->monitoring_) {
    const BackgroundDocuments& background = components_->monitoring_->backgroundDocuments();
    for (const std::u16string& path : background.documentPaths()) paths.insert(path);
    for (const auto& [path, watch] : background.waiting()) paths.insert(path);
  }
  work.monitoredFiles = paths.size();
  // A linked window's alerts are the main window's.
  if (components_->alerts_->alertEngine() && state_->role_ != WindowRole::Linked)
    work.alertRules = components_->alerts_->alertEngine()->liveRuleCount();
  // Only this session's jobs stop with the window; the history's are long gone.
  for (const Job& job : state_->jobList_.jobs()) {
    if (!job.active() || job.instance != state_->jobList_.instance()) continue;
    ++work.runningJobs;
    if (job.type == JobType::Export) ++work.runningExports;
  }
  work.notificationIcon = components_->alerts_->trayNotifier() && components_->alerts_->keepsTrayIcon() &&
                          TrayNotifier::available();
  // The terminals still running and a studio draft not saved.
  for (const IRunningWork* part : components_->peers().all<IRunningWork>()) part->addRunningWork(work);
  return work;
}

void CMainFrame::confirmClose(bool explicitExit) {
  if (state_->exiting_) return;
  const std::uint8_t action = state_->role_ == WindowRole::Linked ? 0 : state_->settings_.general.closeAction;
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
  const int answer = state_->closeQuestion_ ? state_->closeQuestion_(decision, remember)
                                            : askCloseQuestion(this, decision, remember);
  if (answer == kCloseToTrayButton) {
    if (remember) state_->settings_.general.closeAction = 1;
    scheduleSettingsSave();
    sendToTray();
  } else if (answer == kCloseExitButton) {
    if (remember) {
      state_->settings_.general.closeAction = 0;
      scheduleSettingsSave();
    }
    exitApplication(true);
  }
}

void CMainFrame::exitApplication(bool interactive) {
  if (state_->exiting_) return;
  bool held = false;
  components_->forEach(
      [&](IFrameComponent& component) { held = held || !component.exitMayBegin(interactive); });
  if (held) return;
  state_->exiting_ = true;
  // Every AI client still waiting gets its answer before the services go: HTTP stops first (the list's
  // order).
  components_->forEach([](IFrameComponent& component) { component.exitBegins(); });
  // Requests arriving from now on are refused at once ("closing") until the process lets go of the
  // lock, so that a client never waits for the window that goes.
  if (state_->start_->coordinator != nullptr) state_->start_->coordinator->refuseRequests();
  saveSettings(true);
  components_->session_->saveWorkspace();
  close();
}

void CMainFrame::OnEndSession(bool ending) {
  if (state_->exiting_) return;
  if (ending) {
    // The exit saves the settings without waiting for the lock, then the workspace.
    exitApplication(false);
    return;
  }
  saveSettings(true);
  components_->session_->saveWorkspace();
}

void CMainFrame::takeWindowPlacement() {
  const QRect normal = normalGeometry();
  if (!normal.isValid()) return;
  WindowPlacement& placement = state_->settings_.window.placement;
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

void CMainFrame::OnDestroy() {
  if (state_->destroyed_) return;
  state_->destroyed_ = true;
  components_->session_->saveWorkspace();
  state_->exiting_ = true;
  // Forensic Mode writes no trace file; the entry already kept the buffer from being made.
  if (liveTraceBuffer().enabled() && !forensicSession().active) writeLiveTrace(liveTraceBuffer());
  stopTimers();
  removeMessageFilter();
  appLog(LogCategory::Application, u"Varnek is closing");
  // As at the exit's start: no AI client waits while the services stop.
  components_->forEach([](IFrameComponent& component) { component.exitBegins(); });
  AppLog::instance().setNotify({});
  if (state_->start_->coordinator != nullptr) state_->start_->coordinator->refuseRequests();
  components_->forEach([](IFrameComponent& component) { component.windowClosing(); });
  stopBackgroundWork();
  state_->tailMonitor_.reset();
  // Last, so that a log file attached only now is there for every line of the close.
  if (state_->role_ != WindowRole::Linked) components_->peers().take<IAppLogFile>().startAppLogFile(true);
  // Ends the event loop of the window role. With no loop running there is nothing to end, and an exit
  // then would make every later loop of the process (menus, dialogs) return at once.
  if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

void CMainFrame::stopBackgroundWork() {
  if (!state_->alive_->exchange(false)) return;
  const auto started = std::chrono::steady_clock::now();
  // Ends this session's jobs in the history before the window cancels them, ahead of every other step.
  components_->jobs_->closeJobHistory();
  // This session's jobs are asked to stop before their work is torn down. The ids are taken first: a
  // job's cancel may end it, and ending it may remove others from the list.
  std::vector<std::uint64_t> activeJobs;
  for (const Job& job : state_->jobList_.jobs())
    if (job.active() && job.instance == state_->jobList_.instance()) activeJobs.push_back(job.id);
  for (const std::uint64_t id : activeJobs) state_->jobList_.cancel(id);
  if (state_->archiveJobs_) state_->archiveJobs_->setClosing(true);
  if (state_->workspace_) state_->workspace_->stop();
  components_->forEach([](IFrameComponent& component) { component.backgroundWorkStops(); });
  if (state_->tailMonitor_) state_->tailMonitor_->stop();
  std::u16string slow;
  if (state_->searchExecutor_)
    describeSlowExecutor(slow, u"file search", state_->searchExecutor_->shutdown(kExecutorStopMs));
  if (state_->normalExecutor_)
    describeSlowExecutor(slow, u"search", state_->normalExecutor_->shutdown(kExecutorStopMs));
  if (state_->backgroundExecutor_)
    describeSlowExecutor(slow, u"background", state_->backgroundExecutor_->shutdown(kExecutorStopMs));
  const std::uint64_t readersMs = state_->workspace_ ? state_->workspace_->shutdown() : 0;
  // This run's decoded archive entries (and those of runs that ended) go; Forensic Mode made none.
  if (!forensicSession().active)
    (void)removeRunFolders(dataFilePath(state_->start_->paths, kDecodedArchiveFolderIndex), {});
  const auto totalMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
          .count();
  appLog(LogCategory::Application,
         format(u"Background work stopped in {} ms (event readers {} ms){}", totalMs, readersMs,
                slow.empty() ? u"" : u"; slow to stop: " + slow));
}

void CMainFrame::shutdownServices() {
  // A window destroyed without its close (a failed start, a test) still ends its investigations; it
  // tells no peer, as windowClosing would.
  components_->peers().take<IInvestigationTraces>().endInvestigationTraces();
  stopBackgroundWork();
  state_->tailMonitor_.reset();
  // The sessions post to the executors; they go before them.
  components_->forEach([](IFrameComponent& component) { component.servicesReleasing(); });
  state_->workspace_.reset();
  state_->searchExecutor_.reset();
  state_->normalExecutor_.reset();
  state_->backgroundExecutor_.reset();
  components_->forEach([](IFrameComponent& component) { component.servicesReleased(); });
}

}  // namespace qv::app
