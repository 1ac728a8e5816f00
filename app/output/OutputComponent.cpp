/*
 * Ties the process-wide application log to one window: it attaches the rotating log file and feeds
 * the Output view. Services and host come with the constructor, while the tool panel is reached
 * through a peer, so takePeers has to run before addOutputView can do anything. A one-shot timer
 * or a direct call leads to startAppLogFile, which fills the path that the view reads back through
 * its callbacks. New entries travel from the log's notify callback to a window message and from
 * there to OnAppLogLines, which lets the view fetch them.
 */
#include "app/output/OutputComponent.h"

#include "app/framehost/components/FrameServices.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/IToolViews.h"
#include "app/framehost/reports/IProblemSink.h"
#include "app/output/COutputView.h"
#include "app/output/IOutputHost.h"
#include "app/problems/IProblemsList.h"
#include "core/base/Error.h"
#include "core/diagnostics/TraceProvider.h"
#include "core/forensic/ForensicSession.h"
#include "core/log/AppLog.h"
#include "core/log/RotatingLogFile.h"
#include "core/text/paths/PathText.h"
#include "core/time/TimeValue.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/toolpanel/CToolPanel.h"

namespace qv::app {
namespace {

constexpr std::u16string_view kAppLogProblem = u"app-log";
constexpr std::int64_t kAppLogFileDelayMs = 1500;

}  // namespace

// Only references are kept, the data paths included, so whatever the services refer to must
// outlive this component.
OutputComponent::OutputComponent(const FrameServices& services, IOutputHost& host, IProblemsList& reveal)
    : paths_(services.start.paths),
      host_(host),
      reveal_(reveal),
      settings_(services.settings),
      problems_(services.problems) {}

// With the data folder "/data" this gives "/data/logs". The log file options, the trace file path
// and the view's folder callback all take the folder from here.
std::u16string OutputComponent::logsFolder() const {
  return paths_.dataFolder + u"/" + kLogFolderName;
}

void OutputComponent::reportLogProblem(const std::u16string& text, const std::u16string& path) {
  // The fixed key gives both kinds of failure one shared entry, and the closing `true` asks to
  // leave an entry that is already listed as it is. The entry's target is the data folder, not
  // `path`, which may name the logs folder inside it.
  problems_.setProblem(FrameProblem{std::u16string(kAppLogProblem), text, path, kProblemWarning,
                                    static_cast<std::uint8_t>(ProblemSource::Application),
                                    ProblemTarget{ProblemTargetKind::Reveal, paths_.dataFolder, {}}},
                       true);
}

// The attached flag is set only at the very end, so a failed attempt leaves the way open for a
// later call. Each refusal returns before the log's file sink is touched.
bool OutputComponent::startAppLogFile(bool quiet) {
  // Forensic Mode writes nothing outside its output root, the application log included.
  if (appLogFileAttached_ || forensicSession().active) return false;
  if (!paths_.writable) {
    if (quiet) return false;
    const std::u16string text = u"The application log is not saved: the data folder is not writable";
    AppLog::instance().add(LogCategory::Application, LogLevel::Warn, text, paths_.dataFolder);
    // Otherwise nothing would tell the user that the log is kept only in memory.
    reportLogProblem(text, paths_.dataFolder);
    return false;
  }
  const Settings& settings = settings_.settings();
  LogFileOptions options;
  options.folder = logsFolder();
  // Widened to 64 bits before the multiplication, so a large setting cannot overflow a narrower
  // type: 2048 KB becomes 2097152 bytes.
  options.maxFileBytes = static_cast<std::uint64_t>(settings.log.maxFileKB) * 1024;
  options.maxFiles = settings.log.maxFiles;
  options.maxDays = settings.log.maxDays;
  options.includePaths = settings.log.includePaths;
  auto file = RotatingLogFile::create(std::move(options), preciseNow());
  if (!file) {
    // `options` was moved into create(), so the folder is worked out again for the message.
    const std::u16string text = u"The application log file could not be opened: " + errorText(file.error());
    AppLog::instance().add(LogCategory::Application, LogLevel::Warn, text, logsFolder());
    if (!quiet) reportLogProblem(text, logsFolder());
    return false;
  }
  // The path is read before the file is handed to the log on the next line; after that move `file`
  // no longer holds it.
  appLogFilePath_ = (*file)->pathOf(0);
  AppLog::instance().setFileSink(std::move(*file), static_cast<LogLevel>(settings.log.level));
  appLogFileAttached_ = true;
  // Takes back the entry that an earlier failed attempt may have listed under the same key.
  problems_.clearProblem(std::u16string(kAppLogProblem));
  if (!quiet) startTraceSession();
  // The view may not have been added yet. If it has been, its status is updated before the panel
  // is refreshed.
  if (!quiet && outputView_ != nullptr) {
    outputView_->updateStatus();
    if (CToolPanel* panel = shownPanel()) panel->refreshActiveView();
  }
  return true;
}

void OutputComponent::startupContinued() {
  // The role is looked at here and not when the timer fires, so setWindowRole has to come before
  // this call. When the timer fires it makes a call that is not quiet, which returns false without
  // effect if the file was attached in the meantime.
  if (role_ != WindowRole::Linked) appLogFileTimer_.start(kAppLogFileDelayMs);
}

void OutputComponent::addOutputView() {
  CToolPanel* panel = shownPanel();
  // Without a panel nothing is set up, the log's notification included.
  if (panel == nullptr) return;
  auto output = std::make_unique<COutputView>(settings_.settings());
  // The plain pointer is taken before the panel receives ownership. The callbacks set below
  // capture this component, so it must outlive the view's use of them.
  outputView_ = output.get();
  output->onOpenFile = [this](const std::u16string& path) { host_.openFile(path); };
  output->logFilePath = [this] { return appLogFilePath_; };
  output->logFolder = [this] { return logsFolder(); };
  output->onSettingsChanged = [this] { settings_.scheduleSettingsSave(); };
  output->copyText = [](const std::u16string& text, const std::u16string& what) {
    ui::copyTextToClipboard(text, what, true, false);
  };
  output->revealFolder = [this](const std::u16string& folder) { return reveal_.revealPath(folder); };
  output->exportTable = [this](TableExportRequest request) { host_.exportTable(std::move(request)); };
  output->onRowsChanged = [this] {
    if (CToolPanel* shown = shownPanel()) shown->refreshActiveView();
  };
  // `output` is empty after this move, so every callback has to be set above it.
  panel->addView(std::move(output));
  // The log announces a batch of new entries once, from whichever thread wrote them; the view reads
  // them on the window thread.
  AppLog::instance().setNotify(host_.appLogLinesPoster());
}

void OutputComponent::startTraceSession() {
  const std::optional<std::uint8_t> level = requestedTraceLevel();
  // Nothing happens when no level was requested, when trace events are already on, or in Forensic
  // Mode, so a running trace session is not replaced.
  if (!level || traceEventsEnabled() || forensicSession().active) return;
  const std::u16string path = joinPath(logsFolder(), kTraceFileName);
  if (Status started = enableTraceSession(path, *level); !started) {
    // A trace file that fails to open is only logged: it lists no problem and does not undo the
    // attached log file.
    logToOutput(LogCategory::Application,
                u"The trace file could not be opened: " + errorText(started.error()), path);
    return;
  }
  appLog(LogCategory::Application, u"Trace events are written to the trace file", path);
}

void OutputComponent::OnAppLogLines() {
  // While the view is absent, has no window or is not active, the message is dropped and the
  // entries stay unread by this path.
  if (outputView_ == nullptr || outputView_->window() == nullptr || !outputView_->active()) return;
  outputView_->appendNew();
}

void OutputComponent::takePeers(const PeerDirectory& peers) {
  toolViews_ = &peers.take<IToolViews>();
}

CToolPanel* OutputComponent::shownPanel() const {
  // Null in two cases: outside the span between takePeers and releasePeers, and while the peer has
  // no panel yet. Callers have to check the result each time.
  return toolViews_ != nullptr ? toolViews_->toolPanel() : nullptr;
}

void OutputComponent::subscribe(FrameEvents& events) {
  // The message's number is ignored: it says that entries arrived, not which ones.
  events.messages.subscribe(FrameMessage::AppLogLines, [this](std::uint64_t) { OnAppLogLines(); });
}

void OutputComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IAppLogFile>(*this);
  peers.offer<IOutputViews>(*this);
}

}  // namespace qv::app
