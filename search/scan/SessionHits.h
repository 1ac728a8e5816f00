#pragma once
// The part of a search session that scans feed: summed counters and the stored hits up to the
// session's storage limit. A job merges each step's findings under the session's mutex.

#include <cstdint>
#include <mutex>
#include <vector>

#include "search/scan/ScanContext.h"
#include "search/scan/ScanCounters.h"
#include "search/scan/Stored.h"

namespace qv::scan {

struct SessionHitsSnapshot {
  ScanCounters counters;
  SequenceCounters sequence;
  std::vector<Stored> stored;
  bool decompressionStopped = false;
  bool resultsDropped = false;
};

class SessionHits {
 public:
  explicit SessionHits(std::uint64_t storageLimit) : storageLimit_(storageLimit) {}

  // Adds the step's counters, flags and hits (beyond the storage limit only the dropped flag), marks
  // the session changed, then empties the step's part of the context.
  void mergeStep(ScanContext& context);

  SessionHitsSnapshot snapshot() const;
  // Whether anything was merged since the last call.
  bool takeChanged();

 private:
  mutable std::mutex mutex_;
  std::uint64_t storageLimit_;
  SessionHitsSnapshot state_;
  bool changed_ = false;
};

}  // namespace qv::scan
