#pragma once
// A save or open of a results file as the search service runs it: the file task of the two file steps,
// with the service's number for it and its entry in the job list. The window thread makes and takes
// it; only `step` runs on the executor's worker.

#include <cstdint>
#include <memory>

#include "search/results/SavedResultsTask.h"

namespace qv {

class TaskExecutor;

struct SearchResultsTask {
  std::uint64_t number = 0;
  std::shared_ptr<SavedResultsTask> file;
  TaskExecutor* executor = nullptr;
  std::uint64_t jobEntry = 0;  // 0 without a job list

  // One slice on the worker: a cancelled task ends, else one slice of writing or reading. True to run
  // again.
  bool step() { return file->step(); }
};

}  // namespace qv
