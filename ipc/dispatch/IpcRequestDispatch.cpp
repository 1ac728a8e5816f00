#include "ipc/dispatch/IpcRequestDispatch.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/text/utf/Utf.h"
#include "ipc/dispatch/PlaceListLimits.h"
#include "ipc/dispatch/PlacePathCheck.h"
#include "ipc/instance/InstanceCoordinator.h"

namespace qv {
namespace {

constexpr std::size_t kMaxNewWindowSources = 64;
constexpr std::uint8_t kFollowOriginal = 1;

bool has(const IpcCommand& command, std::uint32_t flag) {
  return (command.flags & flag) != 0;
}

void startLinkedWindow(ILinkedWindowRequests& linked, const IpcCommand& command) {
  std::vector<LinkedSource> sources;
  const std::size_t count = std::min(command.paths.size(), kMaxNewWindowSources);
  for (std::size_t i = 0; i < count; ++i) {
    LinkedSource source;
    source.path = command.paths[i];
    source.format = command.formatKey;
    source.paused = has(command, IpcFlag::Paused);
    sources.push_back(std::move(source));
  }
  linked.spawnLinkedWindow(sources, 0);
}

// A change of favourites or monitored files is checked as the command line checks it, and a sender
// that waits is answered once the change is saved, so that its next command reads the new list. False
// when the change is not to be made: refused, or the sender gave up before the window took it.
bool takePlaceChange(IIpcRequestHost& host, const IpcCommand& command) {
  if (command.answer && !command.answer->claim()) return false;
  if (const auto refusal = checkPlacePaths(command.kind, command.paths)) {
    host.setStatus(refusal->text);
    if (command.answer) command.answer->set(toUtf8(refusal->text));
    return false;
  }
  return true;
}

// A change the settings could not keep whole is refused whole: the status and the sender say why.
bool refusedByLimit(IIpcRequestHost& host, const IpcCommand& command, const Checked<void>& limit) {
  if (limit) return false;
  host.setStatus(limit.problem());
  if (command.answer) command.answer->set(toUtf8(limit.problem()));
  return true;
}

void placeChangeDone(IIpcRequestHost& host, const IpcCommand& command) {
  if (!command.answer) {
    host.scheduleSettingsSave();
    return;
  }
  // A change the file does not keep is lost at the next start: the sender hears so. The delayed save
  // tries again, in case the disk has room by then.
  if (Status saved = host.saveSettingsNow(); !saved) {
    host.scheduleSettingsSave();
    command.answer->set(ipcNotSavedAnswer(saved.error().code));
    return;
  }
  command.answer->set(std::string(kIpcCarriedOut));
}

// Linux paths are case-sensitive: two folders that differ in case are two favourites.
void editFavorites(const IpcRequestHandlers& handlers, const IpcCommand& command) {
  IIpcRequestHost& host = handlers.window;
  if (!takePlaceChange(host, command)) return;
  auto& favorites = host.settings().favoriteFolders;
  const bool adding = command.kind == IpcKind::AddFavorites;
  if (adding && refusedByLimit(host, command, checkFavoriteFoldersLimit(favorites, command.paths))) return;
  for (const std::u16string& path : command.paths) {
    const auto found = std::find(favorites.begin(), favorites.end(), path);
    if (adding && found == favorites.end()) favorites.push_back(path);
    if (!adding && found != favorites.end()) favorites.erase(found);
  }
  handlers.explorer.refillExplorerGroups();
  host.setStatus(adding ? u"Added to Favorites" : u"Removed from Favorites");
  placeChangeDone(host, command);
}

std::vector<MonitoredSource>::iterator monitoredEntry(std::vector<MonitoredSource>& list,
                                                      const std::u16string& path) {
  return std::find_if(list.begin(), list.end(),
                      [&](const MonitoredSource& entry) { return entry.path == path; });
}

void editMonitoredFiles(IIpcRequestHost& host, const IpcCommand& command) {
  if (!takePlaceChange(host, command)) return;
  Settings& settings = host.settings();
  auto& list = settings.monitoredSources;
  const bool adding = command.kind == IpcKind::MonitorFiles;
  if (adding && refusedByLimit(host, command, checkMonitoredFilesLimit(list, command.paths))) return;
  for (const std::u16string& path : command.paths) {
    const auto found = monitoredEntry(list, path);
    if (adding) {
      MonitoredSource entry;
      entry.path = path;
      entry.format = command.formatKey;
      entry.encoding = command.encoding.value_or(0);
      entry.followOriginal = command.rotation.value_or(settings.rotation.policy) == kFollowOriginal;
      if (found != list.end()) {
        *found = std::move(entry);
      } else {
        list.push_back(std::move(entry));
      }
    } else if (found != list.end()) {
      list.erase(found);
    }
    appLog(LogCategory::Monitoring, adding ? u"Background monitoring on" : u"Background monitoring off",
           path);
  }
  host.openMonitoredSources();
  host.updateTrayIcon();
  host.setStatus(format(u"Monitored files: {}", list.size()));
  placeChangeDone(host, command);
}

// A linked window monitors nothing itself: the main window does, and this window's list only mirrors
// what was handed over.
void forwardMonitoredFiles(const IpcRequestHandlers& handlers, const IpcCommand& command) {
  IIpcRequestHost& host = handlers.window;
  if (!takePlaceChange(host, command)) return;
  // The main window answers this window once it has saved the change.
  const bool forwarded = handlers.linked.forwardToPrimary(command);
  if (command.answer)
    command.answer->set(forwarded ? std::string(kIpcCarriedOut) : std::string("not forwarded"));
  if (!forwarded) return;
  auto& list = host.settings().monitoredSources;
  const bool adding = command.kind == IpcKind::MonitorFiles;
  for (const std::u16string& path : command.paths) {
    if (const auto found = monitoredEntry(list, path); found != list.end()) list.erase(found);
    if (adding) {
      MonitoredSource bare;
      bare.path = path;
      list.push_back(std::move(bare));
    }
  }
  host.redrawTabStrips();
  host.setStatus(adding ? u"The main window monitors it in the background now"
                        : u"The main window stopped monitoring it in the background");
}

// Whether the sender of a command it handed over waits to hear that the window took it.
bool awaitsTaking(const IpcCommand& command) {
  return command.answer && isIpcHandOverKind(command.kind);
}

}  // namespace

void onIpcRequests(const IpcRequestHandlers& handlers) {
  handleIpcRequests(handlers, takeIpcRequests(handlers));
}

std::vector<IpcCommand> takeIpcRequests(const IpcRequestHandlers& handlers) {
  std::vector<IpcCommand> commands;
  if (handlers.window.closing()) return commands;
  for (InstanceCoordinator* coordinator :
       {handlers.window.mainCoordinator(), handlers.linked.ownCoordinator()}) {
    if (coordinator == nullptr) continue;
    for (IpcCommand& command : coordinator->takeRequests()) {
      // A sender that gave up waiting was told "refused" and asks again: carried out, it would be twice.
      if (awaitsTaking(command) && !command.answer->claim()) continue;
      commands.push_back(std::move(command));
    }
  }
  return commands;
}

std::vector<IpcCommand> keepHandOvers(std::vector<IpcCommand> commands, const std::vector<IpcCommand>& kept) {
  bool exitKept =
      std::any_of(kept.begin(), kept.end(), [](const IpcCommand& c) { return c.kind == IpcKind::Exit; });
  std::vector<IpcCommand> keeping;
  for (IpcCommand& command : commands) {
    if (exitKept && isIpcHandOverKind(command.kind)) {
      if (command.answer) command.answer->set(std::string(kIpcClosing));
      continue;
    }
    if (awaitsTaking(command)) command.answer->set(std::string(kIpcCarriedOut));
    exitKept = exitKept || command.kind == IpcKind::Exit;
    keeping.push_back(std::move(command));
  }
  return keeping;
}

void handleIpcRequests(const IpcRequestHandlers& handlers, const std::vector<IpcCommand>& commands) {
  IIpcRequestHost& host = handlers.window;
  // What the requests open must be read with the current formats; tool calls open nothing.
  const bool opensSomething = std::any_of(commands.begin(), commands.end(),
                                          [](const IpcCommand& c) { return c.kind != IpcKind::ToolCall; });
  if (opensSomething && !host.closing()) host.reloadCustomFormats(true);
  for (const IpcCommand& command : commands) {
    // An exit among them closes the window: what comes after it is refused, so that its sender finds
    // the window that comes next rather than one that is going.
    if (host.closing()) {
      if (awaitsTaking(command)) command.answer->set(std::string(kIpcClosing));
      continue;
    }
    if (awaitsTaking(command)) command.answer->set(std::string(kIpcCarriedOut));
    handleIpcCommand(handlers, command);
  }
}

void handleIpcCommand(const IpcRequestHandlers& handlers, const IpcCommand& command) {
  IIpcRequestHost& host = handlers.window;
  const bool mainWindow = host.role() == WindowRole::Main;
  switch (command.kind) {
    case IpcKind::Activate:
      if (mainWindow && has(command, IpcFlag::NewWindow)) {
        handlers.linked.spawnLinkedWindow({}, 0);
      } else {
        host.bringToFront();
      }
      return;
    case IpcKind::OpenFiles:
      if (mainWindow && has(command, IpcFlag::NewWindow)) {
        startLinkedWindow(handlers.linked, command);
        return;
      }
      host.openFiles(command);
      break;
    case IpcKind::ShowFolder:
      host.showRequestedFolder(command);
      break;
    case IpcKind::OpenSettings:
      host.bringToFront();
      handlers.settingsWindow.openSettingsWindow();
      return;
    case IpcKind::OpenFileDialog:
      host.bringToFront();
      host.showOpenFilesDialog();
      return;
    case IpcKind::OpenFolderDialog:
      host.bringToFront();
      host.showOpenFolderDialog();
      return;
    case IpcKind::AddFavorites:
    case IpcKind::RemoveFavorites:
      editFavorites(handlers, command);
      return;
    case IpcKind::MonitorFiles:
    case IpcKind::UnmonitorFiles:
      if (host.role() == WindowRole::Linked) {
        forwardMonitoredFiles(handlers, command);
      } else {
        editMonitoredFiles(host, command);
      }
      return;
    case IpcKind::Hide:
      host.hideWindow();
      host.updateTrayIcon();
      return;
    case IpcKind::SendToTray: {
      // The sender learns whether the window went where it was sent, not only that it got the request.
      if (command.answer && !command.answer->claim()) return;
      const bool hidden = host.sendToTray();
      if (command.answer)
        command.answer->set(hidden ? std::string(kIpcCarriedOut) : std::string("minimized"));
      return;
    }
    case IpcKind::Exit:
      host.exitApplication(false);
      return;
    case IpcKind::OpenEventLog:
      host.openEventLog(command);
      break;
    case IpcKind::LinkedWindowReport:
    case IpcKind::LinkedWindowClosed:
      handlers.linked.linkedCommand(command);
      return;
    case IpcKind::ToolCall:
      handlers.tools.answerIpcQuery(command);
      return;
    case IpcKind::ViewTransfer:
      handlers.transfers.receiveViewTransfer(command);
      return;
    case IpcKind::TransferQuestion:
      handlers.transfers.answerTransferQuestion(command);
      return;
    case IpcKind::LinkedWindowList:
      handlers.linked.adoptLinkedWindowList(command);
      return;
    case IpcKind::SettingsNotice:
      handlers.linked.adoptMainWindowSettings(command);
      return;
    case IpcKind::ViewDrop:
      handlers.transfers.takeViewDrop(command);
      return;
    case IpcKind::Ping:
      // Answered here, on the window thread: the answer says that thread takes its requests.
      if (command.answer) command.answer->set("ok");
      return;
    default:
      return;
  }
  // Opening files, a folder or an event log comes to the front unless the sender asked otherwise.
  if (!has(command, IpcFlag::Tray) && !has(command, IpcFlag::NoActivate)) host.bringToFront();
}

}  // namespace qv
