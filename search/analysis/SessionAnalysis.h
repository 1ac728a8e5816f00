#pragma once
// The live analysis of a search: the scans of the session's job offer it every match they count, also
// those beyond the hits the session stores, and the session's readers take its result at any time.
// Every operation holds the analysis's own mutex for its duration.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "core/time/TimeValue.h"
#include "search/analysis/Aggregation.h"
#include "search/analysis/AnalysisSample.h"
#include "search/analysis/RepeatFilter.h"
#include "search/predicates/TimeWindow.h"

namespace qv {

class SessionAnalysis {
 public:
  SessionAnalysis(Aggregation aggregation, LocalToUtc localToUtc);

  // The repeat filter: false, counting a repeat, for the same line or event as the one offered last.
  bool isNew(std::int32_t source, std::uint64_t position, std::uint64_t record);
  // One matching row, after `isNew`: its parsed record (when `needsFields`), its text and its record
  // time (read only when `needsTime`). The row number when the row created a group: the scan then gives
  // the sample of that row to `keepSample`.
  std::optional<std::uint64_t> add(const ParsedRecord* record, std::u16string_view text,
                                   const RecordTime& time);
  void keepSample(std::uint64_t row, AnalysisSample sample);

  AnalysisResult result() const;
  std::optional<AnalysisSample> sample(std::uint64_t row) const;
  std::uint64_t repeats() const;
  std::uint64_t rows() const;

  // Set by the session's job when the search ends; until then the analysis is still growing.
  void end() { ended_.store(true, std::memory_order_release); }
  bool ended() const { return ended_.load(std::memory_order_acquire); }

  // Fixed at construction, so read without the lock.
  bool needsFields() const { return needsFields_; }
  bool needsTime() const { return aggregation_.bucket() > 0; }
  const std::vector<std::u16string>& keyNames() const { return aggregation_.keyNames(); }
  bool hasNumber() const { return aggregation_.hasNumber(); }
  std::int64_t bucket() const { return aggregation_.bucket(); }
  bool fieldNames(std::vector<std::u16string>& names) const { return aggregation_.fieldNames(names); }

 private:
  mutable std::mutex mutex_;
  Aggregation aggregation_;
  const LocalToUtc localToUtc_;
  const bool needsFields_;
  std::unordered_map<std::uint64_t, AnalysisSample> samples_;
  std::uint64_t nextRow_ = 0;
  RepeatFilter repeats_;
  std::atomic<bool> ended_{false};
};

}  // namespace qv
