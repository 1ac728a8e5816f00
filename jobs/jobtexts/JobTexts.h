#pragma once
// The words of the job list, shared by the Jobs view, the jobs export and the AI tools: the names of
// types, origins and states, the column texts and durations.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "jobs/joblist/Job.h"

namespace qv {

enum class JobColumn : std::uint8_t {
  Started = 0,
  Job = 1,
  Description = 2,
  Origin = 3,
  Status = 4,
  Duration = 5
};
inline constexpr int kJobColumnCount = 6;

std::u16string_view jobTypeDisplayName(JobType type);
std::u16string_view jobOriginDisplayName(JobRequester requester);
std::u16string_view jobRequesterDescription(JobRequester requester);
std::u16string_view jobStatusDisplayName(JobStatus status);
// Running first, then queued, failed, incomplete, cancelled, completed.
int jobStatusSortRank(JobStatus status);

// "Search #3", "Saved Search \"name\"", "Incident id", a file's name...; empty for none.
std::u16string jobRefLabel(const JobRef& ref);
// The origin's display name, then " · " and what it came from.
std::u16string jobOriginText(const JobOrigin& origin);
// "Running 42 % - reading", "Completed - 12 rows", "Failed: why", or the interrupted text.
std::u16string jobStatusText(const Job& job);
// Ticks the job ran (so far, while active); none when it never started or its end is unknown.
std::optional<std::int64_t> jobDuration(const Job& job, std::int64_t now);
// "4.2 s", "3:07", "1:00:00".
std::u16string formatJobDuration(std::int64_t ticks);
// The list's cell text of a column; tabs and line ends of the free texts become blanks.
std::u16string jobCellText(const Job& job, JobColumn column, std::int64_t now);
// The number of a count with its noun: "1 hit", "3 hits".
std::u16string countNoun(std::uint64_t count, std::u16string_view singular, std::u16string_view plural);

}  // namespace qv
