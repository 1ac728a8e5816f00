// Small pieces of the frame that other subsystems reach.

#include "app/frame/CMainFrame.h"
#include "app/output/COutputView.h"
#include "core/forensic/ForensicSession.h"
#include "core/log/AppLog.h"
#include "core/log/RotatingLogFile.h"
#include "core/time/TimeValue.h"
#include "ui/toolpanel/CToolPanel.h"

namespace qv::app {

// Attaches a rotating file to the application log and returns true only when this very call
// attached it; an already attached file, an active forensic session, an unwritable data folder and
// a failed create all give false. Both failures are kept under the one problem key "app-log",
// which a later success clears. A quiet call raises no problem, starts no trace session and leaves
// the output view alone.
bool CMainFrame::startAppLogFile(bool quiet) {
  // Forensic Mode writes nothing outside its output root, the application log included.
  if (appLogFileAttached_ || forensicSession().active) return false;
  if (!start_->paths.writable) {
    if (quiet) return false;
    const std::u16string text = u"The application log is not saved: the data folder is not writable";
    AppLog::instance().add(LogCategory::Application, LogLevel::Warn, text, start_->paths.dataFolder);
    // Otherwise nothing would tell the user that the log is kept only in memory.
    setProblem(FrameProblem{u"app-log", text, start_->paths.dataFolder, kProblemWarning,
                            static_cast<std::uint8_t>(ProblemSource::Application),
                            ProblemTarget{ProblemTargetKind::Reveal, start_->paths.dataFolder, {}}},
               true);
    return false;
  }
  LogFileOptions options;
  options.folder = logsFolder();
  // Widened to 64 bits before the multiplication: 4194304 KB becomes 4294967296 bytes, which
  // 32-bit arithmetic could not hold.
  options.maxFileBytes = static_cast<std::uint64_t>(settings_.log.maxFileKB) * 1024;
  options.maxFiles = settings_.log.maxFiles;
  options.maxDays = settings_.log.maxDays;
  options.includePaths = settings_.log.includePaths;
  auto file = RotatingLogFile::create(std::move(options), preciseNow());
  if (!file) {
    const std::u16string text = u"The application log file could not be opened: " + errorText(file.error());
    // Logged for a quiet call too, unlike the unwritable folder above, where quiet returns before
    // anything is logged.
    AppLog::instance().add(LogCategory::Application, LogLevel::Warn, text, logsFolder());
    if (!quiet) {
      setProblem(FrameProblem{u"app-log", text, logsFolder(), kProblemWarning,
                              static_cast<std::uint8_t>(ProblemSource::Application),
                              ProblemTarget{ProblemTargetKind::Reveal, start_->paths.dataFolder, {}}},
                 true);
    }
    return false;
  }
  // Read before the next statement moves the file into the log; after that, this function no
  // longer owns it.
  appLogFilePath_ = (*file)->pathOf(0);
  AppLog::instance().setFileSink(std::move(*file), static_cast<LogLevel>(settings_.log.level));
  appLogFileAttached_ = true;
  clearProblem(u"app-log");
  if (!quiet) startTraceSession();
  if (!quiet && outputView_ != nullptr) {
    outputView_->updateStatus();
    if (toolPanel_ != nullptr) toolPanel_->refreshActiveView();
  }
  return true;
}

}  // namespace qv::app
