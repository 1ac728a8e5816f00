#pragma once
// One line of the job history file `jobs.jsonl`: a compact record of one job (when it ran, what for, who
// started it, over what, how it ended, where its result is), never a search's results or a log's text.
// A job gets a new line each time it is recorded; the last valid line of a uid wins.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "jobs/history/JobTextRedactor.h"
#include "jobs/joblist/Job.h"

namespace qv {

inline constexpr std::uint64_t kJobRecordVersion = 1;
inline constexpr std::size_t kMaxJobRecordBytes = 65'536;
inline constexpr std::u16string_view kSearchTextNotKept =
    u"Search text not kept (Settings > Privacy: search terms are not remembered)";

// The durable id of a job: its instance id, "-" and its number; the number alone without an instance.
std::u16string jobUid(const Job& job);

// The UTF-8 record without its line end. Texts that may hold secrets pass the redactor; a search's
// description is replaced by kSearchTextNotKept unless `keepSearchText`.
std::string writeJobRecordJson(const Job& job, JobTextRedactor& redactor, bool keepSearchText);

// The job of one line, or nothing when any member is missing, of the wrong type or out of its range, or
// the line is of another format version. The job has no id; the list gives it one when it adopts it.
std::optional<Job> readJobRecordJson(std::string_view line);

}  // namespace qv
