/*
 * Lets several threads feed one aggregation and read it while it grows, by taking one mutex around
 * each access to the changing state. A scan asks isNew, then calls add, and passes a sample to
 * keepSample when add returned a row number.
 */
#include "search/analysis/SessionAnalysis.h"

#include <utility>

#include "core/text/display/DisplayText.h"
#include "search/predicates/TimeWindow.h"

namespace qv {

SessionAnalysis::SessionAnalysis(Aggregation aggregation, LocalToUtc localToUtc)
    : aggregation_(std::move(aggregation)),
      localToUtc_(std::move(localToUtc)),
      needsFields_(aggregation_.needsFields()) {}

bool SessionAnalysis::isNew(std::int32_t source, std::uint64_t position, std::uint64_t record) {
  std::lock_guard lock(mutex_);
  return repeats_.isNew(source, position, record);
}

std::optional<std::uint64_t> SessionAnalysis::add(const ParsedRecord* record, std::u16string_view text,
                                                  const RecordTime& time) {
  // Converted before locking, so a slow converter does not hold up other scans or readers.
  const std::optional<std::int64_t> utc = needsTime() ? recordTimeToUtc(time, localToUtc_) : std::nullopt;
  std::lock_guard lock(mutex_);
  // Every row uses up a number, also one that creates no group, so a number identifies one row and
  // can key samples_.
  const std::uint64_t row = nextRow_++;
  if (!aggregation_.add(needsFields_ ? record : nullptr, text, utc, row)) return std::nullopt;
  return row;
}

void SessionAnalysis::keepSample(std::uint64_t row, AnalysisSample sample) {
  if (sample.text.size() > kAnalysisSampleTextMax)
    sample.text = clipToLength(sample.text, kAnalysisSampleTextMax);
  // The lock was free since add, so a reader can meet a group whose sample has not arrived yet;
  // sample() then returns nothing.
  std::lock_guard lock(mutex_);
  samples_.insert_or_assign(row, std::move(sample));
}

AnalysisResult SessionAnalysis::result() const {
  std::lock_guard lock(mutex_);
  return aggregation_.result();
}

std::optional<AnalysisSample> SessionAnalysis::sample(std::uint64_t row) const {
  std::lock_guard lock(mutex_);
  const auto found = samples_.find(row);
  if (found == samples_.end()) return std::nullopt;
  return found->second;
}

std::uint64_t SessionAnalysis::repeats() const {
  std::lock_guard lock(mutex_);
  return repeats_.repeats();
}

std::uint64_t SessionAnalysis::rows() const {
  std::lock_guard lock(mutex_);
  return nextRow_;
}

}  // namespace qv
