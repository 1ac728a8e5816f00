#pragma once
// Which jobs a view or an export shows, and in what order.

#include <cstdint>
#include <string>
#include <vector>

#include "jobs/jobtexts/JobTexts.h"

namespace qv {

class JobList;

struct JobFilter {
  JobType type = JobType::Other;
  bool hasType = false;
  JobRequester origin = JobRequester::User;
  bool hasOrigin = false;
  // 0 any, 1 active (queued or running), 2 completed, 3 incomplete, 4 failed, 5 cancelled.
  std::uint8_t state = 0;
  // 0 any, 1 this session, 2 earlier sessions.
  std::uint8_t session = 0;
  // The job's result id, exactly; empty: any.
  std::u16string result;

  bool matches(const Job& job, const std::u16string& currentInstance) const;
  bool isSet() const { return hasType || hasOrigin || state != 0 || session != 0 || !result.empty(); }
};

struct JobSort {
  JobColumn column = JobColumn::Started;
  bool descending = true;
};

std::u16string_view jobFilterStateDisplayName(std::uint8_t state);
std::u16string_view jobFilterStateJsonName(std::uint8_t state);
std::u16string_view jobSessionJsonName(std::uint8_t session);
std::u16string_view jobSortColumnJsonName(JobColumn column);

// The positions in the list of the jobs the filter matches, in the sort order; equal keys put the newer
// job (greater id) first in both directions.
std::vector<std::size_t> filterAndSortJobs(const JobList& list, const JobFilter& filter, const JobSort& sort,
                                           std::int64_t now);
// "Type = Search, Status = Failed"; empty for the default filter.
std::u16string jobFilterText(const JobFilter& filter);
std::size_t countEarlierSessionJobs(const JobList& list);

}  // namespace qv
