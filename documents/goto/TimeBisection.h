#pragma once
// Go To Time's first answer, before the time index exists: a log's times mostly grow, so the record
// nearest a time is found by halving the data a few dozen times, each time reading only the first
// records after the middle. Where the times grow (records may repeat a time or have none) the answer
// is the one the complete index gives; where they jump back it may not be, so it is only a first
// answer, checked against the index once that is complete.

#include <cstdint>
#include <optional>

#include "core/base/Result.h"
#include "documents/goto/NearestTimeSearch.h"
#include "documents/goto/TimeTarget.h"
#include "formats/timereader/RecordTimeReader.h"

namespace qv {

class TimeBisection {
 public:
  // Below this the records are read one after the other.
  static constexpr std::uint64_t kLinearBytes = 65'536;
  // What it reads at most before it gives up (a long stretch of records without times).
  static constexpr std::uint64_t kReadLimit = 67'108'864;

  // `reader` is borrowed and must outlive the bisection.
  TimeBisection(RecordTimeReader& reader, const TimeTarget& target, std::uint64_t dataStart,
                std::uint64_t dataEnd);

  // The nearest record by the times' order; nothing when no record has a time to compare or the
  // reading limit was reached.
  Result<std::optional<NearestRecord>> find();
  std::uint64_t bytesRead() const { return used_; }

 private:
  struct Bound {
    std::optional<NearestRecord> atLeast;  // the first record whose difference reaches the threshold
    std::optional<NearestRecord> before;   // the last record before it with a time to compare
  };

  // The first record with a time to compare that starts in [position, limit); `before`, when given,
  // also takes every such record whose difference is below `threshold` until one reaches it.
  Result<std::optional<NearestRecord>> firstTimed(std::uint64_t position, std::uint64_t limit,
                                                  std::int64_t threshold,
                                                  std::optional<NearestRecord>* before);
  Result<Bound> lowerBound(std::int64_t threshold);
  bool exhausted() const { return used_ >= kReadLimit; }

  RecordTimeReader& reader_;
  TimeTarget target_;
  std::uint64_t dataStart_;
  std::uint64_t dataEnd_;
  std::uint64_t used_ = 0;
};

}  // namespace qv
