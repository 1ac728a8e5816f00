#include "app/frame/WindowRole.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSessionManager>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>

#include "app/datafolder/DataFolderMove.h"
#include "app/entry/CTracingMessageLoop.h"
#include "app/entry/PlacementRects.h"
#include "app/entry/ScreenAreas.h"
#include "app/entry/StartupMessageBox.h"
#include "app/entry/TerminationSignal.h"
#include "app/entry/WindowRequests.h"
#include "app/forensic/ToolkitState.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/messages/FirstPaintCall.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "cli/start/DataFolder.h"
#include "cli/text/ExitCode.h"
#include "core/base/Format.h"
#include "core/diagnostics/DiagnosticsFile.h"
#include "core/diagnostics/LiveTrace.h"
#include "core/files/FileHelpers.h"
#include "core/settings/SettingsFile.h"
#include "ipc/handover/LinkedHandOverFiles.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "ipc/pipe/PipeClient.h"
#include "ipc/runtime/RuntimeFolder.h"
#include "ui/base/QtText.h"

namespace qv::app {
namespace {

constexpr std::uint64_t kMaxSettingsFileBytes = 16ull << 20;
// How long a start waits for the running window to take its request, or for its lock to come free.
constexpr auto kElectionRetry = std::chrono::milliseconds(20'000);
constexpr std::u16string_view kForensicBusyMessage =
    u"Forensic Mode starts its own Varnek session, but Varnek is already running for this user. Close it (or "
    u"let it exit) and start again with --forensic.";

QRect qRectOf(const ScreenRect& rect) {
  return QRect(rect.left, rect.top, rect.width(), rect.height());
}

// The saved placement after creation: rescaled when the display scale changed since it was saved.
void placeAfterCreation(CMainFrame& frame, const SavedPlacement& placement) {
  const ScreenRect scaled = scaleRectForDpi(placement.rect, placement.dpi, logicalDpiOf(frame));
  if (scaled == placement.rect) return;
  ScreenRect target = scaled;
  if (const std::optional<MonitorArea> monitor = nearestMonitor(scaled, attachedMonitors()))
    target = clampToWorkArea(scaled, monitor->workArea);
  frame.setGeometry(qRectOf(target));
}

// A window opened where a tab was dropped: nine tenths of the nearest screen's work area at most,
// 1100 by 720 at most, the point 160 by 40 inside its top-left corner, kept inside the work area. Qt
// places in device-independent pixels, so the sizes need no scaling here.
std::optional<QRect> placeWindowAtPoint(QPoint point) {
  const QScreen* screen = QGuiApplication::screenAt(point);
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return std::nullopt;
  const QRect work = screen->availableGeometry();
  const int width = std::min(work.width() * 9 / 10, 1100);
  const int height = std::min(work.height() * 9 / 10, 720);
  const int left = std::clamp(point.x() - 160, work.left(), work.left() + work.width() - width);
  const int top = std::clamp(point.y() - 40, work.top(), work.top() + work.height() - height);
  return QRect(left, top, width, height);
}

// Static storage: QApplication keeps references to both for its whole life.
int gQtArgumentCount = 1;
char gQtProgramName[] = "varnek";
char* gQtArguments[] = {gQtProgramName, nullptr};

// True when a running main window of this instance scope accepted every request.
bool handOverToRunningWindow(const std::vector<IpcCommand>& requests, const std::u16string& productName,
                             const cli::GlobalOptions& global) {
  if (requests.empty()) return false;
  const InstanceCoordinator finder(productName);
  if (!finder.primaryExists()) return false;
  const auto waitMs = static_cast<std::uint32_t>(std::min<std::uint64_t>(
      global.timeoutMs.value_or(kDefaultElectionWaitMs), std::numeric_limits<std::uint32_t>::max()));
  for (const IpcCommand& request : requests) {
    if (!sendIpcCommand(finder.pipeName(), request, waitMs)) return false;
  }
  return true;
}

}  // namespace

Settings loadStartupSettings(const DataPaths& paths, const cli::ParsedCommandLine& parsed,
                             std::vector<std::u16string>& problems) {
  Settings settings;
  if (auto bytes = readFileBytes(paths.settingsFile, kMaxSettingsFileBytes)) {
    settings = readSettings(*bytes, &problems);
  } else if (bytes.error().kind != ErrorKind::NotFound) {
    problems.push_back(u"settings.ini could not be read: " + errorText(bytes.error()));
  }
  if (parsed.global.safeMode) {
    settings.monitoredSources.clear();
    settings.alertRules.clear();
    settings.format = Settings::Format{};
    settings.general.restoreWorkspace = false;
  }
  if (parsed.global.forensic) {
    settings.general.restoreWorkspace = false;
    settings.search.sessionList.clear();
    settings.mcp.httpEnabled = false;
    settings.shell.jumpList = false;
  }
  return settings;
}

void showStartedWindow(CMainFrame& frame, const cli::GlobalOptions& global, bool linked,
                       const SavedPlacement& placement) {
  if (global.tray && !linked) {
    frame.setAttribute(Qt::WA_ShowWithoutActivating);
    (void)frame.hideToNotificationArea();
  } else if (global.minimized) {
    frame.setAttribute(Qt::WA_ShowWithoutActivating);
    frame.showMinimized();
  } else if (placement.valid && placement.maximized) {
    frame.showMaximized();
  } else {
    frame.show();
  }
}

int runWindowRole(const cli::ParsedCommandLine& parsed, const DataPaths& paths, std::int64_t processStart,
                  const BuildIdentity& build, const std::u16string& productName) {
  const cli::GlobalOptions& global = parsed.global;
  if (global.forensic) keepToolkitStateOffDisk();
  auto start = std::make_unique<WindowStartRequest>();
  start->settings = loadStartupSettings(paths, parsed, start->problems);
  start->requests = windowRequests(parsed);

  if (!displayAvailable()) {
    // Without a desktop this process cannot show a window, but a running one can take the files.
    if (!global.forensic && !global.internalLinked && start->settings.general.singleInstance &&
        !global.newInstance && handOverToRunningWindow(start->requests, productName, global))
      return 0;
    return showStartupError(global,
                            cli::CliError{u"the Varnek window needs a desktop session (neither DISPLAY nor "
                                          u"WAYLAND_DISPLAY is set); run \"varnek help\" for the commands "
                                          u"that work without it",
                                          {},
                                          kWindowRoleFailed});
  }

  std::unique_ptr<CTracingMessageLoop> loop;
  if (global.internalLinked) {
    auto linked = readLinkedRequest(*global.internalLinked);
    if (!linked) {
      loop = std::make_unique<CTracingMessageLoop>(gQtArgumentCount, gQtArguments, liveTraceBuffer());
      QMessageBox::warning(nullptr, QStringLiteral("Varnek"),
                           ui::toQString(u"The linked window could not start: " + linked.problem()));
      return kWindowRoleFailed;
    }
    start->linked = std::move(*linked);
    // A linked window carries out only what its main window asked for.
    start->requests.clear();
  }

  // The instance scope of this process names the lock and the socket of the election.
  std::unique_ptr<InstanceCoordinator> coordinator = std::make_unique<InstanceCoordinator>(productName);
  const auto waitMs = static_cast<std::uint32_t>(std::min<std::uint64_t>(
      global.timeoutMs.value_or(kDefaultElectionWaitMs), std::numeric_limits<std::uint32_t>::max()));
  bool keepCoordinator = false;
  if (global.forensic) {
    switch (coordinator->elect({}, waitMs)) {
      case ElectionResult::Primary:
        keepCoordinator = true;
        break;
      case ElectionResult::Forwarded:
        return showStartupError(global,
                                cli::CliError{std::u16string(kForensicBusyMessage), {}, kWindowRoleFailed});
      case ElectionResult::Failed:
      case ElectionResult::Unanswered:
        break;
    }
  } else if (!start->linked && start->settings.general.singleInstance && !global.newInstance) {
    // A window that is closing, or one that is starting and not serving yet, is waited for: a second
    // window on the same data folder would keep nothing of its own.
    const auto retryFor = std::max(std::chrono::milliseconds(waitMs), kElectionRetry);
    switch (coordinator->elect(start->requests, waitMs, retryFor)) {
      case ElectionResult::Primary:
        keepCoordinator = true;
        break;
      case ElectionResult::Forwarded:
        return 0;
      case ElectionResult::Unanswered:
        return showStartupError(
            global, cli::CliError{format(u"Varnek is running but did not take the request within {} seconds, "
                                         u"so nothing was opened; start it again once it answers",
                                         retryFor.count() / 1000),
                                  {},
                                  cli::Timeout});
      case ElectionResult::Failed:
        break;
    }
  }
  if (!keepCoordinator) coordinator.reset();
  // This process is the window now: its data folder is tested for writing (and made on a first start),
  // which a start that handed its request over never did.
  DataPaths windowPaths = paths;
  if (!global.forensic) {
    windowPaths = resolveDataPaths(paths.executablePath, global.portable, true);
    if (windowPaths.dataFolder != paths.dataFolder) {
      start->problems.clear();
      start->settings = loadStartupSettings(windowPaths, parsed, start->problems);
    }
  }
  for (IpcCommand& request : start->requests)
    request.flags &= ~static_cast<std::uint32_t>(IpcFlag::NewWindow);
  perfMark(u"instance election done");

  loop = std::make_unique<CTracingMessageLoop>(gQtArgumentCount, gQtArguments, liveTraceBuffer());
  QGuiApplication::setApplicationName(QStringLiteral("Varnek"));
  // The desktop matches the window to the application's entry (varnek.desktop) by this id.
  QGuiApplication::setDesktopFileName(QStringLiteral("varnek"));
  start->build = build;
  start->paths = windowPaths;
  start->global = global;
  start->coordinator = coordinator.get();
  start->processStart = processStart;
  start->productName = productName;
  perfMark(u"COM + common controls ready");

  auto frame = std::make_unique<CMainFrame>(*start);
  std::optional<QRect> rect;
  SavedPlacement placement;
  if (!start->linked) {
    placement = savedPlacement(start->settings, attachedMonitors());
    if (placement.valid) {
      rect = qRectOf(placement.rect);
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      rect = qRectOf(defaultWindowRect(screenRectOf(screen->availableGeometry())));
    }
  } else if (start->linked->placement) {
    const auto [x, y] = *start->linked->placement;
    rect = placeWindowAtPoint(QPoint(x, y));
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // A linked window without a place of its own gets the size a first start gets.
    rect = qRectOf(defaultWindowRect(screenRectOf(screen->availableGeometry())));
  }

  // A window shown now paints its first frame at once: what that frame does not need waits for it. A
  // minimised window, or one behind the notification-area icon, may paint nothing for long, so it
  // starts everything as it is created.
  const bool notShownNow = global.minimized || (global.tray && !start->linked);
  if (!notShownNow) FirstPaintCall::askFor(*frame);
  int exitCode = kWindowRoleFailed;
  std::unique_ptr<TerminationSignal> terminate;
  if (frame->createWindow(rect)) {
    // The end of the desktop session: the session manager asks to save, then SIGTERM ends the process.
    CMainFrame* window = frame.get();
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, window,
                     [window](QSessionManager&) { window->OnEndSession(false); });
    terminate = std::make_unique<TerminationSignal>([window] { window->OnEndSession(true); });
    if (placement.valid) placeAfterCreation(*frame, placement);
    showStartedWindow(*frame, global, start->linked.has_value(), placement);
    perfMark(u"window shown, entering message loop");
    exitCode = loop->run();
  }
  terminate.reset();
  frame.reset();
  start.reset();
  // A move of the data folder the window asked for: copied now that everything is saved, then Varnek
  // starts again on the new folder once this run has let go of the instance.
  const std::optional<DataFolderMove> move = takeDataFolderMove();
  const DataFolderMoveOutcome moved = move ? performDataFolderMove(*move) : DataFolderMoveOutcome{};
  coordinator.reset();
  removeSessionRuntimeFolder();
  if (move) {
    std::u16string text = moved.text;
    const Result<std::uint32_t> again = startVarnekAgain(*move);
    if (!again)
      text += u" Varnek could not start again (" + errorText(again.error()) + u") - start it yourself.";
    if (!moved.moved || !again)
      QMessageBox::warning(nullptr, QStringLiteral("Change Data Folder"), ui::toQString(text));
  }
  loop.reset();
  return exitCode;
}

}  // namespace qv::app
