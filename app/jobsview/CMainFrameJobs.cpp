// The frame's side of the job list: the background work of its documents shown as jobs, and the job
// history kept in the data folder across restarts.

#include <chrono>

#include "app/entry/DataFolder.h"
#include "app/frame/CMainFrame.h"
#include "core/base/Format.h"
#include "core/files/FileHelpers.h"
#include "core/forensic/ForensicSession.h"
#include "core/log/AppLog.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/SizeText.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "jobs/history/JobHistoryStore.h"

namespace qv::app {

namespace {

// Ties the frame's job list to a history store. Opening loads earlier sessions' jobs into the list
// and then attaches the store as the list's journal; closing ends the jobs of this session that
// are still active, flushes the store, detaches the journal and frees the store. Between the two,
// a health report compares the store's error count with the last one reported and logs changes.
// jobHistory_ stays empty when no history is kept, and closing and reporting then return at once.
constexpr int kJobHistoryFileIndex = 15;
constexpr std::uint64_t kJobHistoryQueueLimit = 4096;
constexpr std::uint64_t kJobHistoryReadLimit = 16'777'216;
// A history still failing is reported again only after this long.
constexpr std::int64_t kJobHistoryReportGapMs = 60'000;
constexpr std::u16string_view kClosedBeforeEnd = u"Varnek closed before it finished";
constexpr std::u16string_view kCaptureGoesOn =
    u"Varnek closed - the capture goes on when Varnek starts again";

// Zero takes the plural too, as in "0 jobs"; only exactly 1 goes without the "s".
std::u16string_view pluralS(std::uint64_t count) {
  return count == 1 ? u"" : u"s";
}

// Milliseconds since the steady clock's own epoch, so only differences mean anything. A change of
// the system time can't stretch or shorten the report gap measured with it.
std::int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Builds one log line whose optional parts are appended only when they apply. With adopted 1,
// linesRead 3 and ms 2.54 it reads "1 job of earlier sessions from 3 lines (...) in 2.5 ms",
// followed by any interrupted, damaged or compacting notes.
std::u16string loadSummary(const JobHistoryLoad& load, std::size_t adopted, double ms, bool compacting) {
  std::u16string tail;
  if (load.stillActive != 0)
    tail += format(u"; {} interrupted (its session ended before it did)", load.stillActive);
  if (load.damagedLines != 0)
    tail += format(u"; {} damaged line{} skipped", load.damagedLines, pluralS(load.damagedLines));
  if (compacting) tail += u"; compacting";
  return format(u"Jobs history: {} job{} of earlier sessions from {} line{} ({}) in {:.1f} ms{}", adopted,
                pluralS(adopted), load.linesRead, pluralS(load.linesRead), formatByteSize(load.fileSize), ms,
                tail);
}

}  // namespace

void CMainFrame::onIndexJobProgress(DocumentSession& session) {
  indexJobs_.onIndexJobProgress(jobList_, session, preciseNow());
}

void CMainFrame::openJobHistory() {
  // These cases return before the privacy setting is looked at, so such a window neither reads nor
  // removes the history file.
  if (role_ == WindowRole::Linked || start_->global.safeMode || forensicSession().active ||
      !start_->paths.writable)
    return;
  const std::u16string path = dataFilePath(start_->paths, kJobHistoryFileIndex);
  if (!settings_.privacy.jobHistory) {
    // Three outcomes: an error is logged, a removal is logged, and false, when nothing was
    // removed, passes silently.
    const Result<bool> removed = JobHistoryStore::remove(path);
    if (!removed)
      logToOutput(LogCategory::Application,
                  u"The Jobs history was not removed: " + errorText(removed.error()), path);
    else if (*removed)
      appLog(LogCategory::Application, u"The Jobs history was removed: Settings > Privacy keeps none", path);
    return;
  }
  const auto started = std::chrono::steady_clock::now();
  TaskExecutor* executor = backgroundExecutor_.get();
  auto poster = [executor](std::function<void()> writeOut) {
    // After shutdown began the executor drops the task; the close writes what is queued.
    if (executor != nullptr)
      executor->post(
          [writeOut = std::move(writeOut)] {
            writeOut();
            return false;
          },
          "job history");
  };
  auto store = std::make_unique<JobHistoryStore>(path, settings_.privacy.searchHistory, kJobHistoryQueueLimit,
                                                 kJobHistoryReadLimit, std::move(poster));
  // A folder that can't be ensured supplies the load error itself, so open() isn't called and both
  // failures share the report below.
  const Status folder = ensureDirectory(start_->paths.dataFolder);
  Result<JobHistoryLoad> load = folder ? store->open() : Result<JobHistoryLoad>(folder.error());
  if (!load) {
    logToOutput(LogCategory::Application,
                u"The Jobs history is not kept in this session: " + errorText(load.error()), path);
    // The store is still local here and dies with the return; the journal was not attached, so the
    // list keeps no pointer to it.
    return;
  }
  // Earlier jobs are adopted before the journal is attached, so adopting them doesn't go through
  // the new store.
  const std::size_t adopted = jobList_.adoptHistory(load->jobs, preciseNow());
  // The list holds a plain pointer. Moving the unique_ptr into jobHistory_ later leaves the store
  // at the same address, so the pointer stays valid until the close clears it.
  jobList_.journal = store.get();
  const bool compacting = store->compactIfNeeded(jobList_, *load);
  // The history opens after the first frame: the jobs this window started before are recorded now, so
  // that it misses none (a job written twice is read once).
  for (const Job& job : jobList_.jobs())
    if (job.instance == jobList_.instance()) store->record(jobList_, job);
  jobHistory_ = std::move(store);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  appLog(LogCategory::Application, loadSummary(*load, adopted, ms, compacting), path);
}

void CMainFrame::closeJobHistory() {
  if (!jobHistory_) return;
  // Work that ended since the last look is recorded as ended, not as stopped by the close.
  refreshJobProgress();
  const std::int64_t now = preciseNow();
  // Ids are collected first, so no Job reference is held across cancel and finish, which work on
  // the same list. Jobs adopted from other instances are left alone.
  std::vector<std::uint64_t> active;
  for (const Job& job : jobList_.jobs())
    if (job.active() && job.instance == jobList_.instance()) active.push_back(job.id);
  for (const std::uint64_t id : active) {
    // The work is still asked to stop: ending the job below releases its cancel callable.
    jobList_.cancel(id);
    // Looked up again after the cancel, because the entry may be gone by then.
    const Job* job = jobList_.entryOf(id);
    if (job == nullptr) continue;
    jobList_.finish(id, JobStatus::Cancelled,
                    job->type == JobType::Incident ? kCaptureGoesOn : kClosedBeforeEnd, now);
  }
  // Must follow the loop: the endings just recorded through the journal have to be queued before
  // the last write. The counts are read after it so that they include errors of this flush.
  jobHistory_->flushAtClose();
  // Cleared before the store is freed, otherwise the list would keep a dangling journal pointer.
  jobList_.journal = nullptr;
  const JobHistoryStore::Stats stats = jobHistory_->stats();
  if (stats.writeErrors != 0 || stats.recordsDropped != 0) {
    const std::u16string last = jobHistory_->lastErrorText();
    logToOutput(LogCategory::Application,
                format(u"Jobs history: {} write error{}, {} record{} rewritten by a compaction{}",
                       stats.writeErrors, pluralS(stats.writeErrors), stats.recordsDropped,
                       pluralS(stats.recordsDropped), last.empty() ? std::u16string() : u" - " + last),
                jobHistory_->path());
  }
  jobHistory_.reset();
}

void CMainFrame::reportJobHistoryHealth() {
  if (!jobHistory_ || !jobHistory_->isActive()) return;
  const JobHistoryStore::Stats stats = jobHistory_->stats();
  const std::u16string failing = jobHistory_->lastErrorText();
  const std::int64_t now = steadyMs();
  // The count only triggers a report when it has grown past the last one reported. With a report
  // at 100,000 ms and a new error while still failing, a call at 130,000 returns without storing
  // the count, so the error stays pending and a call at 160,000 reports it.
  if (stats.writeErrors > jobHistoryErrorsReported_) {
    if (jobHistoryReportedAt_ != 0 && jobHistoryDegraded_ && !failing.empty() &&
        now - jobHistoryReportedAt_ < kJobHistoryReportGapMs)
      return;
    if (!failing.empty())
      logToOutput(
          LogCategory::Application,
          format(u"The Jobs history is degraded - {} write error{} so far, the newest: {}. Jobs since then "
                 u"are not on disk yet; Varnek writes the whole history again with the next job record.",
                 stats.writeErrors, pluralS(stats.writeErrors), failing),
          jobHistory_->path());
    else
      logToOutput(
          LogCategory::Application,
          format(u"A write of the Jobs history failed ({}) - the next compaction wrote the whole history "
                 u"again: nothing is missing",
                 stats.lastError),
          jobHistory_->path());
    jobHistoryErrorsReported_ = stats.writeErrors;
    jobHistoryReportedAt_ = now;
    // Remembers whether the report described a lasting failure. An error already made good leaves
    // this false, so no "whole again" line follows it.
    jobHistoryDegraded_ = !failing.empty();
    return;
  }
  // Reached only when no new errors were counted; the flag makes the recovery be logged once per
  // reported failure.
  if (jobHistoryDegraded_ && failing.empty()) {
    appLog(LogCategory::Application,
           u"The Jobs history is whole again: written from the list after the failed write",
           jobHistory_->path());
    jobHistoryDegraded_ = false;
  }
}

}  // namespace qv::app
