/*
 * Finds the record nearest a target by halving a byte range, relying on times that grow with
 * position. find() asks lowerBound() for the records on both sides of the target and takes the
 * nearer; lowerBound() does its reading through firstTimed(). All reads add to one count for the
 * object's lifetime, and once that reaches the limit find() gives nothing, not a half-searched
 * answer.
 */
#include "documents/goto/TimeBisection.h"

#include <vector>

namespace qv {

namespace {

// Each read of the bisection: the first records after a position are enough.
constexpr std::uint64_t kProbeBytes = 16'384;

}  // namespace

TimeBisection::TimeBisection(RecordTimeReader& reader, const TimeTarget& target, std::uint64_t dataStart,
                             std::uint64_t dataEnd)
    : reader_(reader), target_(target), dataStart_(dataStart), dataEnd_(dataEnd) {}

Result<std::optional<NearestRecord>> TimeBisection::firstTimed(std::uint64_t position, std::uint64_t limit,
                                                               std::int64_t threshold,
                                                               std::optional<NearestRecord>* before) {
  if (Status placed = reader_.seekToLineAfter(position); !placed) return placed.error();
  std::vector<RecordTimeEntry> entries;
  while (!exhausted()) {
    entries.clear();
    const std::uint64_t from = reader_.position();
    auto reachedEnd = reader_.readTimes(kProbeBytes, limit, entries);
    if (!reachedEnd) return reachedEnd.error();
    used_ += std::max(RecordTimeReader::kMinLineCost, reader_.position() - from);
    for (const RecordTimeEntry& entry : entries) {
      const auto goal = targetTicksFor(target_, entry.time.kind);
      if (!goal) continue;
      const NearestRecord record{entry.lineStart, entry.time, entry.time.ticks - *goal};
      // Without `before` the first comparable record ends the search, whatever its difference; the
      // halving only needs to know on which side it lies.
      if (before == nullptr || record.difference >= threshold) return std::optional<NearestRecord>(record);
      *before = record;
    }
    if (*reachedEnd) return std::optional<NearestRecord>();
  }
  // Running out of the limit looks like finding no record here, so find() checks exhausted() after
  // each lowerBound().
  return std::optional<NearestRecord>();
}

Result<TimeBisection::Bound> TimeBisection::lowerBound(std::int64_t threshold) {
  Bound bound;
  auto first = firstTimed(dataStart_, dataEnd_, threshold, nullptr);
  if (!first) return first.error();
  if (!*first || (*first)->difference >= threshold) {
    bound.atLeast = *first;
    return bound;
  }
  // The first record with a time after `low` is below the threshold; after `high`, none is.
  std::uint64_t low = (*first)->position;
  std::uint64_t high = dataEnd_;
  while (high - low > kLinearBytes && !exhausted()) {
    const std::uint64_t middle = low + (high - low) / 2;
    auto probe = firstTimed(middle, high, threshold, nullptr);
    if (!probe) return probe.error();
    // No comparable record between the middle and `high` also moves `high` down, as nothing there
    // can be below the threshold.
    if (!*probe || (*probe)->difference >= threshold) {
      high = middle;
    } else {
      low = (*probe)->position;
    }
  }
  // Starts at `low`, a record known to be below the threshold, so that `before` gets filled. It
  // reads on to the data's end because the record wanted may start at or after `high`.
  auto atLeast = firstTimed(low, dataEnd_, threshold, &bound.before);
  if (!atLeast) return atLeast.error();
  bound.atLeast = *atLeast;
  return bound;
}

Result<std::optional<NearestRecord>> TimeBisection::find() {
  auto around = lowerBound(0);
  if (!around) return around.error();
  if (exhausted()) return std::optional<NearestRecord>();
  const auto& [after, before] = *around;
  // Equally near: the earlier time wins, as in the search over the index.
  if (before && (!after || -before->difference <= after->difference)) {
    // In a log whose times grow, the first record with that time.
    auto first = lowerBound(before->difference);
    if (!first) return first.error();
    if (exhausted()) return std::optional<NearestRecord>();
    // Where times jump back, the second search may stop at another difference; `before` is then
    // kept.
    if (first->atLeast && first->atLeast->difference == before->difference) return first->atLeast;
    return before;
  }
  return after;
}

}  // namespace qv
