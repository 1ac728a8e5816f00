/*
 * Keeps a window's recent files and folders in `recent_`, which holds the lists in use and the
 * base they are merged against. readRecentList fills both before the panes exist;
 * rememberRecentFile changes the lists in use and starts the timer, whose save merges them with
 * the file and then publishes the menu entry's tasks. Menu rows carry command ids from two bands:
 * fillOwnMenu gives each entry its id, and the handlers of registerCommands turn it back into a
 * list index. The peers must be taken before the lists first ask the Explorer to refresh.
 */
#include "app/recent/RecentComponent.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

#include "app/commands/CommandIds.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/components/FrameServices.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/menus/MainMenu.h"
#include "app/recent/IRecentHost.h"
#include "app/recent/JumpListPublish.h"
#include "core/base/Format.h"
#include "core/files/FileHelpers.h"
#include "core/forensic/ForensicSession.h"
#include "core/log/AppLog.h"
#include "core/settings/ConfigLock.h"
#include "core/time/TimeValue.h"
#include "ipc/dispatch/IExplorerRequests.h"
#include "ipc/message/IpcCommand.h"
#include "os/integration/DesktopEntries.h"
#include "sources/file/PathHelpers.h"
#include "ui/base/QtText.h"

namespace qv::app {
namespace {

constexpr std::int64_t kShellSettingsDelayMs = 2000;

// 16 MiB, or 16,777,216 bytes. When the read fails, the window starts with empty lists.
constexpr std::uint64_t kMaxRecentTextBytes = 16ull << 20;
constexpr std::int64_t kRecentSaveDelayMs = 2000;
// The wait before another try when a save was postponed because the configuration lock was taken.
constexpr std::int64_t kRecentRetryDelayMs = 2000;

constexpr std::size_t kRecentPathShownChars = 70;
// Two kept ends and the three dots make 33 + 3 + 33 = 69 characters, which stays within the 70
// shown.
constexpr std::size_t kRecentPathKeptChars = 33;

// A text longer than a menu shows: its first and last characters around "...".
std::u16string shortenMenuText(const std::u16string& text) {
  // A text of exactly 70 characters is left whole; one of 71 or more always comes out as 69.
  if (text.size() <= kRecentPathShownChars) return text;
  return text.substr(0, kRecentPathKeptChars) + u"..." + text.substr(text.size() - kRecentPathKeptChars);
}

// "&{} {}": the accelerator digit (1-9, then 0) and the path, shortened in its middle; ampersands in the
// path are doubled so that they show instead of underlining the next letter.
std::u16string recentMenuEntryText(std::size_t index, const std::u16string& path) {
  // Shortening comes before the doubling, so a cut can't split a doubled ampersand and the limit
  // counts the characters the user sees.
  const std::u16string shown = shortenMenuText(path);
  std::u16string escaped;
  for (const char16_t c : shown) {
    escaped += c;
    if (c == u'&') escaped += u'&';
  }
  // Index 0 gives "&1", index 8 "&9" and index 9 "&0". From index 10 on the digits repeat,
  // starting again at "&1".
  return format(u"&{} {}", (index + 1) % 10, escaped);
}

}  // namespace

// The start request, host, status sink and settings source are held by reference and have to
// outlive this component.
RecentComponent::RecentComponent(const FrameServices& services, IRecentHost& host)
    : start_(services.start), host_(host), status_(services.status), settings_(services.settings) {}

void RecentComponent::registerCommands(CommandTable& table) {
  // Every entry is enabled: the menu is filled with the entries there are as it opens.
  const auto enabled = [](std::uint16_t) { return CommandItemState{}; };
  // Each band is registered as one range, and indexOf turns the chosen id into a position in the
  // list, the reverse of the `band.first + i` that fillOwnMenu stores.
  table.add(
      kRecentFilesBand.first, kRecentFilesBand.last,
      [this](std::uint16_t id) { openRecent(false, kRecentFilesBand.indexOf(id)); }, enabled);
  table.add(
      kRecentFoldersBand.first, kRecentFoldersBand.last,
      [this](std::uint16_t id) { openRecent(true, kRecentFoldersBand.indexOf(id)); }, enabled);
  table.add(
      cmd::kClearRecentFiles, [this](std::uint16_t) { clearRecentList(false); }, enabled);
  table.add(
      cmd::kClearRecentFolders, [this](std::uint16_t) { clearRecentList(true); }, enabled);
}

void RecentComponent::readRecentList() {
  const Settings& settings = settings_.settings();
  // A limit of 0 in the settings is raised to 1, so a list has room for at least one entry.
  const std::uint64_t filesLimit = std::max<std::uint64_t>(settings.privacy.recentFilesLimit, 1);
  const std::uint64_t foldersLimit = std::max<std::uint64_t>(settings.privacy.recentFoldersLimit, 1);
  // Empty lists with the right limits come first. They remain in Forensic Mode and when the file
  // can't be read.
  recent_.current = RecentLists{RecentList(filesLimit), RecentList(foldersLimit)};
  if (!forensicSession().active) {
    if (auto bytes = readFileBytes(start_.paths.recentFile, kMaxRecentTextBytes))
      recent_.current = readRecentLists(*bytes, filesLimit, foldersLimit);
  }
  // Base and current start equal, so the first merge sees only what this window changes from here
  // on as its own.
  recent_.base = recent_.current;
}

bool RecentComponent::saveRecentList(bool force) {
  const Settings& settings = settings_.settings();
  RecentSaveRequest request;
  request.dataFolder = start_.paths.dataFolder;
  request.recentFile = start_.paths.recentFile;
  request.lockFolder = configLockFolder();
  request.safeMode = start_.global.safeMode;
  request.forensic = forensicSession().active;
  request.force = force;
  // The qualified name picks the free function that merges and writes; the plain name would find
  // this method.
  const RecentSaveOutcome outcome = qv::app::saveRecentList(recent_, settings, request);
  if (outcome.postponed) {
    // Kept in memory; the next attempt merges it with whatever the other process wrote.
    saveTimer_.start(kRecentRetryDelayMs);
    // Leaves before the tasks are published, so they wait for the retry as well.
    return false;
  }
  // Another window's opens came in with the merge: the Explorer's Recent Folders shows them too.
  if (outcome.listsChanged && settings.explorer.visible) peers_->explorer.refillExplorerGroups();
  // A save skipped in safe mode is also not written but carries no failure, so it isn't logged.
  if (!outcome.written && !outcome.writeStatus) {
    logToOutput(LogCategory::Application,
                u"recent.txt could not be saved: " + errorText(outcome.writeStatus.error()),
                request.recentFile);
  }
  // The menu entry's tasks follow the settings after every save, as a jump list follows the lists.
  const JumpListFacts facts{host_.linkedWindow(), request.forensic, start_.paths.portable};
  // Runs even when writing the lists failed, as the tasks depend on the settings and not on
  // recent.txt. A failure here is only logged and doesn't change the return value.
  if (Status published = publishJumpList(start_.paths.executablePath, settings, facts); !published)
    logToOutput(LogCategory::Application,
                u"The menu entry's tasks could not be changed: " + errorText(published.error()),
                applicationEntryPath());
  return outcome.written;
}

// Each list has its own privacy switch, so a file can be remembered without its folder or the
// other way round. With both off nothing changes and no save is scheduled.
void RecentComponent::rememberRecentFile(const std::u16string& path) {
  const Settings& settings = settings_.settings();
  const std::int64_t now = preciseNow();
  bool changed = false;
  if (settings.privacy.recentFiles) changed |= recent_.current.files.add(path, now);
  if (settings.privacy.recentFolders) changed |= recent_.current.folders.add(parentPath(path), now);
  // Each opening moves the save: files opened at 0 s and 1.5 s are written together at 3.5 s.
  if (changed) saveTimer_.start(kRecentSaveDelayMs);
  if (changed) peers_->explorer.refillExplorerGroups();
}

void RecentComponent::openRecent(bool folders, std::size_t index) {
  const RecentList& list = folders ? recent_.current.folders : recent_.current.files;
  // The id may stand for a row the list no longer has, or for the disabled "(empty)" row, which
  // carries index 0 of an empty list.
  if (index >= list.items().size()) return;
  IpcCommand command;
  command.kind = folders ? IpcKind::ShowFolder : IpcKind::OpenFiles;
  command.paths.push_back(list.items()[index].path);
  if (folders) {
    host_.showRequestedFolder(command);
  } else {
    host_.openFiles(command);
  }
}

void RecentComponent::clearRecentList(bool folders) {
  RecentList& list = folders ? recent_.current.folders : recent_.current.files;
  // Only the current list is emptied. The base keeps the old entries, which lets the merge tell
  // entries removed here from entries another window added.
  list.assign({});
  // Saves at once instead of through the delay. If the lock is taken, the cleared list stays in
  // memory and the timer tries again.
  saveRecentList();
  appLog(LogCategory::Application,
         folders ? u"Recent folders cleared by the user" : u"Recent files cleared by the user");
  status_.setStatus(folders ? u"Recent folders cleared." : u"Recent files cleared.", false);
}

bool RecentComponent::fillOwnMenu(QMenu& popup) {
  // The popup's own item carries the band's first id too: the bar builds it with a placeholder.
  const QList<QAction*> actions = popup.actions();
  // A menu is recognised by its first row's id or by the id of its own item, so it's found both
  // when it has no rows yet and when it was filled before.
  const std::uint32_t first = actions.isEmpty() ? 0 : commandIdOf(actions.front());
  const std::uint32_t own = commandIdOf(popup.menuAction());
  const bool folders = kRecentFoldersBand.contains(first) || own == kRecentFoldersBand.first;
  // False tells the caller that this menu belongs to someone else, and its rows are left
  // untouched.
  if (!folders && !kRecentFilesBand.contains(first) && own != kRecentFilesBand.first) return false;
  const CommandBand band = folders ? kRecentFoldersBand : kRecentFilesBand;
  const std::vector<RecentItem>& items = (folders ? recent_.current.folders : recent_.current.files).items();
  // Clearing is safe for the lists, as the rows hold only text and ids; it must follow the id
  // checks, which read the old rows.
  popup.clear();
  const std::size_t shown = std::min<std::size_t>(items.size(), kRecentMenuMaxEntries);
  for (std::size_t i = 0; i < shown; ++i)
    popup.addAction(ui::toQString(recentMenuEntryText(i, items[i].path)))
        ->setData(static_cast<std::uint32_t>(band.first + i));
  if (shown == 0) {
    QAction* empty = popup.addAction(QStringLiteral("(empty)"));
    // The placeholder keeps the band's first id so that the next opening still recognises the menu
    // by its first row.
    empty->setData(static_cast<std::uint32_t>(band.first));
    empty->setEnabled(false);
  }
  return true;
}

void RecentComponent::subscribe(FrameEvents& events) {
  // The menu entry's tasks follow "shell." settings with the next save of the lists.
  events.settingsApplied.subscribe([this](const SettingsChange& change) {
    // The group is compared as a whole, so one changed value in it is enough. Several changes
    // within 2 seconds lead to a single save.
    if (change.before.shell != change.after.shell) scheduleRecentListSave(kShellSettingsDelayMs);
  });
}

void RecentComponent::takePeers(const PeerDirectory& peers) {
  // From here on a save or an opened file can refresh the Explorer's groups; before it, `peers_`
  // has no Explorer to call.
  peers_.take({.explorer = peers.take<IExplorerRequests>()});
}

void RecentComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IRecentClearing>(*this);
  peers.offer<IRecentEntries>(*this);
  peers.offer<IOwnMenus>(*this);
}

}  // namespace qv::app
