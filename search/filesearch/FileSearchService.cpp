/*
 * Starts, cancels and reports on one file-name search at a time. start hands the job to the
 * executor, whose slices call step, while job_ stays here for the readers. The job's mutex guards
 * its results but not job_ itself.
 */
#include "search/filesearch/FileSearchService.h"

#include "core/tasks/TaskExecutor.h"
#include "core/text/find/Wildcard.h"

namespace qv {

namespace {

constexpr std::uint32_t kDefaultFileSearchWorkers = 2;

}  // namespace

FileSearchService::FileSearchService(TaskExecutor& executor, std::uint32_t workerCount,
                                     std::function<void()> onChanged)
    : executor_(executor),
      workerCount_(workerCount == 0 ? kDefaultFileSearchWorkers : workerCount),
      onChanged_(std::move(onChanged)) {}

FileSearchService::~FileSearchService() {
  // The task keeps its own reference and ends at its next slice.
  cancel();
  job_.reset();
}

void FileSearchService::start(FileSearchQuery query) {
  cancel();
  auto job = std::make_shared<Job>(std::move(query), onChanged_);
  // The replaced job still calls onChanged when it ends; results then already speaks of the new
  // one.
  job_ = job;
  executor_.post([job = std::move(job)] { return job->step(); }, "task");
}

void FileSearchService::cancel() {
  if (job_) job_->cancel->store(true, std::memory_order_release);
}

bool FileSearchService::isRunning() const {
  if (!job_) return false;
  std::lock_guard lock(job_->mutex);
  return job_->results.running;
}

FileSearchService::Results FileSearchService::results() const {
  if (!job_) return {};
  std::lock_guard lock(job_->mutex);
  return job_->results;
}

// patterns is split from the member query, not from the moved argument, which relies on query
// being declared first.
FileSearchService::Job::Job(FileSearchQuery searchQuery, std::function<void()> changed)
    : query(std::move(searchQuery)),
      patterns(splitPatternList(query.namePatterns)),
      onChanged(std::move(changed)) {
  queue.push_back({query.folder, 0});
  // Set before the job is posted, so isRunning is true as soon as start returns.
  results.running = true;
}

}  // namespace qv
