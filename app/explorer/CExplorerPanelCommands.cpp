// The Explorer's commands and menus: opening files and entries, the commands sent to the main frame,
// refresh, copying paths, and the menus of the list, the archive entries, the tree and "More options".

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QTreeView>
#include <QTreeWidget>

#include "app/aiaccess/AiAccessContextMenu.h"
#include "app/explorer/CExplorerPanel.h"
#include "app/framehost/timers/NumberedTimers.h"
#include "core/base/Format.h"
#include "core/settings/RecentLists.h"
#include "core/settings/Settings.h"
#include "core/text/paths/PathText.h"
#include "sources/archive/ArchiveKind.h"
#include "ui/base/QtText.h"
#include "ui/iconbutton/CIconButton.h"
#include "ui/menus/PopupMenu.h"

namespace qv::app {

namespace {

// Turns choices in the list, the tree and the "More options" menu into actions on files, entries
// and folders. Each menu goes through the same steps: a build method fills it from the current
// state, a show method runs it and drops a choice that is not enabled, and the choice is then
// carried out from the selection, the node or the current folder. Work for the rest of the program
// goes out through the callbacks or as frame commands, while refreshing and browsing stay inside
// the panel. Many callbacks are optional, so they are tested both when an item is built and when
// it runs.
QAction* addItem(QMenu& menu, int command, std::u16string_view text, bool enabled = true) {
  QAction* action = ui::addMenuCommand(menu, command, text);
  action->setEnabled(enabled);
  return action;
}

}  // namespace

// With no paths or no onCommand callback nothing is sent, so callers can pass an empty selection
// without testing it first.
void CExplorerPanel::postCommand(IpcKind kind, std::vector<std::u16string> paths, std::uint32_t flags) {
  if (paths.empty() || !callbacks.onCommand) return;
  IpcCommand command;
  command.kind = kind;
  command.paths = std::move(paths);
  command.flags = flags;
  callbacks.onCommand(command);
}

void CExplorerPanel::openFiles(std::vector<std::u16string> paths, std::uint32_t flags) {
  if (paths.empty()) return;
  // The count is taken before the list is cut and moved away, since the message needs the original
  // number. With 70 files selected, 64 are sent and the status reads "Opened the first 64 of 70
  // selected files"; with exactly 64 nothing is cut and no message appears.
  const std::size_t selected = paths.size();
  if (selected > kMaxOpenAtOnce) paths.resize(kMaxOpenAtOnce);
  postCommand(IpcKind::OpenFiles, std::move(paths), flags);
  if (selected > kMaxOpenAtOnce) {
    transientStatus_ = format(u"Opened the first {} of {} selected files", kMaxOpenAtOnce, selected);
    if (status_ != nullptr) status_->setText(ui::toQString(transientStatus_));
  }
}

// Rows mean archive entries while an archive is browsed and files otherwise, so the archive case
// is decided first. A single container file is entered whatever splitRight says; several selected
// files are opened as files even when archives are among them.
void CExplorerPanel::activateListSelection(bool splitRight) {
  const std::uint32_t flags = splitRight ? std::uint32_t{IpcFlag::SplitRight} : std::uint32_t{0};
  if (archive_.browsing) return openArchiveEntries(selectedRows(), flags);
  std::vector<std::u16string> paths = selectedPaths();
  // One archive alone is browsed rather than opened.
  if (paths.size() == 1 && isContainerKind(archiveKindOfName(fileNamePart(paths.front())))) {
    return enterArchive(paths.front());
  }
  openFiles(std::move(paths), flags);
}

// While an archive is browsed only its walk is started again. Otherwise the file list is always
// requested anew, and the tree is refreshed only as far as its current item calls for.
void CExplorerPanel::refresh() {
  if (archive_.browsing) return startArchiveWalk();
  requestFileListing();
  if (tree_ == nullptr) return;
  // The node is looked up again by id because nodeOf gives a const pointer and a listing request
  // needs one it can change. Ids are handed out from 1, so 0 stands for no node.
  Node* node = findNode(nodeOf(tree_->currentItem()) != nullptr ? nodeOf(tree_->currentItem())->id : 0);
  if (node == nullptr) return;
  // A drive or folder whose children have not been listed yet is left alone; there is nothing in
  // the tree to bring up to date.
  if ((node->kind == kDrive || node->kind == kFolder) && node->listed) {
    requestTreeListing(*node);
  } else if (node->kind == kHeading && node->group == Group::ThisPC) {
    fillGroup(node->item, Group::ThisPC);
  } else if (node->kind == kHeading && node->group != Group::EventLogs) {
    refreshGroups();
  }
}

// Fills the menu from the selected paths and leaves it empty when there are none, which
// showListMenu takes as no menu at all. Items that need exactly one file, such as the alert, the
// search in a file and the containing folder, are left out for a larger selection.
void CExplorerPanel::buildFileMenu(QMenu& menu) {
  const std::vector<std::u16string> paths = selectedPaths();
  if (paths.empty()) return;
  const bool one = paths.size() == 1;
  // The kind is worked out from the file name alone, and only for a single file. A container gets
  // Browse Archive as its default action, a compressed stream gets "Open (decompressed)", and
  // three selected files get "Open Selected (3)" whatever their kinds.
  const ArchiveKind kind = one ? archiveKindOfName(fileNamePart(paths.front())) : ArchiveKind::None;
  if (one && isContainerKind(kind)) {
    menu.setDefaultAction(addItem(menu, kMenuBrowseArchive, u"&Browse Archive\tEnter"));
    addItem(menu, kMenuSearchArchive, u"&Search Archive...", static_cast<bool>(callbacks.searchArchive));
    menu.addSeparator();
  } else {
    const std::u16string open = !one ? format(u"&Open Selected ({})\tEnter", paths.size())
                                : isCompressedStreamKind(kind) ? u"&Open (decompressed)\tEnter"
                                                               : u"&Open\tEnter";
    menu.setDefaultAction(addItem(menu, kMenuOpen, open));
  }
  addItem(menu, kMenuOpenSplitRight, u"Open in Split &Right\tCtrl+Enter");
  addItem(menu, kMenuOpenSplitBelow, u"Open in Split &Below");
  menu.addSeparator();
  addItem(menu, kMenuOpenLive, u"Open and &Go Live");
  // Only a single file can show "Stop Monitoring"; a larger selection always offers to start.
  // runListMenuCommand makes the same test again, so the two must stay alike for the label to
  // match the command sent.
  bool monitored = false;
  if (one) {
    for (const auto& source : settings_.monitoredSources)
      monitored = monitored || source.path == paths.front();
  }
  addItem(menu, kMenuMonitor, monitored ? u"Stop &Monitoring" : u"&Monitor in Background");
  if (one) {
    menu.addSeparator();
    addItem(menu, kMenuAddAlert, u"Add &Alert...");
    addItem(menu, kMenuSearchInFile, u"&Search in File...");
  }
  menu.addSeparator();
  addItem(menu, kMenuCopyPaths, one ? u"Copy Full &Path" : u"Copy Full &Paths");
  addItem(menu, kMenuCopyNames, one ? u"Copy File &Name" : u"Copy File &Names");
  if (callbacks.hashFiles) {
    addItem(
        menu, kMenuHash,
        one ? u"Calculate SHA-&256" : format(u"Calculate SHA-&256 for Selected Files ({})", paths.size()));
  }
  if (one) {
    addItem(menu, kMenuContainingFolder, u"Open &Containing Folder",
            static_cast<bool>(callbacks.revealInFileManager));
    if (callbacks.openTerminal) addItem(menu, kMenuTerminal, u"Open &Terminal Here");
  }
  // Both callbacks are needed, one to describe the rules and one to act on the choice. The view is
  // asked for the first selected path only, and the number of selected paths is passed beside it.
  if (callbacks.aiAccessView && callbacks.aiAccessAction) {
    menu.addSeparator();
    aiAccessContextMenu(menu, callbacks.aiAccessView(paths.front(), false), false, paths.size());
  }
  if (one && callbacks.showProperties) {
    menu.addSeparator();
    addItem(menu, kMenuProperties, u"P&roperties");
  }
}

// The items on the whole archive are added even with nothing selected, so this menu is never
// empty, unlike the one for files.
void CExplorerPanel::buildEntryMenu(QMenu& menu) {
  const std::vector<int> rows = selectedRows();
  if (!rows.empty()) {
    menu.setDefaultAction(
        addItem(menu, kMenuOpen,
                rows.size() == 1 ? u"&Open\tEnter" : format(u"&Open Selected ({})\tEnter", rows.size())));
    addItem(menu, kMenuOpenSplitRight, u"Open in Split &Right\tCtrl+Enter");
    menu.addSeparator();
    addItem(menu, kMenuSearchEntries,
            rows.size() == 1 ? u"&Search This Entry..." : u"&Search Selected Entries...",
            static_cast<bool>(callbacks.searchArchive));
  }
  addItem(menu, kMenuSearchAllEntries, u"Search &All Entries...", static_cast<bool>(callbacks.searchArchive));
  menu.addSeparator();
  if (!rows.empty())
    addItem(menu, kMenuCopyPaths, rows.size() == 1 ? u"Copy Entry &Path" : u"Copy Entry &Paths");
  addItem(menu, kMenuShowArchiveFile, u"Show the Archive &File\tBackspace");
  addItem(menu, kMenuRefresh, u"&Refresh\tF5");
}

// Carries out a command from either list menu, the one for files or the one for archive entries.
// The ids for opening and copying are shared by both, so those cases look at archive_.browsing to
// tell which rows they act on.
void CExplorerPanel::runListMenuCommand(int command) {
  std::vector<std::u16string> paths = selectedPaths();
  if (const auto action = aiAccessActionOfCommand(command)) {
    // Skipped while an archive is browsed, where the selected rows are entries and not files or
    // folders of their own.
    if (callbacks.aiAccessAction && !archive_.browsing) callbacks.aiAccessAction(*action, paths, false);
    return;
  }
  switch (command) {
    case kMenuOpen:
      if (archive_.browsing) return openArchiveEntries(selectedRows(), 0);
      return openFiles(std::move(paths), 0);
    case kMenuOpenSplitRight:
      if (archive_.browsing) return openArchiveEntries(selectedRows(), IpcFlag::SplitRight);
      return openFiles(std::move(paths), IpcFlag::SplitRight);
    case kMenuOpenSplitBelow:
      return openFiles(std::move(paths), IpcFlag::SplitBelow);
    case kMenuOpenLive:
      return openFiles(std::move(paths), IpcFlag::Follow);
    case kMenuMonitor: {
      // The choice between starting and stopping is made before paths is moved into the command,
      // because it compares the selected path with the monitored sources.
      bool monitored = false;
      if (paths.size() == 1) {
        for (const auto& source : settings_.monitoredSources)
          monitored = monitored || source.path == paths.front();
      }
      return postCommand(monitored ? IpcKind::UnmonitorFiles : IpcKind::MonitorFiles, std::move(paths));
    }
    case kMenuAddAlert:
      // The open command goes to the frame before the alert command, so the frame has been asked
      // for the file by the time it is told to add an alert. The search in a file below keeps the
      // same order.
      openFiles(std::move(paths), 0);
      return sendFrameCommand(cmd::kAddAlert);
    case kMenuSearchInFile:
      openFiles(std::move(paths), IpcFlag::Paused);
      return sendFrameCommand(cmd::kFind);
    case kMenuCopyPaths:
      if (archive_.browsing) return copyTexts(paths, u"the entry's path", u"entry paths");
      return copyTexts(paths, u"the path", u"paths");
    case kMenuCopyNames: {
      std::vector<std::u16string> names;
      for (const std::u16string& path : paths) names.emplace_back(fileNamePart(path));
      return copyTexts(names, u"the name", u"names");
    }
    case kMenuHash:
      if (callbacks.hashFiles) callbacks.hashFiles(paths);
      return;
    case kMenuContainingFolder:
      if (callbacks.revealInFileManager && !paths.empty()) callbacks.revealInFileManager(paths.front());
      return;
    case kMenuProperties:
      if (callbacks.showProperties && paths.size() == 1 && !archive_.browsing)
        callbacks.showProperties(paths.front());
      return;
    case kMenuTerminal:
      if (callbacks.openTerminal && !paths.empty()) callbacks.openTerminal(*parentFolderOf(paths.front()));
      return;
    case kMenuBrowseArchive:
      if (!paths.empty()) enterArchive(paths.front());
      return;
    case kMenuSearchArchive:
      if (callbacks.searchArchive && !paths.empty()) callbacks.searchArchive(paths.front(), {}, {});
      return;
    case kMenuSearchEntries: {
      if (!callbacks.searchArchive) return;
      const std::vector<int> rows = selectedRows();
      // One entry is passed by name in the last argument, several as a mask list in the second.
      // Selecting a.log and b.log gives the masks "a.log;b.log" and an empty entry; the separator
      // goes in only once masks holds a name.
      if (rows.size() == 1)
        return callbacks.searchArchive(archive_.archivePath, {}, archive_.row(rows.front()).name);
      std::u16string masks;
      for (const int row : rows) masks += (masks.empty() ? u"" : u";") + archive_.row(row).name;
      return callbacks.searchArchive(archive_.archivePath, masks, {});
    }
    case kMenuSearchAllEntries:
      if (callbacks.searchArchive) callbacks.searchArchive(archive_.archivePath, {}, {});
      return;
    case kMenuShowArchiveFile:
      return leaveArchive(true);
    case kMenuRefresh:
      return refresh();
    default:
      return;
  }
}

void CExplorerPanel::showListMenu(QPoint screen) {
  QMenu menu(this);
  if (archive_.browsing) {
    buildEntryMenu(menu);
  } else {
    buildFileMenu(menu);
  }
  // With no file selected buildFileMenu adds nothing, and the method ends here instead of showing
  // an empty popup.
  if (menu.isEmpty()) return;
  const int chosen = menuRunner
                         ? menuRunner(menu, screen)
                         : ui::trackPopupMenu(menu, ui::kTrackReturnCommand, screen.x(), screen.y(), this);
  // Zero means the menu was closed without a choice. The enabled test also covers menuRunner,
  // which may return any number, including an id that this menu shows greyed or does not hold.
  if (chosen != 0 && ui::isEnabledMenuCommand(menu, chosen)) runListMenuCommand(chosen);
}

// Headings get only the items that suit their group; drives and folders share one full menu. Any
// other node adds nothing, and the empty menu is then not shown.
void CExplorerPanel::buildTreeMenu(QMenu& menu, const Node& node) {
  if (node.kind == kHeading) {
    switch (node.group) {
      case Group::Favorites:
        // Greyed when there is no current folder or when it is a favorite already, so the command
        // cannot be chosen with an empty path or for a duplicate.
        addItem(menu, kMenuAddCurrentFavorite, u"&Add Current Folder to Favorites",
                !currentFolder_.empty() && !isFavorite(currentFolder_));
        return;
      case Group::RecentFolders:
        addItem(menu, kMenuClearRecent, u"&Clear Recent Folders", !recentFolders_.items().empty());
        return;
      case Group::ThisPC:
        addItem(menu, kMenuRefresh, u"&Refresh\tF5");
        return;
      default:
        return;
    }
  }
  if (node.kind != kDrive && node.kind != kFolder) return;
  menu.setDefaultAction(
      addItem(menu, kMenuBrowseHere, node.group == Group::Favorites ? u"&Open" : u"&Browse Here"));
  addItem(menu, kMenuSearchFiles, u"Search &Files...", static_cast<bool>(callbacks.searchFolder));
  addItem(menu, kMenuSearchContents, u"Search &Contents...", static_cast<bool>(callbacks.searchFolder));
  if (callbacks.openTerminal) addItem(menu, kMenuTerminal, u"Open &Terminal Here");
  menu.addSeparator();
  addItem(menu, kMenuFavorite, isFavorite(node.path) ? u"Remove from F&avorites" : u"Add to F&avorites");
  if (callbacks.aiAccessView && callbacks.aiAccessAction)
    aiAccessContextMenu(menu, callbacks.aiAccessView(node.path, true), true, 1);
  menu.addSeparator();
  addItem(menu, kMenuCopyFolderPath, u"Copy &Path");
  addItem(menu, kMenuFileManager, u"Open in File &Manager", static_cast<bool>(callbacks.revealInFileManager));
  if (callbacks.showProperties) addItem(menu, kMenuProperties, u"P&roperties");
  menu.addSeparator();
  addItem(menu, kMenuRefresh, u"&Refresh\tF5");
}

// Takes the node's id instead of a pointer, because the tree can change while the menu is open. If
// the node has gone by then, findNode returns null and only the commands that need no node still
// run.
void CExplorerPanel::runTreeMenuCommand(int command, std::uint64_t nodeId) {
  Node* node = findNode(nodeId);
  // These two commands work on the current folder and on the recent list, not on the clicked node,
  // so they are handled before the null test.
  switch (command) {
    case kMenuAddCurrentFavorite:
      return postCommand(IpcKind::AddFavorites, {currentFolder_});
    case kMenuClearRecent:
      return sendFrameCommand(cmd::kClearRecentFolders);
    default:
      break;
  }
  if (node == nullptr) return;
  // A copy, so that the text stays valid even if a call below rebuilds the part of the tree that
  // holds the node.
  const std::u16string path = node->path;
  if (const auto action = aiAccessActionOfCommand(command)) {
    if (callbacks.aiAccessAction) callbacks.aiAccessAction(*action, {path}, true);
    return;
  }
  switch (command) {
    case kMenuBrowseHere:
      // A direct entry of Favorites or Recent Folders stays where it is in the tree.
      return setCurrentFolder(path, true,
                              node->group != Group::Favorites && node->group != Group::RecentFolders);
    case kMenuSearchFiles:
    case kMenuSearchContents:
      if (callbacks.searchFolder) callbacks.searchFolder(path, command == kMenuSearchContents);
      return;
    case kMenuTerminal:
      if (callbacks.openTerminal) callbacks.openTerminal(path);
      return;
    case kMenuFavorite:
      // The state is read again at this point, so the command follows what the favorites are now
      // and not what the label said when the menu opened.
      return postCommand(isFavorite(path) ? IpcKind::RemoveFavorites : IpcKind::AddFavorites, {path});
    case kMenuCopyFolderPath:
      return copyTexts({path}, u"the path", u"paths");
    case kMenuFileManager:
      if (callbacks.revealInFileManager) callbacks.revealInFileManager(path);
      return;
    case kMenuProperties:
      if (callbacks.showProperties) callbacks.showProperties(path);
      return;
    case kMenuRefresh:
      if (node->kind == kHeading) {
        fillGroup(node->item, node->group);
        return;
      }
      // The tree and the file list are separate listings. Refreshing a folder that is expanded and
      // also current requests both; refreshing another folder leaves the file list as it is.
      if (node->listed) requestTreeListing(*node);
      if (path == currentFolder_) requestFileListing();
      return;
    case kMenuEventOpen:
    case kMenuEventLive:
      return openEventNode(*node, command == kMenuEventLive);
    case kMenuEventSplit:
    case kMenuEventFilter:
    case kMenuEventProperties: {
      EventLogSource source;
      source.kind = EventLogSourceKind::Channel;
      source.channel = node->channel;
      if (command == kMenuEventSplit && callbacks.openEventLogInNewSplit)
        callbacks.openEventLogInNewSplit(source);
      if (command == kMenuEventFilter && callbacks.openEventLogWithFilter)
        callbacks.openEventLogWithFilter(source);
      if (command == kMenuEventProperties && callbacks.showEventLogProperties)
        callbacks.showEventLogProperties(source);
      return;
    }
    case kMenuEventShowAnalytic:
      showAnalytic_ = !showAnalytic_;
      [[fallthrough]];
    case kMenuEventRefresh:
      if (eventRoot_ != nullptr) {
        // The message takes the place of the old children until the new channel list arrives. The
        // clicked node may be among those removed, so nothing after this line reads it.
        deleteChildren(eventRoot_);
        addMessage(eventRoot_, u"Loading the event logs\u2026");
        requestEventChannels();
      }
      return;
    default:
      return;
  }
}

void CExplorerPanel::showTreeMenu(QTreeWidgetItem* item, QPoint screen) {
  const Node* node = nodeOf(item);
  // Message rows and the Files heading have no menu of their own.
  if (node == nullptr || node->kind == kMessage || (node->kind == kHeading && node->group == Group::Files))
    return;
  QMenu menu(this);
  if (node->group == Group::EventLogs || node->kind == kEventGroup || node->kind == kEventLog) {
    buildEventMenu(menu, *node);
  } else {
    buildTreeMenu(menu, *node);
  }
  if (menu.isEmpty()) return;
  // Read before the menu runs: events are handled while it is open, and a listing that arrives
  // then could remove the node behind this pointer.
  const std::uint64_t id = node->id;
  const int chosen = menuRunner
                         ? menuRunner(menu, screen)
                         : ui::trackPopupMenu(menu, ui::kTrackReturnCommand, screen.x(), screen.y(), this);
  if (chosen != 0 && ui::isEnabledMenuCommand(menu, chosen)) runTreeMenuCommand(chosen, id);
}

void CExplorerPanel::buildMoreMenu(QMenu& menu) {
  // Without a current folder the items that act on one are greyed, while the display switches,
  // collapsing and refreshing stay available.
  const bool folder = !currentFolder_.empty();
  addItem(menu, kMenuSearchFiles, u"Search &Files in This Folder...", folder && callbacks.searchFolder);
  addItem(menu, kMenuSearchContents, u"Search &Contents of Files...", folder && callbacks.searchFolder);
  if (callbacks.openTerminal) addItem(menu, kMenuTerminal, u"Open &Terminal Here", folder);
  menu.addSeparator();
  QAction* hidden = addItem(menu, kMenuShowHidden, u"Show &Hidden Items");
  hidden->setCheckable(true);
  hidden->setChecked(settings_.explorer.showHidden);
  QAction* follow = addItem(menu, kMenuFollowActive, u"F&ollow Active Document");
  follow->setCheckable(true);
  follow->setChecked(settings_.explorer.followActive);
  addItem(menu, kMenuCollapseAll, u"Collapse &All Folders");
  addItem(menu, kMenuRefresh, u"&Refresh\tF5");
  menu.addSeparator();
  addItem(menu, kMenuCopyFolderPath, u"Copy Folder &Path", folder);
  addItem(menu, kMenuFileManager, u"Open in File &Manager", folder && callbacks.revealInFileManager);
}

// Carries out its choices here and not through runTreeMenuCommand, because the same ids mean the
// current folder in this menu and a clicked node in the tree's.
void CExplorerPanel::showMoreMenu() {
  ensureControls();
  QMenu menu(this);
  buildMoreMenu(menu);
  ui::CIconButton* more = navButton(kMore);
  // The button's bottom right corner. Together with the right alignment below, this makes the menu
  // drop under the button and extend to the left.
  const QPoint at = more->mapToGlobal(QPoint(more->width(), more->height()));
  const int chosen = menuRunner ? menuRunner(menu, at)
                                : ui::trackPopupMenu(menu, ui::kTrackReturnCommand | ui::kTrackRightAlign,
                                                     at.x(), at.y(), this);
  if (chosen == 0 || !ui::isEnabledMenuCommand(menu, chosen)) return;
  switch (chosen) {
    case kMenuSearchFiles:
    case kMenuSearchContents:
      if (callbacks.searchFolder) callbacks.searchFolder(currentFolder_, chosen == kMenuSearchContents);
      return;
    case kMenuTerminal:
      if (callbacks.openTerminal) callbacks.openTerminal(currentFolder_);
      return;
    case kMenuShowHidden:
      // The setting is changed and reported before relistTree, so the new listing already runs
      // with the new value.
      settings_.explorer.showHidden = !settings_.explorer.showHidden;
      if (callbacks.onSettingsChanged) callbacks.onSettingsChanged();
      return relistTree();
    case kMenuFollowActive:
      settings_.explorer.followActive = !settings_.explorer.followActive;
      if (callbacks.onSettingsChanged) callbacks.onSettingsChanged();
      return;
    case kMenuCollapseAll:
      for (const auto& [id, node] : nodes_) {
        // Only drives and folders are closed; the group headings keep their state, so the top
        // level of the tree stays readable.
        if (node.kind == kDrive || node.kind == kFolder) node.item->setExpanded(false);
      }
      // Collapsing moves the rows, so the current item is scrolled back into view.
      if (tree_->currentItem() != nullptr) tree_->scrollToItem(tree_->currentItem());
      return;
    case kMenuRefresh:
      return refresh();
    case kMenuCopyFolderPath:
      return copyTexts({currentFolder_}, u"the folder", u"folders");
    case kMenuFileManager:
      if (callbacks.revealInFileManager) callbacks.revealInFileManager(currentFolder_);
      return;
    default:
      return;
  }
}

}  // namespace qv::app
