/*
 * Queues hash requests as batches and works through them one at a time with a single background
 * task. request() stores a batch and scheduleNext() posts the task for the earliest waiting one;
 * hashSlice() then advances one file by one slice per call and, at the batch's end, schedules the
 * next. mutex_ guards the batch list, the batches' progress and the running and closing flags,
 * while hasher_ belongs to the task and is used without the lock. The changed callback is called
 * after the mutex is released, and readers get copies of batches.
 */
#include "evidence/filehash/FileHashService.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/numbers/SizeText.h"
#include "core/time/TimeValue.h"
#include "evidence/filehash/FileHasher.h"

namespace qv {

namespace {

constexpr std::int64_t kNoticeTicks = 1'000'000;  // 100 ms

std::u16string groupedCount(std::uint64_t count) {
  std::u16string digits = format(u"{}", count);
  // The index is signed because it starts below zero for one or two digits. For 1234567 commas go
  // in at 4 and then at 1, giving 1,234,567; stopping at 0 keeps 100 free of a leading comma.
  for (std::ptrdiff_t at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), 1, u',');
  return digits;
}

// Call with the service's mutex held, and only for a batch whose task was never posted: it sets
// the final state at once, which for a running batch is left to hashSlice.
void cancelWaiting(FileHashService::Batch& batch, std::int64_t now) {
  batch.cancel->store(true);
  for (FileHashResult& result : batch.results)
    if (result.status == FileHashStatus::pending) result.status = FileHashStatus::cancelled;
  batch.state = FileHashService::BatchState::cancelled;
  batch.finished = now;
}

}  // namespace

std::size_t FileHashService::Batch::countWithStatus(FileHashStatus status) const {
  return static_cast<std::size_t>(
      std::count_if(results.begin(), results.end(), [status](const auto& r) { return r.status == status; }));
}

FileHashService::FileHashService(TaskExecutor* executor, std::function<void()> changed)
    : executor_(executor), changed_(std::move(changed)) {}

FileHashService::~FileHashService() {
  shutdown();
}

Checked<std::uint64_t> FileHashService::request(FileHashRequest request) {
  const auto refuse = [](std::u16string sentence) { return Refusal{std::move(sentence)}; };
  if (request.paths.empty()) return refuse(u"No file to hash.");
  if (request.paths.size() > kMaxFiles)
    return refuse(format(u"At most {} files are hashed at once - select fewer.", kMaxFiles));
  auto batch = std::make_shared<Batch>();
  batch->created = preciseNow();
  batch->requester = std::move(request.requester);
  batch->via = std::move(request.via);
  batch->description = std::move(request.description);
  for (std::size_t i = 0; i < request.paths.size(); ++i) {
    FileHashResult result;
    result.path = std::move(request.paths[i]);
    // Sizes are optional. A path without one counts as 0, so totalBytes is then too low to measure
    // progress against.
    result.expectedSize = i < request.expectedSizes.size() ? request.expectedSizes[i] : 0;
    batch->totalBytes += result.expectedSize;
    batch->results.push_back(std::move(result));
  }
  {
    // The closing check, the limit and the insertion share one lock, so two requests at the same
    // moment cannot both take the last waiting place.
    std::lock_guard lock(mutex_);
    if (closing_) return refuse(u"Varnek is closing.");
    // The running batch is not counted, so kMaxWaiting batches can wait behind it.
    const auto waiting = static_cast<std::size_t>(std::count_if(
        batches_.begin(), batches_.end(), [](const auto& b) { return b->state == BatchState::waiting; }));
    if (waiting >= kMaxWaiting)
      return refuse(
          format(u"{} hash requests are already waiting - try again when they have finished.", waiting));
    batch->id = nextId_++;
    batches_.push_back(batch);
    const auto ended = [](const auto& b) {
      return b->state == BatchState::finished || b->state == BatchState::cancelled;
    };
    // Drops the ended batches that were requested earliest until kKeptFinished remain; waiting and
    // running ones are never dropped here.
    while (static_cast<std::size_t>(std::count_if(batches_.begin(), batches_.end(), ended)) > kKeptFinished)
      batches_.erase(std::find_if(batches_.begin(), batches_.end(), ended));
    scheduleNext();
  }
  // Called outside the lock because the callback may well call snapshot() or batches(), which take
  // the same non-recursive mutex.
  if (changed_) changed_();
  return batch->id;
}

// Does nothing while a batch is running, so calling it after each insertion and each batch end is
// enough to keep one task at a time. Without an executor, batches stay waiting.
void FileHashService::scheduleNext() {
  if (running_ || closing_ || executor_ == nullptr) return;
  const auto next = std::find_if(batches_.begin(), batches_.end(),
                                 [](const auto& b) { return b->state == BatchState::waiting; });
  if (next == batches_.end()) return;
  std::shared_ptr<Batch> batch = *next;
  batch->state = BatchState::running;
  batch->started = preciseNow();
  running_ = true;
  // The mutex is still held here and hashSlice takes it, so the task must run later and not inside
  // post(). The captured pointer keeps the batch alive even if it leaves the list.
  executor_->post([this, batch] { return hashSlice(batch); }, "file hash");
}

// Returns true while the batch needs another call and false once it has ended. An empty hasher_
// means the task is between files: it either ends the batch or starts the file at position.
bool FileHashService::hashSlice(const std::shared_ptr<Batch>& batch) {
  if (!hasher_) {
    std::unique_lock lock(mutex_);
    if (batch->position >= batch->results.size() || batch->cancel->load()) {
      bool anyCancelled = false;
      for (std::size_t i = batch->position; i < batch->results.size(); ++i) {
        batch->results[i].status = FileHashStatus::cancelled;
        anyCancelled = true;
      }
      // Cancelled needs both the flag and at least one file that was not started; a flag raised
      // after the last file was hashed leaves the batch finished.
      batch->state = batch->cancel->load() && anyCancelled ? BatchState::cancelled : BatchState::finished;
      batch->finished = preciseNow();
      // running_ must be cleared before scheduleNext(), which otherwise returns at once and leaves
      // the waiting batches stuck.
      running_ = false;
      scheduleNext();
      lock.unlock();
      if (changed_) changed_();
      return false;
    }
    FileHashResult& result = batch->results[batch->position];
    result.status = FileHashStatus::hashing;
    hasher_ = std::make_unique<FileHasher>(result, batch->cancel);
  }
  // Runs without the mutex, so snapshots and cancel requests need not wait for up to 64 MiB of
  // reading.
  const bool done = hasher_->step(kSliceBytes);
  bool notify = false;
  {
    std::lock_guard lock(mutex_);
    FileHashResult& result = batch->results[batch->position];
    const std::uint64_t expected = result.expectedSize;
    if (done) {
      result = hasher_->result();
      result.expectedSize = expected;
      batch->finishedBytes += result.bytesHashed;
      hasher_.reset();
      ++batch->position;
      batch->doneBytes = batch->finishedBytes;
      notify = true;
    } else {
      // Only progress is copied in mid-file. With 100 MiB in finished files and 64 MiB read of
      // this one, doneBytes is 164 MiB.
      result.bytesHashed = hasher_->result().bytesHashed;
      result.sizeBefore = hasher_->result().sizeBefore;
      batch->doneBytes = batch->finishedBytes + result.bytesHashed;
    }
    const std::int64_t now = preciseNow();
    // The end of a file is announced at once, progress within a file at most every 100 ms.
    if (notify || now - lastNotice_ >= kNoticeTicks) {
      lastNotice_ = now;
      notify = true;
    }
  }
  if (notify && changed_) changed_();
  return true;
}

std::optional<FileHashService::Batch> FileHashService::snapshot(std::uint64_t id) const {
  std::lock_guard lock(mutex_);
  // The copy is detached except for its cancel flag, which is a shared pointer to the flag of the
  // live batch.
  for (const auto& batch : batches_)
    if (batch->id == id) return *batch;
  return std::nullopt;
}

std::vector<FileHashService::Batch> FileHashService::batches() const {
  std::lock_guard lock(mutex_);
  std::vector<Batch> copies;
  for (auto it = batches_.rbegin(); it != batches_.rend(); ++it) copies.push_back(**it);
  return copies;
}

void FileHashService::cancelBatch(std::uint64_t id) {
  bool notify = false;
  {
    std::lock_guard lock(mutex_);
    for (const auto& batch : batches_) {
      if (batch->id != id) continue;
      if (batch->state == BatchState::waiting) {
        cancelWaiting(*batch, preciseNow());
        notify = true;
      } else if (batch->state == BatchState::running) {
        // Only raises the flag; the file being read ends as cancelled at its next check, and
        // hashSlice then marks the rest and notifies.
        batch->cancel->store(true);
      }
    }
  }
  if (notify && changed_) changed_();
}

void FileHashService::removeBatch(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  // A waiting or running batch is left in place, so it has to be cancelled and to end before it
  // can be removed.
  std::erase_if(batches_, [id](const auto& b) {
    return b->id == id && (b->state == BatchState::finished || b->state == BatchState::cancelled);
  });
}

void FileHashService::shutdown() {
  std::lock_guard lock(mutex_);
  // Makes request() refuse and scheduleNext() return, so nothing new starts when the running batch
  // ends. A second call, as from the destructor, finds no waiting batches left.
  closing_ = true;
  const std::int64_t now = preciseNow();
  for (const auto& batch : batches_) {
    if (batch->state == BatchState::waiting) cancelWaiting(*batch, now);
    if (batch->state == BatchState::running) batch->cancel->store(true);
  }
}

std::u16string fileHashSummaryText(const FileHashService::Batch& batch) {
  std::u16string title = batch.results.size() == 1
                             ? u"SHA-256 of " + fileNameOf(batch.results.front().path)
                             : format(u"SHA-256 of {} {}", groupedCount(batch.results.size()),
                                      batch.results.size() == 1 ? u"file" : u"files");
  // The size is left out when no expected sizes were given, since the total is then 0.
  if (batch.totalBytes != 0) title += u" (" + formatByteSize(batch.totalBytes) + u")";
  return title;
}

std::u16string fingerprintCountsText(const FileHashService::Batch& batch) {
  const auto counted = [&](FileHashStatus status, std::u16string_view one, std::u16string_view many) {
    const std::size_t count = batch.countWithStatus(status);
    return format(u"{} {}", count, count == 1 ? one : many);
  };
  std::u16string text = counted(FileHashStatus::completed, u"fingerprint", u"fingerprints");
  const struct {
    FileHashStatus status;
    std::u16string_view one, many;
  } kinds[] = {{FileHashStatus::changed, u"file changed while hashing", u"files changed while hashing"},
               {FileHashStatus::failed, u"file could not be read", u"files could not be read"},
               {FileHashStatus::denied, u"file not allowed", u"files not allowed"},
               {FileHashStatus::cancelled, u"file not hashed (cancelled)", u"files not hashed (cancelled)"}};
  // The fingerprint count is always shown, the other kinds only when present: three cancelled
  // files give "0 fingerprints, 3 files not hashed (cancelled)". Pending and hashing files are not
  // mentioned.
  for (const auto& kind : kinds)
    if (batch.countWithStatus(kind.status) > 0) text += u", " + counted(kind.status, kind.one, kind.many);
  return text;
}

}  // namespace qv
