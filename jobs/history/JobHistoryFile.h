#pragma once
// Reading `jobs.jsonl` back: the last `readLimit` bytes at most, one job per uid.

#include <cstdint>
#include <string_view>

#include "core/base/Result.h"
#include "jobs/history/JobHistoryStore.h"

namespace qv {

struct JobHistoryRead {
  JobHistoryLoad load;
  bool endsWithoutLineEnd = false;  // torn last line: the next append starts with "\n"
};

Result<JobHistoryRead> readJobHistoryFile(std::u16string_view path, std::uint64_t readLimit);

// The jobs of JSON Lines text: lines split at "\n", one "\r" removed, empty lines skipped; the first line
// of a uid places the job, its last valid line gives its content.
void readJobHistoryLines(std::string_view text, JobHistoryLoad& load);

}  // namespace qv
