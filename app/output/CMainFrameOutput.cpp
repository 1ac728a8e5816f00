// The main frame's side of the Output view: the view's callbacks, the application log's
// announcements of new entries reaching the view while it is shown, and the trace session that
// writes beside the log file when one is asked for.

#include "app/frame/CMainFrame.h"
#include "app/output/COutputView.h"
#include "app/tableexport/ExportService.h"
#include "core/base/Error.h"
#include "core/diagnostics/TraceProvider.h"
#include "core/forensic/ForensicSession.h"
#include "core/log/AppLog.h"
#include "core/log/RotatingLogFile.h"
#include "core/text/PathText.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/toolpanel/CToolPanel.h"

namespace qv::app {

std::u16string CMainFrame::logsFolder() const {
  return start_->paths.dataFolder + u"/" + kLogFolderName;
}

void CMainFrame::addOutputView() {
  auto output = std::make_unique<COutputView>(settings_);
  outputView_ = output.get();
  output->onOpenFile = [this](const std::u16string& path) {
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(path);
    handleIpcCommand(open);
  };
  output->logFilePath = [this] { return appLogFilePath_; };
  output->logFolder = [this] { return logsFolder(); };
  output->onSettingsChanged = [this] { timers_.start(4, kSettingsSaveDelayMs); };
  output->copyText = [](const std::u16string& text, const std::u16string& what) {
    ui::copyTextToClipboard(text, what, true, false);
  };
  output->revealFolder = [this](const std::u16string& folder) { return revealPath(folder); };
  output->exportTable = [this](TableExportRequest request) { tableExport().exportTable(std::move(request)); };
  output->onRowsChanged = [this] {
    if (toolPanel_ != nullptr) toolPanel_->refreshActiveView();
  };
  toolPanel_->addView(std::move(output));
  // The log announces a batch of new entries once, from whichever thread wrote them; the view reads
  // them on the window thread.
  AppLog::instance().setNotify([frame = this, alive = alive_] {
    if (alive && alive->load()) postFrameMessage(frame, FrameMessage::AppLogLines);
  });
}

void CMainFrame::startTraceSession() {
  const std::optional<std::uint8_t> level = requestedTraceLevel();
  if (!level || traceEventsEnabled() || forensicSession().active) return;
  const std::u16string path = joinPath(logsFolder(), kTraceFileName);
  if (Status started = enableTraceSession(path, *level); !started) {
    logToOutput(LogCategory::Application,
                u"The trace file could not be opened: " + errorText(started.error()), path);
    return;
  }
  appLog(LogCategory::Application, u"Trace events are written to the trace file", path);
}

void CMainFrame::OnAppLogLines() {
  if (outputView_ == nullptr || outputView_->window() == nullptr || !outputView_->active()) return;
  outputView_->appendNew();
}

}  // namespace qv::app
