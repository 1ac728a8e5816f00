// The Explorer's tree and its movement: the Files root with Favorites, Recent Folders and This Computer, the
// current folder, back, forward and up, the reveal of a folder in the tree, and the address box.

#include <QApplication>
#include <QComboBox>
#include <QFileIconProvider>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/explorer/CExplorerPanel.h"
#include "app/explorer/ExplorerEvents.h"
#include "app/framehost/timers/NumberedTimers.h"
#include "core/settings/RecentLists.h"
#include "core/settings/Settings.h"
#include "core/text/paths/PathText.h"
#include "sources/archive/ArchiveKind.h"
#include "sources/watch/FolderWatcher.h"
#include "ui/base/QtText.h"
#include "ui/icons/Glyph.h"
#include "ui/theme/Theme.h"
#include "workspace/explorer/MountedDrives.h"

namespace qv::app {

namespace {

// Tree rows and navigation state are linked by number: a row carries an id under kNodeRole, and
// nodes_ maps that id to the Node with its kind, path and listing state. Tree clicks, history
// steps and file navigation end in setCurrentFolder, which records history, restarts the file
// listing and points the watcher at the new folder. A reveal walks down the tree one listed level
// at a time; at an unlisted folder it asks for the listing and stops, and pendingReveal_ lets a
// later call carry on. Selections made by code run under suppressTreeSelection_, so they do not
// start another navigation.
constexpr std::size_t kRecentShown = 12;
constexpr std::size_t kDropDownFolders = 25;
// Counted in UTF-16 units of the expanded text, before a leading tilde is replaced.
constexpr std::size_t kMaxExpandedPath = 4096;
constexpr int kNodeRole = Qt::UserRole + 1;

// The provider is built on the first call and then reused. A global one would be constructed
// before QApplication exists.
QIcon folderIcon() {
  static QFileIconProvider provider;
  return provider.icon(QFileIconProvider::Folder);
}

QIcon driveIcon(DriveType type) {
  static QFileIconProvider provider;
  return provider.icon(type == DriveType::Network ? QFileIconProvider::Network : QFileIconProvider::Drive);
}

// "$NAME" and "${NAME}" expanded from the environment, when the result fits; else the text unchanged.
std::u16string expandVariables(const std::u16string& text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A dollar sign at the very end has no name after it and stays as typed.
    if (text[i] != u'$' || i + 1 >= text.size()) {
      out.push_back(text[i]);
      continue;
    }
    // For "$HOME/x" start is 1 and end stops at 5; for "${HOME}/x" start is 2 and end stops at 6,
    // on the closing brace.
    const bool braced = text[i + 1] == u'{';
    std::size_t start = i + (braced ? 2 : 1);
    std::size_t end = start;
    // Characters from 128 up are mapped to 0 before isalnum, which keeps its argument in range and
    // ends the name there. Names are therefore ASCII letters, digits and underscores.
    while (end < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[end] < 128 ? text[end] : 0)) || text[end] == u'_'))
      ++end;
    // With no name, as in "$/x", or no closing brace, as in "${HOME", the dollar is copied and the
    // next passes copy the rest as plain text.
    if (end == start || (braced && (end >= text.size() || text[end] != u'}'))) {
      out.push_back(text[i]);
      continue;
    }
    const std::string name(text.begin() + static_cast<std::ptrdiff_t>(start),
                           text.begin() + static_cast<std::ptrdiff_t>(end));
    const char* value = std::getenv(name.c_str());
    // An unset variable expands to nothing, so "$UNSET/x" becomes "/x".
    out += value != nullptr ? ui::fromQString(QString::fromLocal8Bit(value)) : std::u16string();
    // Stops on the last character consumed, because the loop's own increment follows: 4 for
    // "$HOME/x" and 6 for "${HOME}/x", so both go on at the slash.
    i = braced ? end : end - 1;
  }
  if (out.size() > kMaxExpandedPath) return text;
  // Runs after the variables, so a value that itself begins with "~/" is expanded too. A form such
  // as "~name/x" is left alone, and so is the tilde when HOME is unset.
  if (out.starts_with(u"~/") || out == u"~") {
    if (const char* home = std::getenv("HOME"))
      out = ui::fromQString(QString::fromLocal8Bit(home)) + out.substr(1);
  }
  return out;
}

// The error_code overload reports a failed lookup as false instead of throwing, so an unreadable
// path counts as no directory.
bool isDirectory(const std::u16string& path) {
  std::error_code error;
  return std::filesystem::is_directory(std::filesystem::path(nativePath(path)), error);
}

bool exists(const std::u16string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::path(nativePath(path)), error);
}

}  // namespace

// A row whose id is not in nodes_ gives null, the same as no row, so callers need one check for
// both.
const CExplorerPanel::Node* CExplorerPanel::nodeOf(const QTreeWidgetItem* item) const {
  if (item == nullptr) return nullptr;
  const auto found = nodes_.find(item->data(0, kNodeRole).toULongLong());
  return found == nodes_.end() ? nullptr : &found->second;
}

CExplorerPanel::Node* CExplorerPanel::findNode(std::uint64_t id) {
  const auto found = nodes_.find(id);
  return found == nodes_.end() ? nullptr : &found->second;
}

// Placement depends on two arguments: no parent appends a top-level row, a parent with "after"
// inserts behind that sibling, and a parent alone inserts at the front. Callers that add several
// rows pass the previous one each time, otherwise the rows would come out in reverse.
CExplorerPanel::Node& CExplorerPanel::addNode(QTreeWidgetItem* parent, std::uint8_t kind, Group group,
                                              const std::u16string& label, const std::u16string& path,
                                              QTreeWidgetItem* after) {
  QTreeWidgetItem* item = nullptr;
  if (parent == nullptr) {
    item = new QTreeWidgetItem(tree_);
  } else if (after != nullptr) {
    item = new QTreeWidgetItem(parent, after);
  } else {
    item = new QTreeWidgetItem();
    parent->insertChild(0, item);
  }
  item->setText(0, ui::toQString(label));
  const std::uint64_t id = nextNodeId_++;
  item->setData(0, kNodeRole, QVariant::fromValue<qulonglong>(id));
  // Callers hold Node pointers and references while more rows are added, as revealPending does
  // around addMessage, so this container must not move its elements on insert.
  Node& node = nodes_[id];
  node.id = id;
  node.kind = kind;
  node.group = group;
  node.path = path;
  node.item = item;
  if (kind == kFolder || kind == kDrive) {
    item->setIcon(0, folderIcon());
    // Shows the expand arrow although there are no children yet. Without it an unlisted folder
    // could not be opened by hand, and onTreeExpanded would never get to request its listing.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    item->setToolTip(0, ui::toQString(path));
  }
  return node;
}

void CExplorerPanel::addMessage(QTreeWidgetItem* parent, const std::u16string& text, QTreeWidgetItem* after) {
  // Without "after" the message goes behind the parent's last child. An empty parent gives null
  // here, and addNode then inserts it as the first child.
  Node& node = addNode(parent, kMessage, Group::None, text, {},
                       after != nullptr ? after
                                        : (parent != nullptr && parent->childCount() > 0
                                               ? parent->child(parent->childCount() - 1)
                                               : nullptr));
  node.item->setForeground(0, palette().color(QPalette::Disabled, QPalette::Text));
  // Leaves out ItemIsSelectable, so the hint cannot be selected like a folder.
  node.item->setFlags(Qt::ItemIsEnabled);
}

void CExplorerPanel::deleteChildren(QTreeWidgetItem* item) {
  while (item->childCount() > 0) deleteItem(item->child(item->childCount() - 1));
}

// Children go first so that their nodes_ entries are erased as well; deleting the row alone would
// free the child rows but leave their ids in the map. The id is read before the row is gone, and
// the delete detaches the row from its parent, which is what ends the loops that call this.
void CExplorerPanel::deleteItem(QTreeWidgetItem* item) {
  deleteChildren(item);
  nodes_.erase(item->data(0, kNodeRole).toULongLong());
  delete item;
}

void CExplorerPanel::buildTreeRoots() {
  // Removing and adding rows can change the current item, which must not be taken for a user's
  // choice.
  suppressTreeSelection_ = true;
  while (tree_->topLevelItemCount() > 0) deleteItem(tree_->topLevelItem(tree_->topLevelItemCount() - 1));
  filesRoot_ = addNode(nullptr, kHeading, Group::Files, u"Files", {}).item;
  QTreeWidgetItem* favorites = addNode(filesRoot_, kHeading, Group::Favorites, u"Favorites", {}).item;
  QTreeWidgetItem* recent =
      addNode(filesRoot_, kHeading, Group::RecentFolders, u"Recent Folders", {}, favorites).item;
  // Passing the previous heading as "after" keeps the order Favorites, Recent Folders, This
  // Computer.
  thisPc_ = addNode(filesRoot_, kHeading, Group::ThisPC, u"This Computer", {}, recent).item;
  fillGroup(favorites, Group::Favorites);
  fillGroup(recent, Group::RecentFolders);
  fillGroup(thisPc_, Group::ThisPC);
  eventRoot_ = addNode(nullptr, kHeading, Group::EventLogs, u"Event Logs", {}).item;
  eventRoot_->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  eventRoot_->setToolTip(0, QStringLiteral("The event logs of this computer - expand to list its logs"));
  // The new root has no children, so the state returns to 0 and the next expansion loads the
  // channels again.
  eventLogsState_ = 0;
  // Needs the finished tree: it finds the headings by walking the rows.
  setHeadingIcons();
  filesRoot_->setExpanded(true);
  favorites->setExpanded(true);
  thisPc_->setExpanded(true);
  suppressTreeSelection_ = false;
}

// Rebuilds the group from its source list, dropping the old rows and whatever was expanded below
// them. A Favorites or Recent Folders group with nothing to list gets a hint row instead.
void CExplorerPanel::fillGroup(QTreeWidgetItem* item, Group group) {
  deleteChildren(item);
  QTreeWidgetItem* after = nullptr;
  const auto addFolder = [&](const std::u16string& path) {
    Node& node = addNode(item, kFolder, group, std::u16string(folderLeafName(path)), path, after);
    after = node.item;
  };
  switch (group) {
    case Group::Favorites:
      for (const std::u16string& folder : settings_.favoriteFolders) addFolder(folder);
      if (settings_.favoriteFolders.empty()) addMessage(item, u"Right-click a folder to add it here");
      break;
    case Group::RecentFolders: {
      std::size_t shown = 0;
      for (const RecentItem& recent : recentFolders_.items()) {
        // The count goes up even on the pass that stops: with 20 recent folders, 12 rows are added
        // and shown ends at 13. The check below relies just on zero meaning an empty list.
        if (shown++ >= kRecentShown) break;
        addFolder(recent.path);
      }
      if (shown == 0) addMessage(item, u"Folders of files you open appear here");
      break;
    }
    case Group::ThisPC:
      for (const DriveRoot& root : listDriveRoots()) {
        Node& node = addNode(item, kDrive, Group::None, driveLabel(root), root.path, after);
        // Replaces the folder icon that addNode gives to drives as well.
        node.item->setIcon(0, driveIcon(root.type));
        after = node.item;
      }
      break;
    default:
      break;
  }
}

void CExplorerPanel::setHeadingIcons() {
  if (tree_ == nullptr) return;
  const ui::Theme& theme = ui::currentTheme();
  // Uses the tree's own icon height when it is set and otherwise 16 scaled by the theme.
  const int side = tree_->iconSize().isValid() && tree_->iconSize().height() > 0 ? tree_->iconSize().height()
                                                                                 : theme.scale(16);
  const qreal ratio = devicePixelRatioF();
  const auto iconOf = [&](char16_t glyph, const QColor& colour) {
    // The pixmap is sized in device pixels but painted in logical ones: a side of 16 at ratio 2
    // gives 32 by 32 pixels, while the glyph is still drawn into a 16 by 16 rectangle. The ratio
    // must be set before the painter starts.
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents, so it is cleared before the glyph is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    ui::drawGlyph(painter, QRect(0, 0, side, side), glyph, colour);
    return QIcon(pixmap);
  };
  for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it) {
    const Node* node = nodeOf(*it);
    if (node == nullptr || node->kind != kHeading) continue;
    switch (node->group) {
      case Group::Favorites:
        (*it)->setIcon(0, iconOf(ui::kGlyphFavoriteSet, theme.warning));
        break;
      case Group::RecentFolders:
        (*it)->setIcon(0, iconOf(ui::kGlyphRecentFolders, theme.accent));
        break;
      case Group::Files:
        (*it)->setIcon(0, iconOf(ui::kGlyphFolder, theme.accent));
        break;
      case Group::EventLogs:
        (*it)->setIcon(0, iconOf(ui::kGlyphEventLogs, theme.accent));
        break;
      case Group::ThisPC:
        (*it)->setIcon(0, iconOf(ui::kGlyphComputer, theme.accent));
        break;
      default:
        break;
    }
  }
}

// This Computer is skipped because refilling it would throw away the expanded drives and the
// folders listed under them. The refill changes rows below the headings and not the headings
// themselves, so the index loop stays valid.
void CExplorerPanel::refreshGroups() {
  if (!created_ || filesRoot_ == nullptr) return updateNavButtons();
  for (int i = 0; i < filesRoot_->childCount(); ++i) {
    const Node* node = nodeOf(filesRoot_->child(i));
    if (node != nullptr && node->group != Group::ThisPC) fillGroup(filesRoot_->child(i), node->group);
  }
  updateNavButtons();
}

void CExplorerPanel::repaintAiBadges() {
  // The views paint on their viewports, so those are what must be updated; the rows are redrawn,
  // not rebuilt.
  if (tree_ != nullptr) tree_->viewport()->update();
  if (list_ != nullptr) list_->viewport()->update();
}

// Compares the text exactly, so the folder must be spelled as it is stored in the settings.
bool CExplorerPanel::isFavorite(const std::u16string& folder) const {
  if (folder.empty()) return false;
  return std::find(settings_.favoriteFolders.begin(), settings_.favoriteFolders.end(), folder) !=
         settings_.favoriteFolders.end();
}

void CExplorerPanel::setCurrentFolder(const std::u16string& folder, bool addToHistory, bool reveal) {
  if (archive_.browsing) leaveArchive(false);
  if (folder.empty()) return;
  ensureControls(true);
  // Brought to one form before the comparison, so a trailing separator does not count as a move to
  // another folder.
  const std::u16string path(trimTrailingSeparators(absolutePath(folder)));
  if (path != currentFolder_) {
    // Must run before currentFolder_ is overwritten, since history takes the folder being left.
    // Back and forward pass false because history_ has already made their step.
    if (addToHistory) history_.leave(currentFolder_);
    currentFolder_ = path;
    if (settings_.explorer.rememberFolder && settings_.explorer.lastFolder != path) {
      settings_.explorer.lastFolder = path;
      if (callbacks.onSettingsChanged) callbacks.onSettingsChanged();
    }
    // A file name still waiting belonged to the previous folder. navigateTo sets its own name
    // after this call for that reason.
    pendingFileName_.clear();
    // The old rows are emptied before the new listing is requested, so they are not shown under
    // the new folder's path.
    files_.clear();
    listState_ = ListState::NoFolder;
    resetListRows(false, {}, true);
    requestFileListing();
    if (!watcher_) {
      // The callback holds its own copy of io_ rather than the panel, and checks the window under
      // the lock because it may already be null. It posts an event instead of calling the panel,
      // so the change is handled in the window's event loop.
      watcher_ = std::make_unique<FolderWatcher>([io = io_] {
        const std::lock_guard lock(io->mutex);
        if (io->window != nullptr) QApplication::postEvent(io->window, new QEvent(kFolderChangedEvent));
      });
    }
    watcher_->setFolder(path);
  }
  // Done even when the folder has not changed, so text typed in the box gives way to the actual
  // folder.
  address_->setEditText(ui::toQString(currentFolder_));
  updateNavButtons();
  if (reveal && created_) {
    pendingReveal_ = currentFolder_;
    revealPending();
  }
}

void CExplorerPanel::revealPending() {
  if (pendingReveal_.empty() || thisPc_ == nullptr) return;
  const std::vector<std::u16string> chain = folderChain(pendingReveal_);
  // The deepest drive whose root holds the path is where the walk starts.
  Node* at = nullptr;
  std::size_t level = 0;
  for (int i = 0; i < thisPc_->childCount(); ++i) {
    Node* drive = findNode(thisPc_->child(i)->data(0, kNodeRole).toULongLong());
    if (drive == nullptr || drive->kind != kDrive) continue;
    const auto position = std::find(chain.begin(), chain.end(), drive->path);
    if (position == chain.end()) continue;
    const auto depth = static_cast<std::size_t>(position - chain.begin());
    // With a chain of "/", "/mnt" and "/mnt/usb" and drives at "/" and "/mnt/usb", the depths are
    // 0 and 2, so the walk starts at "/mnt/usb" and not at the root.
    if (at == nullptr || depth >= level) {
      at = drive;
      level = depth;
    }
  }
  // No drive holds the path, so the request is dropped instead of being tried again on later
  // calls.
  if (at == nullptr) {
    pendingReveal_.clear();
    return;
  }
  for (std::size_t next = level + 1; next < chain.size(); ++next) {
    if (!at->listed) {
      // A request other than 0 means the listing is already on its way, so no second one is sent.
      if (at->request == 0) {
        addMessage(at->item, u"Loading...");
        requestTreeListing(*at);
      }
      suppressTreeSelection_ = true;
      at->item->setExpanded(true);
      suppressTreeSelection_ = false;
      return;  // runs again when the listing arrives
    }
    // A folder that could not be listed, or lacks the next step of the chain, ends the walk; the
    // deepest row reached is selected.
    if (!at->error.empty()) break;
    Node* child = nullptr;
    for (int i = 0; i < at->item->childCount(); ++i) {
      Node* candidate = findNode(at->item->child(i)->data(0, kNodeRole).toULongLong());
      if (candidate != nullptr && candidate->kind == kFolder && candidate->path == chain[next]) {
        child = candidate;
        break;
      }
    }
    if (child == nullptr) break;
    suppressTreeSelection_ = true;
    at->item->setExpanded(true);
    suppressTreeSelection_ = false;
    at = child;
  }
  pendingReveal_.clear();
  selectTreeItem(at->item);
}

// The flag is a plain bool that is false again on return, so a call made within another suppressed
// stretch would end that stretch early.
void CExplorerPanel::selectTreeItem(QTreeWidgetItem* item) {
  suppressTreeSelection_ = true;
  tree_->setCurrentItem(item);
  tree_->scrollToItem(item);
  suppressTreeSelection_ = false;
}

void CExplorerPanel::onTreeSelection() {
  if (suppressTreeSelection_) return;
  const Node* node = nodeOf(tree_->currentItem());
  if (node == nullptr || (node->kind != kDrive && node->kind != kFolder)) return;
  // The user's own choice overrides a reveal that still waits for a listing; otherwise the
  // selection would jump away later.
  pendingReveal_.clear();
  // A click selects while its button is down; anything else here is the keyboard.
  if (QApplication::mouseButtons() == Qt::NoButton) {
    // The folder is held under timer 3 for 200 ms instead of being opened at once. Moving on with
    // the arrow keys replaces it, so folders merely passed over need not be listed.
    pendingKeyboardFolder_ = node->path;
    timers_->start(3, 200);
    return;
  }
  // A click cancels the waiting keyboard folder, which would otherwise replace the clicked one. No
  // reveal is needed, as the row is already selected.
  timers_->kill(3);
  pendingKeyboardFolder_.clear();
  setCurrentFolder(node->path, true, false);
}

void CExplorerPanel::onTreeExpanded(QTreeWidgetItem* item) {
  Node* node = findNode(item->data(0, kNodeRole).toULongLong());
  if (node == nullptr) return;
  if (node->group == Group::EventLogs && node->kind == kHeading) {
    if (eventLogsState_ == 0) {
      deleteChildren(item);
      addMessage(item, u"Loading the event logs\u2026");
      requestEventChannels();
    }
    return;
  }
  if (node->kind == kEventGroup) {
    if (!node->listed) fillEventGroup(*node);
    return;
  }
  // Folders are listed on first expansion; a listed one reuses its rows, and one with a request
  // under way keeps its loading row.
  if ((node->kind == kDrive || node->kind == kFolder) && !node->listed && node->request == 0) {
    deleteChildren(item);
    addMessage(item, u"Loading...");
    requestTreeListing(*node);
  }
}

// The current folder is handed to history_ along with the request for a target. Without a target
// the folder stays, though an archive being browsed is still left.
void CExplorerPanel::goBack() {
  if (archive_.browsing) leaveArchive(false);
  if (auto target = history_.back(currentFolder_)) setCurrentFolder(*target, false, true);
}

void CExplorerPanel::goForward() {
  if (archive_.browsing) leaveArchive(false);
  if (auto target = history_.forward(currentFolder_)) setCurrentFolder(*target, false, true);
}

void CExplorerPanel::goUp() {
  // Inside an archive the step belongs to leaveArchive, and the current folder's parent is not
  // opened.
  if (archive_.browsing) return leaveArchive(true);
  if (const auto parent = parentFolderOf(currentFolder_)) {
    setCurrentFolder(*parent, true, true);
  }
}

void CExplorerPanel::navigateTo(const std::u16string& file) {
  ensureControls(true);
  const std::u16string path = absolutePath(file);
  const auto folder = parentFolderOf(path);
  if (!folder) return;
  const std::u16string name(fileNamePart(path));
  // Must be read before setCurrentFolder, which leaves the archive and clears files_ on a change.
  // If the folder is already loaded, no new listing will come to pick up a pending name, so the
  // file is selected directly.
  const bool shown = files_.loaded && files_.folder == *folder && !archive_.browsing;
  setCurrentFolder(*folder, true, true);
  if (shown) {
    selectFileByName(name);
  } else {
    pendingFileName_ = name;
  }
}

void CExplorerPanel::goToTypedPath() {
  std::u16string typed = ui::fromQString(address_->currentText());
  // Quotes count as padding so that a path pasted in quotation marks works. Trimming comes before
  // expansion because a tilde is recognised just at the start.
  const auto isTrim = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'"'; };
  while (!typed.empty() && isTrim(typed.front())) typed.erase(typed.begin());
  while (!typed.empty() && isTrim(typed.back())) typed.pop_back();
  if (typed.empty()) return;
  const std::u16string path = absolutePath(expandVariables(typed));
  if (!exists(path)) {
    transientStatus_ = u"Not found: " + typed;
    status_->setText(ui::toQString(transientStatus_));
    return;
  }
  if (isDirectory(path)) {
    if (callbacks.onCommand) {
      postCommand(IpcKind::ShowFolder, {path});
    } else {
      setCurrentFolder(path, true, true);
    }
    list_->setFocus();
    return;
  }
  // Moves to the file's folder first, so that folder is current when the archive is entered or the
  // file opened.
  navigateTo(path);
  const ArchiveKind kind = archiveKindOfName(fileNamePart(path));
  if (isContainerKind(kind)) return enterArchive(path);
  openFiles({path}, 0);
}

void CExplorerPanel::fillAddressDropDown() {
  const QString typed = address_->currentText();
  std::vector<std::u16string> folders;
  // Skips duplicates and stops at 25 distinct folders, so earlier sources win: the back stack from
  // its end, then recent folders, then favorites.
  const auto add = [&](const std::u16string& folder) {
    if (folder.empty() || folders.size() >= kDropDownFolders) return;
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  };
  const auto& back = history_.backStack();
  for (auto it = back.rbegin(); it != back.rend(); ++it) add(*it);
  for (const RecentItem& recent : recentFolders_.items()) add(recent.path);
  for (const std::u16string& favorite : settings_.favoriteFolders) add(favorite);
  // Clearing the box also wipes its edit text, so the typed text is saved and put back. Signals
  // are blocked so the rebuild is not taken for a user's choice.
  address_->blockSignals(true);
  address_->clear();
  for (const std::u16string& folder : folders) address_->addItem(ui::toQString(folder));
  address_->setEditText(typed);
  address_->blockSignals(false);
}

// Sends a command and leaves the settings as they are; the direction is chosen from the favorites
// at this moment.
void CExplorerPanel::toggleFavorite() {
  if (currentFolder_.empty()) return;
  postCommand(isFavorite(currentFolder_) ? IpcKind::RemoveFavorites : IpcKind::AddFavorites,
              {currentFolder_});
}

}  // namespace qv::app
