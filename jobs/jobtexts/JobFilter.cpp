/*
 * Picks and orders the jobs to show, and puts the filter into words. filterAndSortJobs tests each
 * job with JobFilter::matches, which compares the job's instance with the list's own to tell this
 * session from earlier ones. It then sorts positions, not jobs, so the list itself stays
 * untouched. The positions index list.jobs() and are good only until jobs are added or removed.
 * The name functions look up the same numeric codes that the filter and the sort use.
 */
#include "jobs/jobtexts/JobFilter.h"

#include <algorithm>
#include <array>

#include "core/text/find/CaseText.h"
#include "jobs/joblist/JobList.h"

namespace qv {

namespace {

// The index is the filter's state code, so the order must follow the cases of stateMatches: 4
// gives "Failed" here and tests for JobStatus::Failed there.
constexpr std::array<std::u16string_view, 6> kStateDisplayNames = {u"Any",        u"Running", u"Completed",
                                                                   u"Incomplete", u"Failed",  u"Cancelled"};
constexpr std::array<std::u16string_view, 6> kStateJsonNames = {u"any",        u"running", u"completed",
                                                                u"incomplete", u"failed",  u"cancelled"};
constexpr std::array<std::u16string_view, 3> kSessionJsonNames = {u"any", u"current", u"previous"};
// Indexed by the value of JobColumn, from Started at 0 to Duration at 5; a reordered enum needs
// the same order here.
constexpr std::array<std::u16string_view, 6> kSortColumnJsonNames = {u"started", u"job",    u"description",
                                                                     u"origin",  u"status", u"duration"};

bool stateMatches(std::uint8_t state, JobStatus status) {
  switch (state) {
    case 1:
      return jobStatusActive(status);
    case 2:
      return status == JobStatus::Completed;
    case 3:
      return status == JobStatus::Incomplete;
    case 4:
      return status == JobStatus::Failed;
    case 5:
      return status == JobStatus::Cancelled;
    // A code above 5 filters nothing, just like 0, which agrees with nameAt giving it the name
    // "any".
    default:
      return true;
  }
}

// Only A to Z are folded, as the sort promises; no locale.
int compareFoldedAscii(std::u16string_view a, std::u16string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    // Adding 32 turns "A" (65) into "a" (97). All other characters compare by their code unit, so
    // an accented capital stays different from its small letter.
    const char16_t x = a[i] >= u'A' && a[i] <= u'Z' ? static_cast<char16_t>(a[i] + 32) : a[i];
    const char16_t y = b[i] >= u'A' && b[i] <= u'Z' ? static_cast<char16_t>(b[i] + 32) : b[i];
    if (x != y) return x < y ? -1 : 1;
  }
  // When one text begins with the other, the shorter comes first: "log" before "Log 2".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

template <typename T>
int compareValues(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

int compareJobs(const Job& a, const Job& b, JobColumn column, std::int64_t now) {
  switch (column) {
    case JobColumn::Job:
      if (const int c = compareFoldedAscii(a.title, b.title); c != 0) return c;
      // Equal titles fall back on the type, which keeps jobs of one kind together.
      return compareValues(static_cast<int>(a.type), static_cast<int>(b.type));
    case JobColumn::Description:
      return compareFoldedAscii(a.description, b.description);
    case JobColumn::Origin:
      if (const int c = compareValues(static_cast<int>(a.origin.kind), static_cast<int>(b.origin.kind));
          c != 0)
        return c;
      return compareFoldedAscii(jobOriginText(a.origin), jobOriginText(b.origin));
    case JobColumn::Status:
      return compareValues(jobStatusSortRank(a.status), jobStatusSortRank(b.status));
    case JobColumn::Duration:
      // A job without a duration counts as -1. jobDuration never gives less than 0, so such a job
      // sorts below even a run of zero length.
      return compareValues(jobDuration(a, now).value_or(-1), jobDuration(b, now).value_or(-1));
    default:
      // A job that never started sorts by its creation time, the same time its Started cell shows.
      return compareValues(a.started != 0 ? a.started : a.created, b.started != 0 ? b.started : b.created);
  }
}

template <std::size_t N>
std::u16string_view nameAt(const std::array<std::u16string_view, N>& names, std::size_t index) {
  return names[index < N ? index : 0];
}

}  // namespace

bool JobFilter::matches(const Job& job, const std::u16string& currentInstance) const {
  if (hasType && job.type != type) return false;
  if (hasOrigin && job.origin.kind != origin) return false;
  if (!result.empty() && job.result.id != result) return false;
  if (session == 1 && job.instance != currentInstance) return false;
  if (session == 2 && job.instance == currentInstance) return false;
  return stateMatches(state, job.status);
}

std::u16string_view jobFilterStateDisplayName(std::uint8_t state) {
  return nameAt(kStateDisplayNames, state);
}

std::u16string_view jobFilterStateJsonName(std::uint8_t state) {
  return nameAt(kStateJsonNames, state);
}

std::u16string_view jobSessionJsonName(std::uint8_t session) {
  return nameAt(kSessionJsonNames, session);
}

std::u16string_view jobSortColumnJsonName(JobColumn column) {
  return nameAt(kSortColumnJsonNames, static_cast<std::size_t>(column));
}

std::vector<std::size_t> filterAndSortJobs(const JobList& list, const JobFilter& filter, const JobSort& sort,
                                           std::int64_t now) {
  const std::vector<Job>& jobs = list.jobs();
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < jobs.size(); ++i)
    if (filter.matches(jobs[i], list.instance())) positions.push_back(i);
  // The one now serves every comparison, so the durations of running jobs cannot shift while the
  // sort is under way.
  std::stable_sort(positions.begin(), positions.end(), [&](std::size_t x, std::size_t y) {
    const int c = compareJobs(jobs[x], jobs[y], sort.column, now);
    // Equal keys never get here, so reversing the direction leaves a strict order, as the sort
    // requires.
    if (c != 0) return sort.descending ? c > 0 : c < 0;
    return jobs[x].id > jobs[y].id;
  });
  return positions;
}

std::u16string jobFilterText(const JobFilter& filter) {
  std::u16string text;
  // The separator goes in front of each part but the first, so the text never ends in a comma.
  const auto part = [&text](std::u16string_view label, std::u16string_view value) {
    if (!text.empty()) text += u", ";
    text += label;
    text += u" = ";
    text += value;
  };
  if (filter.hasType) part(u"Type", jobTypeDisplayName(filter.type));
  if (filter.hasOrigin) part(u"Origin", jobOriginDisplayName(filter.origin));
  if (filter.state != 0) part(u"Status", jobFilterStateDisplayName(filter.state));
  if (filter.session == 1) part(u"Session", u"this run");
  if (filter.session == 2) part(u"Session", u"earlier runs");
  if (!filter.result.empty()) part(u"Result", filter.result);
  return text;
}

// Uses the same test as session code 2 in JobFilter::matches.
std::size_t countEarlierSessionJobs(const JobList& list) {
  return static_cast<std::size_t>(
      std::count_if(list.jobs().begin(), list.jobs().end(),
                    [&list](const Job& job) { return job.instance != list.instance(); }));
}

}  // namespace qv
