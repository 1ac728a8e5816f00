/*
 * Carries one save or open from creation to its outcome. The executor calls step() until it
 * returns false; each call first looks at the cancel flag, then runs one slice of the reader or
 * writer inside an exception guard. Success, failure, cancellation and exceptions all end in
 * finish(), which cleans up, stores the outcome under the lock and only then raises `done` for the
 * other thread.
 */
#include "search/results/SavedResultsTask.h"

#include "core/base/Format.h"
#include "core/files/FileHelpers.h"
#include "core/tasks/GuardedSlice.h"
#include "core/text/utf/Utf.h"

namespace qv {

std::shared_ptr<SavedResultsTask> SavedResultsTask::forSave(std::u16string path, SavedResultsHeader header,
                                                            std::shared_ptr<Storage> storage,
                                                            std::vector<scan::Stored> rows,
                                                            std::vector<SequenceRow> sequenceRows) {
  auto task = std::make_shared<SavedResultsTask>();
  task->path = std::move(path);
  task->header = std::move(header);
  task->storage = std::move(storage);
  task->rows = std::move(rows);
  task->sequenceRows = std::move(sequenceRows);
  return task;
}

std::shared_ptr<SavedResultsTask> SavedResultsTask::forOpen(std::u16string path) {
  auto task = std::make_shared<SavedResultsTask>();
  task->opening = true;
  task->path = std::move(path);
  return task;
}

SavedResultsTask::~SavedResultsTask() {
  file.reset();
  removeTemporary();
}

void SavedResultsTask::removeTemporary() {
  // Opening has no temporary file, a committed save has already moved it to the target, and an
  // empty name means none was created yet.
  if (opening || committed || temporaryPath.empty()) return;
  (void)deleteFileChecked(temporaryPath);  // a missing file counts as deleted
}

bool SavedResultsTask::step() {
  if (cancelFlag && cancelFlag->load()) {
    return finish(false, true,
                  opening ? u"Opening the saved results was cancelled"
                          : u"Saving the results was cancelled - nothing was written");
  }
  // What escapes a file step (an allocation failure, say) must still end the task, or it would stay
  // running for ever.
  return runGuardedSlice([this] { return opening ? readSavedResults(*this) : writeSavedResults(*this); },
                         [this](std::u16string_view what) { return finishAfterException(what); });
}

bool SavedResultsTask::finishAfterException(std::u16string_view what) {
  if (opening)
    return finish(false, false, format(u"Opening the saved results stopped on an internal error: {}", what));
  // The file was already put in place: the save itself succeeded.
  if (committed) return finish(true, false, u"Saved the results to " + path);
  return finish(false, false,
                format(u"Saving the results stopped on an internal error: {} - nothing was written", what));
}

bool SavedResultsTask::finish(bool ok, bool cancelled, std::u16string message) {
  // The handle is closed before the file it refers to is deleted. After a successful save
  // `committed` is set, so nothing is removed.
  file.reset();
  removeTemporary();
  {
    std::lock_guard guard(lock_);
    outcome_.ok = ok;
    outcome_.cancelled = cancelled;
    outcome_.message = std::move(message);
    outcome_.bytes = bytes;
    // A saved sequence search counts sequences, while an open counts result lines: 4 sequences of
    // 3 steps give 4 when saved and 12 when opened.
    if (ok)
      outcome_.count = opening ? results.size() : (sequenceRows.empty() ? rows.size() : sequenceRows.size());
  }
  // Set after the outcome is complete, so a thread that sees `done` can take it whole. The
  // notifier comes last for the same reason.
  done.store(true);
  if (notifier) notifier();
  return false;
}

SavedResultsOutcome SavedResultsTask::outcome() const {
  std::lock_guard guard(lock_);
  return outcome_;
}

}  // namespace qv
