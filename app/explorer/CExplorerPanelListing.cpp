// The Explorer's folder listings: requests on the listing workers, the queue they fill, and how
// results reach the tree and the file list; the list's filter, sort, cells and status line.

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScrollBar>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <unordered_set>

#include "app/explorer/CExplorerPanel.h"
#include "app/explorer/ExplorerEvents.h"
#include "app/explorer/ExplorerListModel.h"
#include "app/framehost/timers/NumberedTimers.h"
#include "core/base/Format.h"
#include "core/settings/Settings.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/find/CaseText.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"
#include "core/text/paths/PathText.h"
#include "core/time/LocalTime.h"
#include "ui/base/QtText.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/lists/ListSelection.h"

namespace qv::app {

namespace {

// Queues a finished listing and wakes the panel, unless it has gone.
void queueListing(const std::shared_ptr<CExplorerPanel::IoState>& io, ExplorerListing listing) {
  // The window test and the post share the lock with the push, so a panel that clears window under
  // this mutex gets no event afterwards. The event carries no data: drainListings takes whatever
  // the queue holds.
  const std::lock_guard lock(io->mutex);
  io->queue.push_back(std::move(listing));
  if (io->window != nullptr) QApplication::postEvent(io->window, new QEvent(kListingsReadyEvent));
}

}  // namespace

// io_ stands for both objects: they are created together, so a set io_ means the executor exists
// too. Event channel discovery runs on the same executor.
void CExplorerPanel::ensureListingExecutor() {
  if (io_) return;
  io_ = std::make_shared<IoState>();
  io_->window = this;
  listingExecutor_ = makeTaskExecutor(2, false);
}

void CExplorerPanel::requestFileListing() {
  if (currentFolder_.empty()) return;
  ensureListingExecutor();
  const std::uint64_t generation = nextGeneration_++;
  // Makes the answers to earlier requests stale; applyFileListing drops a listing whose generation
  // differs from this one.
  newestFileRequest_ = generation;
  // A refresh of the folder on screen is not a new folder, so its state stays as it was and the
  // old rows remain until the answer comes.
  const bool newFolder = !files_.loaded || files_.folder != currentFolder_;
  if (newFolder) {
    listState_ = ListState::Loading;
    updateListStatus();
  }
  // In name order a huge new folder's first screen is shown before every file of it has been looked
  // at; sorted by size or time the list needs them all first, and a refresh keeps the rows it has.
  const bool firstPageFirst = newFolder && files_.sortColumn == ListSortColumn::Name;
  // Folder, filter and settings are copied into the task, so the worker does not read panel fields
  // that may change meanwhile.
  listingExecutor_->post(
      [io = io_, generation, folder = currentFolder_, hidden = settings_.explorer.showHidden,
       filter = settings_.explorer.filter, firstPageFirst] {
        ExplorerFirstPage firstPage;
        if (firstPageFirst) {
          firstPage = [&io, generation](ExplorerListing first) {
            // The first page carries the same generation as the full listing, so both are
            // accepted. The second then counts as the same folder in applyFileListing and keeps
            // the selection and scroll position made on the first.
            first.generation = generation;
            queueListing(io, std::move(first));
          };
        }
        ExplorerListing listing = listFolderFiles(folder, hidden, filter, kExplorerMaxFiles, firstPage);
        listing.generation = generation;
        queueListing(io, std::move(listing));
        return false;
      },
      "task");
}

void CExplorerPanel::requestTreeListing(Node& node) {
  ensureListingExecutor();
  const std::uint64_t generation = nextGeneration_++;
  // Remembers the newest request for this node; if another follows before the answer, the earlier
  // answer no longer matches in drainListings.
  node.request = generation;
  // The task carries the node's id, not a reference, because the node may be deleted before the
  // listing is done.
  listingExecutor_->post(
      [io = io_, generation, id = node.id, folder = node.path, hidden = settings_.explorer.showHidden] {
        ExplorerListing listing = listSubfolders(folder, hidden);
        listing.generation = generation;
        listing.node = id;
        queueListing(io, std::move(listing));
        return false;
      },
      "task");
}

void CExplorerPanel::drainListings() {
  if (!io_) return;
  std::deque<ExplorerListing> taken;
  {
    const std::lock_guard lock(io_->mutex);
    // The swap empties the queue in one step, so workers can add listings while the taken ones are
    // applied without the lock. A later event may find the queue empty, which does no harm.
    taken.swap(io_->queue);
  }
  for (ExplorerListing& listing : taken) {
    if (listing.kind == ExplorerListing::Files) {
      applyFileListing(std::move(listing));
      continue;
    }
    // findNode gives null for a node removed in the meantime, and the generation test drops
    // answers that a newer request has replaced.
    Node* node = findNode(listing.node);
    if (node != nullptr && node->request == listing.generation) applyTreeListing(*node, listing);
  }
  // Runs after the whole batch, when the nodes that these listings bring are in the tree.
  revealPending();
}

// Brings a node's children in line with a new listing. Items of folders that are still there are
// kept, so what hangs below them survives a refresh; the others are added or deleted around them.
void CExplorerPanel::applyTreeListing(Node& node, const ExplorerListing& listing) {
  node.listed = true;
  node.request = 0;
  node.error.clear();
  QTreeWidgetItem* item = node.item;
  tree_->setUpdatesEnabled(false);
  // Clears out messages from an earlier listing, leaving the folder items for the comparison
  // below. The loop runs backwards because deleting a child shifts the indexes after it.
  for (int i = item->childCount() - 1; i >= 0; --i) {
    const Node* child = nodeOf(item->child(i));
    if (child == nullptr || child->kind != kFolder) deleteItem(item->child(i));
  }
  if (listing.failed) {
    // On failure the old folders go too, and the error is the one child left, repeated in the
    // tooltip.
    node.error = errorText(listing.error);
    item->setToolTip(0, ui::toQString(node.path + u"\n" + node.error));
    deleteChildren(item);
    addMessage(item, node.error);
    tree_->setUpdatesEnabled(true);
    return;
  }
  item->setToolTip(0, ui::toQString(node.path));
  // Keyed by the exact path, so a folder renamed just in letter case counts as a new one and its
  // old item is deleted below.
  std::unordered_map<std::u16string, QTreeWidgetItem*> existing;
  for (int i = 0; i < item->childCount(); ++i) {
    if (const Node* child = nodeOf(item->child(i))) existing.emplace(child->path, item->child(i));
  }
  std::unordered_set<QTreeWidgetItem*> kept;
  QTreeWidgetItem* after = nullptr;
  for (const FileEntry& folder : listing.folders) {
    const std::u16string path = joinPath(node.path, folder.name);
    // With children a and c and a listing of b and c, b is added, c is kept and marks the place
    // for what follows, and a falls to the last loop.
    if (const auto found = existing.find(path); found != existing.end()) {
      kept.insert(found->second);
      after = found->second;
      continue;
    }
    Node& added = addNode(item, kFolder, Group::None, folder.name, path, after);
    // A link gets no expander, so it is not offered for opening in the tree; other folders show
    // one before it is known whether they have subfolders.
    added.item->setChildIndicatorPolicy(isLinkEntry(folder) ? QTreeWidgetItem::DontShowIndicator
                                                            : QTreeWidgetItem::ShowIndicator);
    kept.insert(added.item);
    after = added.item;
  }
  for (int i = item->childCount() - 1; i >= 0; --i) {
    if (!kept.contains(item->child(i))) deleteItem(item->child(i));
  }
  // Added after the deleting loop, which would remove it because it is not in kept. The next
  // listing clears it in the first loop.
  if (listing.moreFolders > 0)
    addMessage(item, format(u"{} more folders not shown", formatThousands(listing.moreFolders)), after);
  // Now the answer is known: a node without children loses the expander it was given on trust.
  item->setChildIndicatorPolicy(item->childCount() > 0 ? QTreeWidgetItem::ShowIndicator
                                                       : QTreeWidgetItem::DontShowIndicator);
  tree_->setUpdatesEnabled(true);
}

void CExplorerPanel::applyFileListing(ExplorerListing listing) {
  // The path is tested as well because requestFileListing returns early for an empty
  // currentFolder_ and leaves newestFileRequest_ unchanged; a listing under way would still match
  // by generation alone.
  if (listing.generation != newestFileRequest_ || listing.path != currentFolder_) return;
  // files_ and the state are updated here, but the list model and the status line are left alone,
  // since they show the archive.
  if (archive_.browsing) {
    // The archive stays on screen; the folder's rows wait for the way back.
    if (listing.failed) {
      files_.clear();
      listState_ = ListState::Failed;
      listError_ = errorText(listing.error);
    } else {
      files_.folder = listing.path;
      files_.entries = std::move(listing.files);
      files_.moreNotShown = listing.moreFiles;
      files_.filteredAtSource = listing.filteredAtSource;
      files_.loaded = true;
      // Rebuilds the visible rows from the new entries; row numbers from before this call no
      // longer apply.
      files_.rebuild();
      listState_ = ListState::Loaded;
    }
    return;
  }
  if (listing.failed) {
    listState_ = ListState::Failed;
    listError_ = errorText(listing.error);
    files_.clear();
    resetListRows(false, {}, true);
    updateListStatus();
    return;
  }
  const bool sameFolder = files_.loaded && files_.folder == listing.path;
  // Must come before files_ is overwritten, because selectedNames turns rows into names through
  // the old entries.
  std::vector<std::u16string> keep = sameFolder ? selectedNames() : std::vector<std::u16string>();
  files_.folder = listing.path;
  files_.entries = std::move(listing.files);
  files_.moreNotShown = listing.moreFiles;
  files_.filteredAtSource = listing.filteredAtSource;
  files_.loaded = true;
  files_.rebuild();
  listState_ = ListState::Loaded;
  // The same folder keeps its scroll position and selection; a new one starts at the top with
  // nothing selected.
  resetListRows(sameFolder, keep, !sameFolder);
  if (!pendingFileName_.empty()) {
    const std::u16string name = std::move(pendingFileName_);
    // Cleared so that a later refresh does not move the selection back to this file.
    pendingFileName_.clear();
    selectFileByName(name);
    // Skips updateListStatus, which would wipe the "hidden by the filter" message that
    // selectFileByName may just have set.
    return;
  }
  updateListStatus();
}

// Tells the view that the rows changed, then restores what the reset loses. Selection is carried
// by name because the same file may now stand in another row. keepScroll wins over scrollTop.
void CExplorerPanel::resetListRows(bool keepScroll, const std::vector<std::u16string>& selectNames,
                                   bool scrollTop) {
  if (list_ == nullptr) return;
  // Read before the model reset, which can move the scroll bar.
  const int scroll = list_->verticalScrollBar() != nullptr ? list_->verticalScrollBar()->value() : 0;
  listModel_->reset();
  QItemSelection selection;
  for (const std::u16string& name : selectNames) {
    const std::int64_t row = archive_.browsing ? -1 : files_.rowOfName(name);
    // A name that is gone or filtered out has no row and is passed over. The range spans columns 0
    // to 2, so the whole row is selected.
    if (row >= 0) selection.select(listModel_->index(int(row), 0), listModel_->index(int(row), 2));
  }
  if (!selection.isEmpty()) list_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  if (keepScroll) {
    list_->verticalScrollBar()->setValue(scroll);
  } else if (scrollTop && rowCount() > 0) {
    list_->scrollToTop();
  }
  list_->viewport()->update();
}

std::vector<int> CExplorerPanel::selectedRows() const {
  return ui::selectedListRows(list_);
}

std::vector<std::u16string> CExplorerPanel::selectedNames() const {
  std::vector<std::u16string> names;
  for (const int row : selectedRows()) {
    // A selected row may lie past the end of the visible rows, so the bound is tested before the
    // row is read. While an archive is open the result is empty.
    if (!archive_.browsing && row < static_cast<int>(files_.visible.size()))
      names.push_back(files_.row(row).name);
  }
  return names;
}

// In an archive the paths come from archive_.entryPath; in a folder they are built on
// files_.folder, the folder the rows belong to, which differs from currentFolder_ while a new one
// loads.
std::vector<std::u16string> CExplorerPanel::selectedPaths() const {
  std::vector<std::u16string> paths;
  for (const int row : selectedRows()) {
    if (archive_.browsing) {
      if (row < static_cast<int>(archive_.visible.size())) paths.push_back(archive_.entryPath(row));
    } else if (row < static_cast<int>(files_.visible.size())) {
      paths.push_back(joinPath(files_.folder, files_.row(row).name));
    }
  }
  return paths;
}

void CExplorerPanel::selectFileByName(const std::u16string& name) {
  const std::int64_t row = files_.rowOfName(name);
  if (row < 0) {
    // Tells a file that the filter hides from one that is not in the listing; the latter changes
    // nothing.
    if (files_.hasEntry(name)) {
      transientStatus_ = name + u" is hidden by the filter";
      // Written straight to the label, because updateListStatus would clear transientStatus_
      // first.
      if (status_ != nullptr) status_->setText(ui::toQString(transientStatus_));
    }
    return;
  }
  const QModelIndex index = listModel_->index(static_cast<int>(row), 0);
  list_->selectionModel()->setCurrentIndex(index,
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  list_->scrollTo(index);
  updateListStatus();
}

void CExplorerPanel::applyFilter() {
  timers_->kill(2);
  if (filter_ == nullptr) return;
  const std::u16string text = ui::fromQString(filter_->currentText());
  // Unchanged text stops here, so settings are not reported as changed and the list is not rebuilt
  // for nothing.
  if (text == settings_.explorer.filter) return;
  settings_.explorer.filter = text;
  if (callbacks.onSettingsChanged) callbacks.onSettingsChanged();
  updateNavButtons();
  files_.setFilter(text);
  if (archive_.browsing) return applyArchiveEntries();
  // Entries filtered while listing lack the files the old filter left out, so a new filter needs a
  // new listing. Otherwise the entries are all at hand and a rebuild will do.
  if (files_.filteredAtSource) return requestFileListing();
  // Taken before the rebuild, while the selected rows still match files_.visible.
  const std::vector<std::u16string> keep = selectedNames();
  files_.rebuild();
  resetListRows(true, keep, false);
  updateListStatus();
}

void CExplorerPanel::clickColumn(int column) {
  // The clamp keeps the cast within the three columns: -1 becomes 0 and 5 becomes 2. files_
  // decides the resulting column and direction, and the settings and header are then copied from
  // it.
  files_.clickColumn(static_cast<ListSortColumn>(std::clamp(column, 0, 2)));
  settings_.explorer.sortColumn = static_cast<std::uint32_t>(files_.sortColumn);
  settings_.explorer.sortDescending = !files_.ascending;
  if (list_ != nullptr)
    list_->header()->setSortIndicator(static_cast<int>(files_.sortColumn),
                                      files_.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
  if (archive_.browsing) {
    applyArchiveEntries();
  } else {
    const std::vector<std::u16string> keep = selectedNames();
    files_.rebuild();
    resetListRows(true, keep, false);
    updateListStatus();
  }
  if (callbacks.onSettingsChanged) callbacks.onSettingsChanged();
}

void CExplorerPanel::relistTree() {
  // Ids are gathered first because deleteChildren removes nodes, which must not happen while
  // nodes_ is being walked. They also stay usable for lookup after a node has gone.
  std::vector<std::uint64_t> listedIds;
  for (const auto& [id, node] : nodes_) {
    if ((node.kind == kDrive || node.kind == kFolder) && node.listed) listedIds.push_back(id);
  }
  for (const std::uint64_t id : listedIds) {
    Node* node = findNode(id);
    if (node == nullptr) continue;  // gone with an ancestor's children
    if (node->item->isExpanded()) {
      requestTreeListing(*node);
    } else {
      // A collapsed node is not listed again now; it drops its children and is marked as not
      // listed. With request at 0, an answer still under way no longer matches in drainListings.
      node->listed = false;
      node->request = 0;
      deleteChildren(node->item);
      // Without this a node left with no children would lose its expander and could not be opened
      // again.
      node->item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
  }
  requestFileListing();
}

std::u16string CExplorerPanel::statusText() const {
  // A passing message hides the usual text until updateListStatus clears it.
  if (!transientStatus_.empty()) return transientStatus_;
  if (archive_.browsing) return archiveStatusText(archive_);
  return folderStatusText(listState_, files_, listError_);
}

void CExplorerPanel::updateListStatus() {
  // Cleared before statusText is called, which would otherwise return the old message again.
  transientStatus_.clear();
  if (status_ != nullptr) status_->setText(ui::toQString(statusText()));
  if (list_ != nullptr) list_->viewport()->update();
}

std::u16string CExplorerPanel::emptyText() const {
  return archive_.browsing ? archiveEmptyText(archive_) : folderEmptyText(listState_, files_);
}

int CExplorerPanel::rowCount() const {
  if (archive_.browsing) return static_cast<int>(archive_.visible.size());
  // Rows count just in the Loaded state, so while a new folder loads the result is 0 even though
  // files_ may still hold the previous one.
  return listState_ == ListState::Loaded ? static_cast<int>(files_.visible.size()) : 0;
}

std::u16string CExplorerPanel::cellText(int row, int column) const {
  if (archive_.browsing) {
    const ArchiveEntryInfo& entry = archive_.row(static_cast<std::size_t>(row));
    switch (column) {
      case 0:
        return entry.encrypted ? entry.name + u"  (encrypted)" : entry.name;
      case 1:
        // An unknown size leaves the cell blank, whereas a known size of 0 is still formatted.
        return entry.size ? formatByteSize(*entry.size) : std::u16string();
      default:
        // A modified value of 0 means that no time is known, and the cell stays blank.
        return entry.modified != 0 ? modifiedText(static_cast<std::int64_t>(entry.modified), localDateToday())
                                   : std::u16string();
    }
  }
  const FileEntry& entry = files_.row(static_cast<std::size_t>(row));
  // A row past the first screen of a listing still under way has no size or time yet.
  if (column != 0 && !isDescribed(entry)) return {};
  switch (column) {
    case 0:
      return entry.name;
    case 1:
      return formatByteSize(entry.size);
    default:
      return modifiedText(entry.lastWriteTime, localDateToday());
  }
}

std::u16string CExplorerPanel::cellTooltip(int row) const {
  if (archive_.browsing)
    return archiveEntryTooltip(archive_.row(static_cast<std::size_t>(row)), archive_.archivePath);
  const FileEntry& entry = files_.row(static_cast<std::size_t>(row));
  // A row not yet described has no details to show, so the name stands in for them.
  std::u16string text = isDescribed(entry) ? fileTooltipText(entry) : entry.name;
  const std::u16string path = joinPath(files_.folder, entry.name);
  if (callbacks.isOpen && callbacks.isOpen(path)) text += u"\nOpen in Varnek";
  for (const auto& source : settings_.monitoredSources) {
    // The paths are compared exactly, letter case included.
    if (source.path == path) {
      text += u"\nMonitored in the background";
      break;
    }
  }
  return text;
}

bool CExplorerPanel::rowIsOpen(int row) const {
  // Archive entries do not count as open, and neither does a file when the callback is not set.
  if (archive_.browsing || !callbacks.isOpen) return false;
  return callbacks.isOpen(joinPath(files_.folder, files_.row(static_cast<std::size_t>(row)).name));
}

// Joins the texts with line breaks between them and none at the end: "a" and "b" give "a\r\nb".
// The description is one for a single text, or the count and many, so three texts with many as
// "paths" read "3 paths".
void CExplorerPanel::copyTexts(const std::vector<std::u16string>& texts, std::u16string_view one,
                               std::u16string_view many) {
  // An empty list leaves the clipboard as it is.
  if (texts.empty()) return;
  std::u16string joined;
  for (const std::u16string& text : texts) {
    if (!joined.empty()) joined += u"\r\n";
    joined += text;
  }
  const std::u16string what = texts.size() == 1 ? std::u16string(one) : format(u"{} {}", texts.size(), many);
  ui::copyTextToClipboard(joined, what, false, false);
}

}  // namespace qv::app
