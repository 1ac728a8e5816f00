#pragma once
// The one list of the background jobs of a window process: searches, exports, line indexes, captures,
// archive reads, hash runs. Owned by the main frame and changed only on the window thread (workers post
// their progress to the window first), so it has no lock. Every change raises `revision()`, which views
// compare with the value they last showed; a journal, when attached, records the jobs that were added or
// changed, but never their progress.
//
// A job is active while queued or running; finished jobs are kept up to `maxFinished` and `maxAge`,
// active ones whatever their age. Pointers from entryOf() stay valid until the next operation that adds
// or removes jobs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/joblist/Job.h"
#include "jobs/joblist/JobEnums.h"
#include "jobs/joblist/JobJournal.h"
#include "jobs/joblist/JobRef.h"
#include "jobs/joblist/JobScope.h"
#include "jobs/joblist/JobSpec.h"

namespace qv {

class JobList {
 public:
  static constexpr std::uint64_t kDefaultMaxFinished = 500;
  // Seven days of 100-ns ticks.
  static constexpr std::int64_t kDefaultMaxAge = 6'048'000'000'000;
  static constexpr std::u16string_view kInterruptedOutcome =
      u"the Varnek run that started it ended before its final status was recorded";

  // Finished jobs kept.
  std::uint64_t maxFinished = kDefaultMaxFinished;
  // Age limit of finished jobs in 100-ns ticks; 0 or less switches it off.
  std::int64_t maxAge = kDefaultMaxAge;
  // Records the changes; none when null.
  JobJournal* journal = nullptr;

  // The node and instance ids the new jobs carry. A job whose instance equals this list's belongs to
  // this session.
  void setSession(std::u16string node, std::u16string instance);
  const std::u16string& node() const { return node_; }
  const std::u16string& instance() const { return instance_; }

  // A running job made from `newJob`, started at `now`; gives its id.
  std::uint64_t add(JobSpec newJob, std::int64_t now);
  // The same, but queued and not started.
  std::uint64_t addQueued(JobSpec newJob, std::int64_t now);
  // The job with the id, or null.
  const Job* entryOf(std::uint64_t id) const;

  // A queued job becomes running.
  void markStarted(std::uint64_t id, std::int64_t time);
  // An active job's fraction done (negative: none; clamped to 1) and what it is doing.
  void setProgress(std::uint64_t id, double fraction, std::u16string_view text);
  // Scope and result may change after the job ended too.
  void setScope(std::uint64_t id, JobScope scope);
  void setResult(std::uint64_t id, JobRef ref);
  // Counts the warning and keeps its text while the job holds fewer than kJobWarningTexts; the texts
  // reach the journal with the job's next record.
  void addWarning(std::uint64_t id, std::u16string_view text);
  // Ends an active job with the status (completed for any value but 2 to 5) and the message; a job that
  // has ended already stays as it is.
  void finish(std::uint64_t id, JobStatus status, std::u16string_view message, std::int64_t time);
  // A completed job whose outcome turned out not to hold (an open whose source proved cut later) takes
  // the finished status and message; any other job stays as it is.
  void reviseCompleted(std::uint64_t id, JobStatus status, std::u16string_view message);
  // Asks an active job's work to stop; false when there is no such job or it cannot be cancelled. The
  // job itself stays as it is until its work ends it.
  bool cancel(std::uint64_t id);

  std::size_t activeCount() const;
  // Removes every finished job; gives how many.
  std::size_t clearCompleted();
  // Names the MCP tool call that started the AI client's jobs added after `firstId`: their via (when
  // empty) and their request; gives how many jobs changed.
  std::size_t attributeToRequest(std::uint64_t firstId, std::u16string_view via, std::u16string_view request);
  // Puts the jobs read from the history before this session's jobs; gives how many were kept.
  std::size_t adoptHistory(std::vector<Job> jobs, std::int64_t now);
  // Whether the job's reference can still be followed: a search of another session cannot (search
  // numbers belong to the process that ran them).
  bool canResolve(const Job& job, const JobRef& ref) const;
  // Applies the age and count limits to the finished jobs.
  void prune(std::int64_t now);

  // Oldest first: the history's jobs, then this session's in the order they were added.
  const std::vector<Job>& jobs() const { return jobs_; }
  std::uint64_t revision() const { return revision_; }
  // The id the next job gets; the frame keeps it before an MCP tool call for attributeToRequest.
  std::uint64_t nextId() const { return nextId_; }

 private:
  std::uint64_t addJob(JobSpec newJob, std::int64_t now, bool queued);
  Job* find(std::uint64_t id);
  void record(const Job& job);
  void compact(bool force);
  bool ageLimitOn(std::int64_t now) const;

  std::vector<Job> jobs_;
  std::u16string node_;
  std::u16string instance_;
  std::uint64_t nextId_ = 1;
  std::uint64_t revision_ = 0;
};

}  // namespace qv
