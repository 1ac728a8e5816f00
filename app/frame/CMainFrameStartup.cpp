// The start-up continuation: what waits until the window exists and its event loop runs. It reports
// what went wrong while loading, runs the requests the process was started with (after the session
// restore when there is one), and starts the periodic timers.

#include <chrono>

#include "app/cleanup/CleanNow.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/frame/hosts/windows/FrameIpcHost.h"
#include "app/frame/messages/FirstPaintCall.h"
#include "app/session/SessionComponent.h"
#include "cli/start/DataFolder.h"
#include "core/base/Format.h"
#include "core/diagnostics/DiagnosticsFile.h"
#include "core/forensic/ForensicSession.h"
#include "core/log/AppLog.h"
#include "core/system/InterruptedSaves.h"
#include "core/system/RunFolders.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/display/DisplayText.h"
#include "core/text/numbers/SizeText.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "formats/custom/CustomFormatStore.h"
#include "ipc/dispatch/IpcRequestDispatch.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::size_t kIgnoredSettingProblems = 20;
constexpr std::int64_t kSessionRestoreDelayMs = 1;

// The task "temporary files": runs on the background executor and touches only the file system and
// the application log.
void removeTemporaryItems(const CleanupPlaces& places, const std::u16string& archiveFolder) {
  const TemporaryItemsOutcome removed = cleanTemporaryItems(places, preciseNow());
  if (removed.removed > 0) {
    appLog(LogCategory::Application,
           format(u"Removed {} temporary item{} Varnek made ({})", removed.removed,
                  removed.removed == 1 ? u"" : u"s", formatByteSize(removed.bytes)),
           places.evidenceFolder);
  }
  if (const std::size_t entries = removeRunFolders(archiveFolder, places.pathsInUse)) {
    appLog(LogCategory::Application,
           format(u"Removed {} decoded archive entr{} an earlier run left", entries,
                  entries == 1 ? u"y" : u"ies"),
           archiveFolder);
  }
}

// Why an unusable custom format is not used: its first error, else its state.
std::u16string customFormatReason(const CustomFormatEntry& entry) {
  for (const FormatDiagnostic& diagnostic : entry.diagnostics) {
    if (diagnostic.severity != DiagnosticSeverity::Error) continue;
    return diagnostic.path.empty() ? diagnostic.message : diagnostic.path + u": " + diagnostic.message;
  }
  return entry.stateText();
}

}  // namespace

bool CMainFrame::sessionPersistenceEnabled() const {
  return state_->role_ == WindowRole::Main && !state_->start_->global.safeMode &&
         state_->settings_.general.restoreWorkspace && state_->workspace_ && state_->start_->restoreSession;
}

void CMainFrame::checkCustomFormats() {
  for (const std::u16string& key : state_->customFormatProblems_) clearProblem(key);
  state_->customFormatProblems_.clear();
  if (!state_->customFormats_) return;
  for (const CustomFormatEntry& entry : state_->customFormats_->entries()) {
    if (entry.isUsable()) continue;
    const std::u16string name = !entry.name.empty() ? entry.name : std::u16string(fileNameOfPath(entry.path));
    const std::u16string text =
        format(u"Custom format \"{}\" is not used - {}", name, customFormatReason(entry));
    logToOutput(LogCategory::Application, text, entry.path);
    std::u16string key = u"custom-format|" + entry.path;
    setProblem(FrameProblem{key, text, entry.path, 0, 4});
    state_->customFormatProblems_.push_back(std::move(key));
  }
}

void CMainFrame::OnStartupContinue() {
  checkCustomFormats();
  const std::vector<std::u16string>& ignored = state_->start_->problems;
  for (std::size_t i = 0; i < ignored.size() && i < kIgnoredSettingProblems; ++i)
    setProblem(FrameProblem{u"setting|" + ignored[i], u"Setting ignored: " + ignored[i],
                            state_->start_->paths.settingsFile, 0, 4});
  if (!ignored.empty()) setStatus(u"Some settings were ignored: " + ignored.front(), true);
  if (!state_->start_->paths.problem.empty()) {
    setProblem(
        FrameProblem{u"data-folder", state_->start_->paths.problem, state_->start_->paths.dataFolder, 0, 4});
    setStatus(state_->start_->paths.problem, true);
  }
  perfMark(u"startup: alert history loaded");

  if (state_->role_ != WindowRole::Linked) openMonitoredSources();
  if (sessionPersistenceEnabled()) {
    components_->session_->setSessionRestorePending(true);
    state_->sessionRestoreTimer_->start(kSessionRestoreDelayMs);
  } else {
    runStartRequests();
    removeTemporaryFilesAtStart();
  }
  // A linked window's sources open with the start requests, before the status strip (startupContinued)
  // shows them.
  components_->forEach([](IFrameComponent& component) { component.startRequestsRun(); });
  perfMark(u"startup: command-line files opened");

  components_->forEach([](IFrameComponent& component) { component.startupContinued(); });

  const std::int64_t nowNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
  const double readyMs = static_cast<double>(nowNs - state_->start_->processStart) / 1'000'000.0;
  writeDiagnosticFormatted(u"startup: window ready after {:.1f} ms", readyMs);
  appLog(LogCategory::Application, format(u"Window ready {:.0f} ms after the process started", readyMs));
}

void CMainFrame::runStartRequests() {
  // Carried out once; a request handed over later by another process arrives through the coordinator.
  std::vector<IpcCommand> requests = std::move(state_->start_->requests);
  state_->start_->requests.clear();
  for (const IpcCommand& request : requests) handleIpcCommand(request);
}

void CMainFrame::removeTemporaryFilesAtStart() {
  if (state_->startupCleanupStarted_ || state_->role_ == WindowRole::Linked ||
      state_->start_->global.safeMode || forensicSession().active || !state_->backgroundExecutor_ ||
      !state_->workspace_)
    return;
  state_->startupCleanupStarted_ = true;
  CleanupPlaces places;
  places.dataFolder = state_->start_->paths.dataFolder;
  places.evidenceFolder = dataFilePath(state_->start_->paths, kEvidenceCopyFolderIndex);
  // Linked start requests are left to Clean Now: a window may be starting right now.
  places.evidenceMinAgeTicks = evidenceCopyMinAge(state_->settings_.cleanup.evidenceCopies);
  // A save cut by a kill is not resumed: its temporary goes at once, wherever the write was (incidents too).
  places.interruptedSaveMinAgeTicks = 0;
  for (const std::uint32_t id : state_->workspace_->fileDocumentIds())
    if (const DocumentSession* session = state_->workspace_->findEntryById(id))
      places.pathsInUse.push_back(session->path());
  state_->backgroundExecutor_->post(
      [places = std::move(places),
       archive = dataFilePath(state_->start_->paths, kDecodedArchiveFolderIndex)] {
        removeTemporaryItems(places, archive);
        return false;
      },
      "temporary files");
}

void CMainFrame::runHeldRequests() {
  // Held also for the services that start after the first frame: they run the requests then.
  if (!components_->session_->requestsHeld() || FirstPaintCall::pending(*this)) return;
  const std::vector<IpcCommand> held = components_->session_->takeHeldRequests();
  handleIpcRequests(components_->ipcHandlers(), held);
}

}  // namespace qv::app
