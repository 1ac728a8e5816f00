/*
 * Keeps the time ranges of consecutive byte ranges in a bounded list. A reader asks lookup for the
 * covered end, reads on from there, hands each stretch to append, and leaves what follows the last
 * block to storeTail. When the list reaches its limit, neighbours are folded and the stride
 * doubles, so memory stays bounded while detail gets coarser. The functions ending in Locked rely
 * on the caller holding the mutex.
 */
#include "documents/timeindex/SparseTimeIndex.h"

#include <algorithm>

namespace qv {

// With a limit of one block, every append would compact a lone block and double the stride, hence
// the minimum of two.
SparseTimeIndex::SparseTimeIndex(std::uint64_t initialStride, std::uint64_t maxBlocks)
    : initialStride_(std::max<std::uint64_t>(initialStride, 1)),
      maxBlocks_(std::max<std::uint64_t>(maxBlocks, 2)),
      stride_(initialStride_) {}

std::uint64_t SparseTimeIndex::coveredEndLocked() const {
  return blocks_.empty() ? key_.dataStart : blocks_.back().end;
}

SparseTimeIndex::Lookup SparseTimeIndex::lookup(const TimeKey& key, std::uint64_t position) {
  std::lock_guard lock(mutex_);
  if (!matches(key)) {
    key_ = key;
    hasKey_ = true;
    blocks_.clear();
    stride_ = initialStride_;
    tailRecord_ = TimeTailRecord{};
  }
  Lookup answer{coveredEndLocked(), stride_, std::nullopt, std::nullopt};
  // The block before the first one that begins past the position is its only possible holder. With
  // blocks 0-100 and 100-250, position 100 gets the second block whole, 120 only its end 250, and
  // 250 neither.
  const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), position,
                                      [](std::uint64_t p, const TimeIndexBlock& b) { return p < b.begin; });
  if (after != blocks_.begin()) {
    const TimeIndexBlock& holder = *std::prev(after);
    if (position < holder.end) {
      answer.blockEnd = holder.end;
      if (position == holder.begin) answer.block = holder;
    }
  }
  return answer;
}

SparseTimeIndex::Appended SparseTimeIndex::append(const TimeKey& key, const TimeIndexBlock& block) {
  std::lock_guard lock(mutex_);
  if (!matches(key)) return {false, 0, stride_};
  const std::uint64_t coveredEnd = coveredEndLocked();
  if (block.begin != coveredEnd || block.end <= block.begin) return {false, coveredEnd, stride_};
  // With a stride of 100, a last block spanning 60 absorbs an appended 50 and spans 110; the next
  // append then opens a new block.
  if (blocks_.empty() || blocks_.back().end - blocks_.back().begin >= stride_) {
    blocks_.push_back(block);
  } else {
    blocks_.back().merge(block);
  }
  if (blocks_.size() >= maxBlocks_) compactLocked();
  return {true, coveredEndLocked(), stride_};
}

void SparseTimeIndex::compactLocked() {
  std::size_t kept = 0;
  // Folding in place works because kept never passes i. Five blocks become three, the odd last one
  // unchanged.
  for (std::size_t i = 0; i < blocks_.size(); i += 2) {
    TimeIndexBlock pair = blocks_[i];
    if (i + 1 < blocks_.size()) pair.merge(blocks_[i + 1]);
    blocks_[kept++] = pair;
  }
  blocks_.resize(kept);
  stride_ *= 2;
}

bool SparseTimeIndex::storeTail(const TimeKey& key, const TimeTailRecord& tail) {
  std::lock_guard lock(mutex_);
  if (!matches(key)) return false;
  tailRecord_ = tail;
  return true;
}

TimeSummary SparseTimeIndex::summary(const TimeKey& key) const {
  std::lock_guard lock(mutex_);
  TimeSummary out;
  out.range.begin = key.dataStart;
  out.range.end = key.dataStart;
  if (!matches(key)) return out;
  out.valid = true;
  out.coveredEnd = coveredEndLocked();
  out.end = out.coveredEnd;
  for (const auto& block : blocks_) out.range.merge(block);
  out.blockCount = blocks_.size();
  // A tail stored before the index grew no longer starts at the covered end and is left out, as a
  // block may count its record by now.
  if (tailRecord_.position == out.coveredEnd) {
    TimeIndexBlock tail;
    if (tailRecord_.hasRecord) tail.addTime(tailRecord_.time);
    if (tailRecord_.incomplete) tail.addTime(tailRecord_.incomplete->time);
    out.end = std::max(out.coveredEnd, tailRecord_.dataEnd);
    tail.end = out.end;
    out.range.merge(tail);
  }
  out.range.end = out.end;
  return out;
}

SparseTimeIndex::Snapshot SparseTimeIndex::snapshot(const TimeKey& key) const {
  std::lock_guard lock(mutex_);
  if (!matches(key)) return {};
  return {true, blocks_, tailRecord_};
}

std::size_t SparseTimeIndex::memoryBytes() const {
  std::lock_guard lock(mutex_);
  return sizeof(*this) + blocks_.capacity() * sizeof(TimeIndexBlock);
}

}  // namespace qv
