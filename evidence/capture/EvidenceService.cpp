/*
 * Runs captures as repeated slices on an executor and keeps their jobs for status queries. admit()
 * checks, lists and schedules a job; its task goes through captureTask() until the job ends, which
 * records the id in finished_ and calls changed_, and takeFinished() then hands out the status.
 * mutex_ guards the entries, the finished ids and the closing flag, while the separately shared
 * Presence counts running slices so that the destructor can wait for them.
 */
#include "evidence/capture/EvidenceService.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/tasks/TaskExecutor.h"
#include "evidence/request/CaptureRequestBuilder.h"
#include "evidence/store/EvidenceStore.h"

namespace qv {

EvidenceService::EvidenceService(Environment environment, TaskExecutor* executor,
                                 std::function<void()> changed)
    : EvidenceService(std::move(environment), executor, Context{}, std::move(changed)) {}

EvidenceService::EvidenceService(Environment environment, TaskExecutor* executor, Context context,
                                 std::function<void()> changed)
    : environment_(std::move(environment)),
      executor_(executor),
      context_(std::move(context)),
      changed_(std::move(changed)) {}

Checked<EvidenceCaptureRequest> EvidenceService::requestCapture(EvidencePackageRequest request,
                                                                Workspace& workspace) const {
  return buildCaptureRequest(context_, std::move(request), workspace);
}

EvidenceService::~EvidenceService() {
  // Cancelled captures end their slice soon; none may be failed while a slice still works on it.
  beginShutdown();
  {
    std::unique_lock lock(presence_->mutex);
    // From here a queued task returns before it touches the service, so only slices already
    // counted in `running` still need it.
    presence_->alive = false;
    presence_->idle.wait(lock, [this] { return presence_->running == 0; });
  }
  std::vector<std::shared_ptr<Entry>> entries;
  {
    std::lock_guard lock(mutex_);
    // Copied so that fail() runs without mutex_ held.
    entries = entries_;
  }
  for (const auto& entry : entries) {
    // A job whose next slice was still queued or delayed is unfinished here and is closed as
    // cancelled.
    if (entry->job->isFinished()) continue;
    (void)entry->job->fail({}, EvidenceFailureKind::cancelled);
  }
}

Checked<std::uint64_t> EvidenceService::admit(EvidenceCaptureRequest request) {
  std::lock_guard lock(mutex_);
  const auto refuse = [](std::u16string sentence) { return Refusal{std::move(sentence)}; };
  if (closing_) return refuse(u"Varnek is closing");
  if (!environment_.store || !environment_.store->isOpen())
    return refuse(u"The Evidence Store is not open (safe mode, or another Varnek uses this data folder)");
  const auto running = static_cast<std::size_t>(std::count_if(
      entries_.begin(), entries_.end(), [](const auto& entry) { return !entry->job->isFinished(); }));
  // Jobs waiting out a delay between slices count as well: with four unfinished, a fifth is
  // refused.
  if (running >= kMaxRunning)
    return refuse(format(u"{} evidence packages are being captured - wait for one to finish", running));
  auto entry = std::make_shared<Entry>();
  entry->jobId = nextJobId_++;
  entry->job = std::make_shared<EvidenceCaptureJob>(entry->jobId, std::move(request), environment_);
  entries_.push_back(entry);
  // Unfinished captures are never dropped, even if the list then stays longer than kKeptEntries.
  // With 33 entries and the first still running, the oldest finished one after it goes.
  while (entries_.size() > kKeptEntries) {
    const auto oldest = std::find_if(entries_.begin(), entries_.end(),
                                     [](const auto& kept) { return kept->job->isFinished(); });
    if (oldest == entries_.end()) break;
    entries_.erase(oldest);
  }
  schedule(*entry);
  return entry->jobId;
}

void EvidenceService::schedule(Entry& entry) {
  if (executor_ == nullptr) return;
  entry.task = std::make_shared<std::function<bool()>>();
  // The task needs itself to be posted again after a delay. A strong pointer inside its own
  // closure would be a cycle that is never freed, so the Entry holds the strong one.
  std::weak_ptr<std::function<bool()>> weak = entry.task;
  *entry.task = [this, presence = presence_, job = entry.job, jobId = entry.jobId, weak] {
    {
      // `presence` is held by value and outlives the service; `this` must not be used before the
      // task has been counted as running.
      std::lock_guard lock(presence->mutex);
      if (!presence->alive) return false;
      ++presence->running;
    }
    const bool again = captureTask(job, jobId, weak);
    {
      // Counted down only after captureTask(), and with it changed_, has returned; otherwise the
      // destructor could finish while the callback still runs.
      std::lock_guard lock(presence->mutex);
      --presence->running;
    }
    presence->idle.notify_all();
    return again;
  };
  executor_->post(*entry.task, "evidence capture");
}

// True asks for another slice at once; false ends this posting, because a delayed one took its
// place or the job is over.
bool EvidenceService::captureTask(const std::shared_ptr<EvidenceCaptureJob>& job, std::uint64_t jobId,
                                  const std::weak_ptr<std::function<bool()>>& task) {
  if (!job->isFinished() && job->runSlice()) {
    const std::int64_t delay = job->nextDelayMs();
    if (delay < 1) return true;
    if (auto again = task.lock()) executor_->postAfter(*again, delay, "evidence capture");
    return false;
  }
  {
    // The id is recorded before changed_ runs, and the lock is released by then, so the owner can
    // call takeFinished() without a deadlock.
    std::lock_guard lock(mutex_);
    finished_.push_back(jobId);
  }
  if (changed_) changed_();
  return false;
}

std::optional<EvidenceJobStatus> EvidenceService::statusOf(std::uint64_t jobId) const {
  std::lock_guard lock(mutex_);
  for (const auto& entry : entries_)
    if (entry->jobId == jobId) return entry->job->status();
  return std::nullopt;
}

std::optional<EvidenceJobStatus> EvidenceService::findJob(std::u16string_view packageId) const {
  std::lock_guard lock(mutex_);
  for (const auto& entry : entries_) {
    EvidenceJobStatus status = entry->job->status();
    if (status.packageId == packageId) return status;
  }
  return std::nullopt;
}

std::vector<EvidenceJobStatus> EvidenceService::statuses() const {
  std::lock_guard lock(mutex_);
  std::vector<EvidenceJobStatus> result;
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) result.push_back((*it)->job->status());
  return result;
}

std::vector<EvidenceJobStatus> EvidenceService::takeFinished() {
  std::lock_guard lock(mutex_);
  std::vector<EvidenceJobStatus> result;
  // The outer loop keeps the order of ending; an id whose entry has since been dropped yields no
  // status.
  for (const std::uint64_t id : finished_)
    for (const auto& entry : entries_)
      if (entry->jobId == id) result.push_back(entry->job->status());
  finished_.clear();
  return result;
}

// Only raises the flag: the job may still show as unfinished until it reacts, and an unknown id
// does nothing.
void EvidenceService::cancel(std::uint64_t jobId) {
  std::lock_guard lock(mutex_);
  for (const auto& entry : entries_)
    if (entry->jobId == jobId) entry->job->cancelFlag()->store(true);
}

// Can be called repeatedly; the destructor calls it again.
void EvidenceService::beginShutdown() {
  std::lock_guard lock(mutex_);
  closing_ = true;
  for (const auto& entry : entries_) entry->job->cancelFlag()->store(true);
}

}  // namespace qv
