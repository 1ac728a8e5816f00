/*
 * Keeps the job list in memory: jobs enter queued or running, are updated by id, end through
 * finish and leave through pruning or clearing. Changes raise revision_, and those meant for the
 * history also go to the journal once the job has been updated. Adding and pruning can move the
 * stored jobs, so a pointer from find is good only until then, and callers hold ids instead. The
 * age and count limits drop finished jobs only.
 */
#include "jobs/joblist/JobList.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "jobs/joblist/JobText.h"

namespace qv {

namespace {

// A fraction that is not a number says nothing about the progress, like a negative one.
double clampJobProgress(double fraction) {
  // NaN needs its own test: it does not compare below 0, and std::min would hand it back
  // unchanged.
  if (std::isnan(fraction) || fraction < 0.0) return -1.0;
  return std::min(fraction, 1.0);
}

// The positions of the finished jobs by their latest time, oldest first; on equal times the one earlier
// in the list first.
std::vector<std::size_t> finishedByAge(const std::vector<Job>& jobs) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (!jobs[i].active()) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(), [&jobs](std::size_t a, std::size_t b) {
    return jobs[a].latestTime() < jobs[b].latestTime();
  });
  return order;
}

// A job read from the history as this process shows it: nothing of it runs here any more.
void settleAdoptedJob(Job& job) {
  // The old status must be saved before it is overwritten. With the finished time at 0, latestTime
  // falls back to the later of created and started, which then decides the job's place and age.
  if (job.active()) {
    job.interrupted = true;
    job.lastKnownState = job.status;
    job.status = JobStatus::Failed;
    job.finished = 0;  // its end was never recorded
    job.outcome = std::u16string(JobList::kInterruptedOutcome);
  }
  job.cancel = nullptr;
  // Runs after the status is settled, so an interrupted job counts as failed here and shows no
  // fraction.
  job.progress = job.status == JobStatus::Completed ? 1.0 : -1.0;
  job.statusText.clear();
}

}  // namespace

// Jobs are stamped with these ids when they are added, and canResolve compares the stamp with
// instance_, so this belongs before the first add.
void JobList::setSession(std::u16string node, std::u16string instance) {
  node_ = std::move(node);
  instance_ = std::move(instance);
  ++revision_;
}

std::uint64_t JobList::add(JobSpec newJob, std::int64_t now) {
  return addJob(std::move(newJob), now, false);
}

std::uint64_t JobList::addQueued(JobSpec newJob, std::int64_t now) {
  return addJob(std::move(newJob), now, true);
}

std::uint64_t JobList::addJob(JobSpec newJob, std::int64_t now, bool queued) {
  Job job;
  job.id = job.number = nextId_++;
  job.node = node_;
  job.instance = instance_;
  job.type = newJob.type;
  job.title = cutJobText(newJob.title, kJobTitleLimit);
  job.descriptionGiven = !newJob.description.empty();
  job.description = cutJobText(job.descriptionGiven ? newJob.description : newJob.generatedDescription,
                               kJobDescriptionLimit);
  job.origin = cutJobOrigin(std::move(newJob.origin));
  job.scope = cutJobScope(std::move(newJob.scope));
  job.result = cutJobRef(std::move(newJob.result));
  job.status = queued ? JobStatus::Queued : JobStatus::Running;
  // A creation time given by the creator wins: work created at 100 and added as running at 130
  // keeps created 100 and gets started 130.
  job.created = newJob.created != 0 ? newJob.created : now;
  job.started = queued ? 0 : now;
  job.cancel = std::move(newJob.cancel);
  const std::uint64_t id = job.id;
  jobs_.push_back(std::move(job));
  ++revision_;
  // Recorded before pruning, which may rebuild jobs_ and can ask the journal to compact.
  record(jobs_.back());
  prune(now);
  return id;
}

const Job* JobList::entryOf(std::uint64_t id) const {
  auto it = std::find_if(jobs_.begin(), jobs_.end(), [id](const Job& job) { return job.id == id; });
  return it == jobs_.end() ? nullptr : &*it;
}

Job* JobList::find(std::uint64_t id) {
  return const_cast<Job*>(std::as_const(*this).entryOf(id));
}

// Works only from the queued state, so a late call cannot revive a job that was cancelled while
// waiting.
void JobList::markStarted(std::uint64_t id, std::int64_t time) {
  Job* job = find(id);
  if (!job || job->status != JobStatus::Queued) return;
  job->status = JobStatus::Running;
  job->started = time;
  ++revision_;
  record(*job);
}

// Reports arriving after the end are ignored, which keeps the cleared status text empty.
void JobList::setProgress(std::uint64_t id, double fraction, std::u16string_view text) {
  Job* job = find(id);
  if (!job || !job->active()) return;
  job->progress = clampJobProgress(fraction);
  job->statusText = cutJobText(text, kJobStatusTextLimit);
  // Not recorded: progress never reaches the history, so frequent reports write nothing.
  ++revision_;
}

void JobList::setScope(std::uint64_t id, JobScope scope) {
  Job* job = find(id);
  if (!job) return;
  job->scope = cutJobScope(std::move(scope));
  ++revision_;
  record(*job);
}

// Unlike progress, a result is accepted after the job has ended too.
void JobList::setResult(std::uint64_t id, JobRef ref) {
  Job* job = find(id);
  if (!job) return;
  job->result = cutJobRef(std::move(ref));
  ++revision_;
  record(*job);
}

void JobList::addWarning(std::uint64_t id, std::u16string_view text) {
  Job* job = find(id);
  if (!job) return;
  ++job->warningCount;
  if (job->warnings.size() < kJobWarningTexts) job->warnings.push_back(cutJobText(text, kJobWarningLimit));
  ++revision_;
}

// The first end wins; later calls change nothing.
void JobList::finish(std::uint64_t id, JobStatus status, std::u16string_view message, std::int64_t time) {
  Job* job = find(id);
  if (!job || !job->active()) return;
  // A job ended straight from the queue gets equal start and finish times, so its duration is 0.
  if (job->started == 0) job->started = time;
  // A status that is not an end state becomes Completed; storing Running here would leave the job
  // active.
  job->status = jobStatusFinished(status) ? status : JobStatus::Completed;
  job->outcome = cutJobText(message, kJobOutcomeLimit);
  job->finished = time;
  if (job->status == JobStatus::Completed) job->progress = 1.0;
  job->statusText.clear();
  job->cancel = nullptr;
  ++revision_;
  // Must precede prune, which may move or drop this job and leave the pointer dangling; with
  // maxFinished at 0 it drops this very job.
  record(*job);
  prune(time);
}

// Changes the verdict on a completed job while keeping its finished time. Once revised to another
// status, it cannot be revised again.
void JobList::reviseCompleted(std::uint64_t id, JobStatus status, std::u16string_view message) {
  Job* job = find(id);
  if (!job || job->status != JobStatus::Completed || !jobStatusFinished(status)) return;
  job->status = status;
  job->outcome = cutJobText(message, kJobOutcomeLimit);
  ++revision_;
  record(*job);
}

// True means the request was passed on, not that the job has ended; it stays active until finish
// is called.
bool JobList::cancel(std::uint64_t id) {
  const Job* job = entryOf(id);
  if (!job || !job->active() || !job->cancel) return false;
  // A copy: the callable may end the job, or add one, which releases or moves the stored one.
  JobCancel request = job->cancel;
  request();
  return true;
}

std::size_t JobList::activeCount() const {
  return static_cast<std::size_t>(
      std::count_if(jobs_.begin(), jobs_.end(), [](const Job& job) { return job.active(); }));
}

std::size_t JobList::clearCompleted() {
  const std::size_t removed = std::erase_if(jobs_, [](const Job& job) { return !job.active(); });
  if (removed > 0) {
    ++revision_;
    compact(true);
  }
  return removed;
}

std::size_t JobList::attributeToRequest(std::uint64_t firstId, std::u16string_view via,
                                        std::u16string_view request) {
  std::size_t changed = 0;
  for (Job& job : jobs_) {
    // The first id is exclusive: with firstId 7, jobs from 8 on qualify. A job that already has a
    // request keeps it.
    if (job.id <= firstId || job.origin.kind != JobRequester::AiClient || !job.origin.request.empty())
      continue;
    if (job.origin.via.empty()) job.origin.via = cutJobText(via, kJobViaLimit);
    job.origin.request = cutJobText(request, kJobRequestLimit);
    record(job);
    ++changed;
  }
  if (changed > 0) ++revision_;
  return changed;
}

std::size_t JobList::adoptHistory(std::vector<Job> jobs, std::int64_t now) {
  // Settling comes first because it can change the latest time that the sort and the age limit
  // use.
  for (Job& job : jobs) settleAdoptedJob(job);
  std::stable_sort(jobs.begin(), jobs.end(),
                   [](const Job& a, const Job& b) { return a.latestTime() < b.latestTime(); });
  if (ageLimitOn(now)) {
    const std::int64_t oldest = now - maxAge;
    std::erase_if(jobs, [oldest](const Job& job) { return job.latestTime() < oldest; });
  }
  // The oldest stand in front after the sort: with a limit of 3 and five jobs, the first two go.
  // Jobs already in the list are not counted here.
  if (jobs.size() > maxFinished)
    jobs.erase(jobs.begin(), jobs.end() - static_cast<std::ptrdiff_t>(maxFinished));

  std::uint64_t next = nextId_;
  for (Job& job : jobs) {
    job.id = nextId_++;
    // New jobs use their id as number, so the counter must also pass the stored numbers: with
    // nextId_ at 1, jobs numbered 38 to 40 get ids 1 to 3 and the next job becomes 41.
    next = std::max(next, job.number + 1);
  }
  for (const Job& job : jobs_) next = std::max(next, job.id + 1);
  nextId_ = std::max(nextId_, next);

  const std::size_t adopted = jobs.size();
  jobs.insert(jobs.end(), std::make_move_iterator(jobs_.begin()), std::make_move_iterator(jobs_.end()));
  jobs_ = std::move(jobs);
  ++revision_;
  return adopted;
}

// Only a search reference is tied to the instance that ran the job; the other kinds count as
// resolvable from earlier sessions too.
bool JobList::canResolve(const Job& job, const JobRef& ref) const {
  if (ref.kind == JobRefKind::None) return false;
  if (job.instance == instance_) return true;
  return ref.kind != JobRefKind::Search;
}

void JobList::prune(std::int64_t now) {
  const std::size_t before = jobs_.size();
  if (ageLimitOn(now)) {
    const std::int64_t oldest = now - maxAge;
    std::erase_if(jobs_, [oldest](const Job& job) { return !job.active() && job.latestTime() < oldest; });
  }
  const std::vector<std::size_t> byAge = finishedByAge(jobs_);
  if (byAge.size() > maxFinished) {
    // Marking positions keeps the survivors in list order. With a limit of 2 and finished jobs at
    // positions 0, 2 and 3 with times 50, 30 and 40, only position 2 is dropped.
    std::vector<bool> drop(jobs_.size(), false);
    for (std::size_t i = 0; i < byAge.size() - maxFinished; ++i) drop[byAge[i]] = true;
    std::vector<Job> kept;
    kept.reserve(jobs_.size());
    for (std::size_t i = 0; i < jobs_.size(); ++i) {
      if (!drop[i]) kept.push_back(std::move(jobs_[i]));
    }
    jobs_ = std::move(kept);
  }
  if (jobs_.size() != before) {
    ++revision_;
    compact(false);
  }
}

// A maxAge of 0 or less turns the limit off. Requiring now to be larger keeps the cutoff above 0.
bool JobList::ageLimitOn(std::int64_t now) const {
  return maxAge > 0 && maxAge < now;
}

void JobList::record(const Job& job) {
  if (journal) journal->record(*this, job);
}

void JobList::compact(bool force) {
  if (journal) journal->maybeCompact(*this, force);
}

}  // namespace qv
