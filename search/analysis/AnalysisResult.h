#pragma once
// What an aggregation answers: its counters, the top groups in rank order, the histogram and the
// overall summary of the number.

#include <cstdint>
#include <string>
#include <vector>

#include "search/analysis/NumberSummary.h"

namespace qv {

inline constexpr std::size_t kAnalysisKeyValueMax = 512;

struct AnalysisGroup {
  std::vector<std::u16string> keyValues;  // one per key, as read, each cut to 512 characters
  std::uint64_t count = 0;
  NumberSummary number;
  std::uint64_t firstRow = 0;  // the running row number of the row that created the group
  bool truncated = false;      // a value was cut to 512 characters
};

struct HistogramBucket {
  std::int64_t start = 0;  // UTC ticks, a multiple of the bucket width
  std::uint64_t count = 0;
  NumberSummary number;
};

struct AnalysisResult {
  std::uint64_t rowsSeen = 0;
  std::uint64_t rowsMissingKey = 0;               // left out of the groups for a missing key value
  std::vector<std::uint64_t> rowsMissingEachKey;  // one count per key
  std::uint64_t valuesOverRegexLimit = 0;
  std::uint64_t valuesWithSecrets = 0;  // key values masked and numbers left out by the value guard
  std::uint64_t groupCount = 0;
  bool groupLimitReached = false;
  std::uint64_t rowsOverGroupLimit = 0;
  std::vector<AnalysisGroup> groups;     // at most `top`, in rank order
  std::uint64_t rowsOutsideTop = 0;      // rows counted in groups that are not listed
  std::vector<HistogramBucket> buckets;  // sorted by start
  std::uint64_t rowsWithoutTime = 0;
  bool bucketLimitReached = false;
  std::uint64_t rowsOverBucketLimit = 0;
  NumberSummary number;
};

}  // namespace qv
