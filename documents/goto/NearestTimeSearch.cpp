/*
 * Ranks the index blocks by how near their time ranges come to the target, then reads them in that
 * order and keeps the nearest record seen. The known records are offered before any reading, so
 * they can already cut the search short. step() is repeated until it returns true; the current
 * block and the reader's own position carry the search from one call to the next, so nothing else
 * may move the reader while a block is half read.
 */
#include "documents/goto/NearestTimeSearch.h"

#include <algorithm>
#include <tuple>

namespace qv {

namespace {

std::uint64_t absoluteDifference(std::int64_t a, std::int64_t b) {
  // The larger value comes first and the subtraction is unsigned, so even the gap between the
  // lowest and the highest int64 does not overflow.
  return a >= b ? static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b)
                : static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a);
}

std::uint64_t gapToRange(std::int64_t target, std::int64_t lo, std::int64_t hi) {
  if (target < lo) return absoluteDifference(lo, target);
  if (target > hi) return absoluteDifference(target, hi);
  return 0;
}

// The smallest gap between the target and the block's time ranges; nothing for a block without times.
std::optional<std::uint64_t> blockDistance(const TimeIndexBlock& block, const TimeTarget& target) {
  std::optional<std::uint64_t> distance;
  if (block.countUtc != 0) distance = gapToRange(target.utc, block.minUtc, block.maxUtc);
  if (block.countLocal != 0) {
    const std::uint64_t local = gapToRange(target.local, block.minLocal, block.maxLocal);
    // A block can hold both kinds of time; the smaller gap counts, as either kind may supply the
    // nearest record.
    distance = distance ? std::min(*distance, local) : local;
  }
  return distance;
}

}  // namespace

NearestTimeSearch::NearestTimeSearch(std::span<const TimeIndexBlock> blocks, const TimeTarget& target,
                                     std::span<const RecordAt> known, RecordTimeReader& reader)
    : blocks_(blocks.begin(), blocks.end()), target_(target), reader_(reader) {
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    if (auto distance = blockDistance(blocks_[i], target_)) candidates_.push_back({*distance, i});
  }
  std::sort(candidates_.begin(), candidates_.end(), [](const Candidate& a, const Candidate& b) {
    return std::tie(a.distance, a.block) < std::tie(b.distance, b.block);
  });
  for (const auto& record : known.first(std::min<std::size_t>(known.size(), 2))) {
    offer(record.position, record.time);
  }
}

void NearestTimeSearch::offer(std::uint64_t position, const RecordTime& time) {
  const auto goal = targetTicksFor(target_, time.kind);
  if (!goal) return;
  const NearestRecord candidate{position, time, time.ticks - *goal};
  if (best_) {
    const std::uint64_t mine = absoluteDifference(candidate.difference, 0);
    const std::uint64_t theirs = absoluteDifference(best_->difference, 0);
    // Equally near: the earlier time, then the earlier record.
    if (std::tie(mine, candidate.difference, candidate.position) >=
        std::tie(theirs, best_->difference, best_->position)) {
      return;
    }
  }
  best_ = candidate;
}

Result<bool> NearestTimeSearch::step() {
  std::uint64_t used = 0;
  for (;;) {
    if (!reading_) {
      if (next_ >= candidates_.size()) return true;
      // A block's distance is the least any of its times can have. The comparison is strict: with
      // the best 5 ticks away, a block at distance 5 is still read for a tie, and one at 6 ends
      // the search, since the later ones are no nearer.
      if (best_ && absoluteDifference(best_->difference, 0) < candidates_[next_].distance) return true;
      reader_.seek(blocks_[candidates_[next_].block].begin);
      reading_ = true;
      ++blocksRead_;
    }
    const TimeIndexBlock& block = blocks_[candidates_[next_].block];
    entries_.clear();
    const std::uint64_t before = reader_.position();
    auto reachedEnd = reader_.readTimes(kStepBytes - used, block.end, entries_);
    // The records read before a failed read take part: the reader stays at the line that failed, so a
    // step made again after a busy read reads on from there.
    for (const auto& entry : entries_) {
      if (entry.lineStart < block.end) offer(entry.lineStart, entry.time);
    }
    if (!reachedEnd) return reachedEnd.error();
    // A read that moves the reader only a little is still charged the minimum cost. The return
    // below keeps `used` under kStepBytes whenever the next read subtracts it.
    used += std::max(RecordTimeReader::kMinLineCost, reader_.position() - before);
    if (*reachedEnd) {
      reading_ = false;
      ++next_;
    }
    if (used >= kStepBytes) return false;
  }
}

}  // namespace qv
