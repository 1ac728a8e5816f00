// The Explorer's archive browsing: the entries of a ZIP, 7Z, RAR or TAR walked on a background worker
// and shown in the file list, opened as tabs, stopped with Esc and left with Up or Backspace.

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QTreeView>

#include <chrono>

#include "app/explorer/CExplorerPanel.h"
#include "app/explorer/ExplorerEvents.h"
#include "app/explorer/ExplorerListModel.h"
#include "app/explorer/ExplorerSharedStates.h"
#include "app/framehost/timers/NumberedTimers.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/numbers/SizeText.h"
#include "core/text/paths/PathText.h"
#include "sources/archivewalk/ArchiveWalk.h"
#include "ui/base/QtText.h"

namespace qv::app {

namespace {

// Lists an archive's entries in the file list in place of the folder's files. A background task
// and the panel share one ArchiveWalk object: the task appends batches under its mutex and posts
// an event, and the panel's handler moves them into archive_ and rebuilds the rows. Each walk gets
// its own object, so stopping one means cancelling it and letting go of it, without waiting for
// the task. Entries picked by the user leave through openFiles, like ordinary files.
std::int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void CExplorerPanel::enterArchive(const std::u16string& archive) {
  ensureControls(true);
  const std::u16string path = absolutePath(archive);
  const auto folder = parentFolderOf(path);
  // The panel moves to the archive's own folder first, so that leaving the archive returns to the
  // folder that holds it. When that folder is already current, only an archive still being browsed
  // has to be closed.
  if (folder && *folder != currentFolder_) {
    setCurrentFolder(*folder, true, true);
  } else if (archive_.browsing) {
    leaveArchive(false);
  }
  archive_ = ArchiveBrowseState();
  archive_.browsing = true;
  archive_.archivePath = path;
  list_->clearSelection();
  listModel_->reset();
  address_->setEditText(ui::toQString(path));
  startArchiveWalk();
  updateNavButtons();
  updateListStatus();
}

void CExplorerPanel::startArchiveWalk() {
  if (!archive_.browsing) return;
  stopArchiveWalk();
  archive_.resetWalk();
  walkStartedMs_ = steadyMs();
  listModel_->reset();
  // A fresh object for each walk keeps a cancelled task that is still running from adding its
  // entries to the new listing.
  walk_ = std::make_shared<ArchiveWalk>();
  walk_->window = this;
  if (!archiveExecutor_) archiveExecutor_ = makeTaskExecutor(1, true);
  // The task holds its own reference to the walk and a copy of the path, so both outlive the
  // panel's hold on them.
  archiveExecutor_->post(
      [walk = walk_, path = archive_.archivePath] {
        ArchiveFailure failure = ArchiveFailure::None;
        const auto progress = [&walk](std::vector<ArchiveEntryInfo>&& batch, const ArchiveWalkProgress& at) {
          const std::lock_guard lock(walk->mutex);
          walk->archiveSize = at.archiveSize;
          for (ArchiveEntryInfo& entry : batch) walk->pending.push_back(std::move(entry));
          // One event stands for all batches not yet collected: if batches of 10, 20 and 5 entries
          // arrive before the panel handles the event, it finds 35 pending entries after a single
          // post.
          if (!walk->messagePending && walk->window != nullptr) {
            walk->messagePending = true;
            QApplication::postEvent(walk->window, new QEvent(kArchiveEntriesEvent));
          }
          return !walk->cancel->load();
        };
        const auto walked =
            walkArchive(path, ArchiveLimits{}, walk->cancel, progress, &walk->bytesRead, &failure);
        const std::lock_guard lock(walk->mutex);
        walk->done = true;
        if (walked) {
          walk->truncated = walked->truncated;
          walk->archiveSize = walked->archiveSize;
          walk->failure = ArchiveFailure::None;
        } else {
          // A walk that returned nothing must not report None, the value of a successful one, so a
          // failure without a reason becomes Unreadable.
          walk->failure = failure == ArchiveFailure::None ? ArchiveFailure::Unreadable : failure;
        }
        // Posted even when another event is still waiting. A surplus one does no harm, since
        // onArchiveListed returns at once when walk_ is null.
        if (walk->window != nullptr) QApplication::postEvent(walk->window, new QEvent(kArchiveEntriesEvent));
        return false;
      },
      "explorer archive listing");
  timers_->start(6, 500);
}

void CExplorerPanel::stopArchiveWalk() {
  if (!walk_) return;
  {
    // The worker tests window under this same mutex before posting, so once the block ends no
    // further event from this walk can reach the panel.
    const std::lock_guard lock(walk_->mutex);
    walk_->cancel->store(true);
    walk_->window = nullptr;
  }
  walk_.reset();
  timers_->kill(6);
}

void CExplorerPanel::stopArchiveByUser() {
  stopArchiveWalk();
  archive_.done = true;
  archive_.errorText = u"listing stopped - F5 lists it again";
  updateListStatus();
}

void CExplorerPanel::onArchiveListed() {
  if (!archive_.browsing || !walk_) return;
  std::vector<ArchiveEntryInfo> arrived;
  bool done = false;
  bool truncated = false;
  ArchiveFailure failure = ArchiveFailure::None;
  {
    // Swapping keeps the lock short, and clearing messagePending in the same hold lets the next
    // batch post a new event.
    const std::lock_guard lock(walk_->mutex);
    arrived.swap(walk_->pending);
    walk_->messagePending = false;
    done = walk_->done;
    truncated = walk_->truncated;
    failure = walk_->failure;
    archive_.archiveSize = walk_->archiveSize;
  }
  archive_.bytesRead = walk_->bytesRead.load();
  for (ArchiveEntryInfo& entry : arrived) archive_.entries.push_back(std::move(entry));
  if (done) {
    walk_.reset();
    timers_->kill(6);
    if (failure == ArchiveFailure::ReadersBusy) {
      // Every reader is taken: try again shortly, still "listing".
      timers_->start(6, 300);
    } else {
      archive_.done = true;
      archive_.truncated = truncated;
      archive_.errorText = archiveWalkErrorText(failure);
      appLog(LogCategory::Application,
             format(u"Archive listed in {} ms: {} entries, {} of {} read", steadyMs() - walkStartedMs_,
                    archive_.entries.size(), formatByteSize(archive_.bytesRead),
                    formatByteSize(archive_.archiveSize)),
             archive_.archivePath);
    }
  }
  applyArchiveEntries();
}

void CExplorerPanel::applyArchiveEntries() {
  // New entries, sorting and filtering shift row numbers, so the selection is carried across the
  // rebuild by entry name. The names must be read before rebuild changes what each row stands for.
  std::vector<std::u16string> keep;
  for (const int row : selectedRows()) {
    if (row < static_cast<int>(archive_.visible.size())) keep.push_back(archive_.row(row).name);
  }
  archive_.rebuild(files_.patterns, files_.sortColumn, files_.ascending);
  listModel_->reset();
  QItemSelection selection;
  for (std::size_t row = 0; row < archive_.visible.size(); ++row) {
    if (std::find(keep.begin(), keep.end(), archive_.row(row).name) != keep.end()) {
      const int r = static_cast<int>(row);
      selection.select(listModel_->index(r, 0), listModel_->index(r, 2));
    }
  }
  if (!selection.isEmpty()) list_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  updateListStatus();
}

void CExplorerPanel::leaveArchive(bool selectArchiveFile) {
  if (!archive_.browsing) return;
  stopArchiveWalk();
  // Copied before the state is reset, because the name is needed below to select the archive's
  // file.
  const std::u16string archivePath = archive_.archivePath;
  archive_ = ArchiveBrowseState();
  address_->setEditText(ui::toQString(currentFolder_));
  list_->clearSelection();
  resetListRows(false, {}, true);
  updateNavButtons();
  updateListStatus();
  if (selectArchiveFile) {
    const std::u16string name(folderLeafName(archivePath));
    if (files_.loaded && files_.folder == currentFolder_) {
      selectFileByName(name);
    } else {
      pendingFileName_ = name;
    }
  }
}

void CExplorerPanel::openArchiveEntries(const std::vector<int>& rows, std::uint32_t flags) {
  std::vector<std::u16string> paths;
  std::size_t encrypted = 0;
  for (const int row : rows) {
    if (row >= static_cast<int>(archive_.visible.size())) continue;
    // Encrypted entries are counted instead of opened. With three rows of which one is encrypted,
    // two paths are opened and the status reports 1 entry; it is set after openFiles, so it
    // replaces any status left there.
    if (archive_.row(row).encrypted) {
      ++encrypted;
      continue;
    }
    paths.push_back(archive_.entryPath(row));
  }
  openFiles(std::move(paths), flags);
  if (encrypted > 0) {
    transientStatus_ = format(u"{} encrypted entr{} not opened - Varnek does not read encrypted archives",
                              encrypted, encrypted == 1 ? u"y" : u"ies");
    if (callbacks.setStatus) callbacks.setStatus(transientStatus_, true);
  }
}

}  // namespace qv::app
