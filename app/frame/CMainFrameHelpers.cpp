// Small pieces of the frame that other subsystems reach.

#include "app/frame/CMainFrame.h"
#include "core/forensic/ForensicSession.h"
#include "core/log/AppLog.h"
#include "core/log/RotatingLogFile.h"
#include "core/time/TimeValue.h"

namespace qv::app {

bool CMainFrame::startAppLogFile(bool quiet) {
  // Forensic Mode writes nothing outside its output root, the application log included.
  if (appLogFileAttached_ || forensicSession().active || !start_->paths.writable) return false;
  LogFileOptions options;
  options.folder = start_->paths.dataFolder + u"/" + kLogFolderName;
  options.maxFileBytes = static_cast<std::uint64_t>(settings_.log.maxFileKB) * 1024;
  options.maxFiles = settings_.log.maxFiles;
  options.maxDays = settings_.log.maxDays;
  options.includePaths = settings_.log.includePaths;
  auto file = RotatingLogFile::create(std::move(options), preciseNow());
  if (!file) {
    if (!quiet) {
      setStatus(u"The application log file could not be opened: " + errorText(file.error()), true);
    }
    return false;
  }
  AppLog::instance().setFileSink(std::move(*file), static_cast<LogLevel>(settings_.log.level));
  appLogFileAttached_ = true;
  return true;
}

}  // namespace qv::app
