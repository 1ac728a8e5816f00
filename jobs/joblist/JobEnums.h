#pragma once
// The enumerations of a job, each stored in one byte. Their names are the JSON names the history file,
// the jobs export and the MCP tools write; a value outside the table is named as its default.

#include <cstdint>
#include <optional>
#include <string_view>

namespace qv {

enum class JobType : std::uint8_t {
  Search = 0,
  Index = 1,  // the line index of a file
  Export = 2,
  Other = 3,
  Evidence = 4,
  Incident = 5,
  Archive = 6,  // reading an archive entry
  Hash = 7,
};

enum class JobStatus : std::uint8_t {
  Queued = 0,
  Running = 1,
  Completed = 2,
  Failed = 3,
  Cancelled = 4,
  Incomplete = 5,
};

// Who started a job.
enum class JobRequester : std::uint8_t {
  User = 0,
  AiClient = 1,
  Alert = 2,
  Varnek = 3,  // the program itself
};

// What a job read.
enum class JobScopeKind : std::uint8_t {
  None = 0,
  OpenSources = 1,
  Source = 2,
  Sources = 3,
  Folder = 4,
  SearchResults = 5,
  SearchScope = 6,
  AlertSources = 7,
  Archive = 8,
};

// The kind of an object a job refers to.
enum class JobRefKind : std::uint8_t {
  None = 0,
  Search = 1,
  SavedSearch = 2,
  Alert = 3,
  Incident = 4,
  Evidence = 5,
  Document = 6,
  File = 7,
  Folder = 8,
};

// Queued or running.
bool jobStatusActive(JobStatus status);
// Completed, failed, cancelled or incomplete (2 to 5).
bool jobStatusFinished(JobStatus status);

std::u16string_view jobTypeName(JobType type);
// "running" for a value outside the table.
std::u16string_view jobStatusName(JobStatus status);
std::u16string_view jobRequesterName(JobRequester requester);
std::u16string_view jobScopeKindName(JobScopeKind kind);
std::u16string_view jobRefKindName(JobRefKind kind);

// The value of a JSON name, compared exactly; nothing for any other text. The empty text names the
// scope and reference kind none.
std::optional<JobType> jobTypeByName(std::u16string_view name);
std::optional<JobStatus> jobStatusByName(std::u16string_view name);
std::optional<JobRequester> jobRequesterByName(std::u16string_view name);
std::optional<JobScopeKind> jobScopeKindByName(std::u16string_view name);
std::optional<JobRefKind> jobRefKindByName(std::u16string_view name);

}  // namespace qv
