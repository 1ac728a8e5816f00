/*
 * Translates the job enumerations to and from their JSON names through one constant table per
 * enumeration. Both directions read the same table, so a name written for a listed value reads
 * back as that value. Writing yields a name even for a value outside the table, while reading
 * reports an unknown name as nothing and leaves the default to the caller.
 */
#include "jobs/joblist/JobEnums.h"

#include <array>

namespace qv {

namespace {

// A name's position is its enumerator's number: Evidence is 4, so its name stands fifth. A new
// enumerator needs its name at that index and a larger array size; with too few names the array
// still compiles and ends in empty ones.
constexpr std::array<std::u16string_view, 8> kJobTypeNames = {u"search",   u"index",    u"export",  u"other",
                                                              u"evidence", u"incident", u"archive", u"hash"};
constexpr std::array<std::u16string_view, 6> kJobStatusNames = {u"queued", u"running",   u"completed",
                                                                u"failed", u"cancelled", u"incomplete"};
constexpr std::array<std::u16string_view, 4> kJobRequesterNames = {u"user", u"aiClient", u"alert", u"varnek"};
constexpr std::array<std::u16string_view, 9> kJobScopeKindNames = {
    u"",       u"openSources",   u"source",      u"sources",
    u"folder", u"searchResults", u"searchScope", u"alertSources",
    u"archive"};
constexpr std::array<std::u16string_view, 9> kJobRefKindNames = {
    u"", u"search", u"savedSearch", u"alert", u"incident", u"evidence", u"document", u"file", u"folder"};

template <typename Enum, std::size_t N>
std::u16string_view nameInJobTable(const std::array<std::u16string_view, N>& names, Enum value,
                                   Enum fallback) {
  // The enumeration may hold a byte that names no enumerator, so the index is checked before use:
  // a JobType of 9 is not below 8 and gives names[3], "other".
  const auto index = static_cast<std::size_t>(value);
  return names[index < N ? index : static_cast<std::size_t>(fallback)];
}

template <typename Enum, std::size_t N>
std::optional<Enum> valueInJobTable(const std::array<std::u16string_view, N>& names,
                                    std::u16string_view name) {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == name) return static_cast<Enum>(i);
  return std::nullopt;
}

}  // namespace

bool jobStatusActive(JobStatus status) {
  return status == JobStatus::Queued || status == JobStatus::Running;
}

// Relies on the end states being numbered without a gap. A value above 5 is neither active nor
// finished.
bool jobStatusFinished(JobStatus status) {
  return status >= JobStatus::Completed && status <= JobStatus::Incomplete;
}

std::u16string_view jobTypeName(JobType type) {
  return nameInJobTable(kJobTypeNames, type, JobType::Other);
}

std::u16string_view jobStatusName(JobStatus status) {
  return nameInJobTable(kJobStatusNames, status, JobStatus::Running);
}

std::u16string_view jobRequesterName(JobRequester requester) {
  return nameInJobTable(kJobRequesterNames, requester, JobRequester::User);
}

std::u16string_view jobScopeKindName(JobScopeKind kind) {
  return nameInJobTable(kJobScopeKindNames, kind, JobScopeKind::None);
}

std::u16string_view jobRefKindName(JobRefKind kind) {
  return nameInJobTable(kJobRefKindNames, kind, JobRefKind::None);
}

std::optional<JobType> jobTypeByName(std::u16string_view name) {
  return valueInJobTable<JobType>(kJobTypeNames, name);
}

std::optional<JobStatus> jobStatusByName(std::u16string_view name) {
  return valueInJobTable<JobStatus>(kJobStatusNames, name);
}

std::optional<JobRequester> jobRequesterByName(std::u16string_view name) {
  return valueInJobTable<JobRequester>(kJobRequesterNames, name);
}

std::optional<JobScopeKind> jobScopeKindByName(std::u16string_view name) {
  return valueInJobTable<JobScopeKind>(kJobScopeKindNames, name);
}

std::optional<JobRefKind> jobRefKindByName(std::u16string_view name) {
  return valueInJobTable<JobRefKind>(kJobRefKindNames, name);
}

}  // namespace qv
