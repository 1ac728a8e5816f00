#pragma once
// The record times of a document without one entry per record: the data cut into at most `maxBlocks`
// consecutive blocks, each with the smallest and largest time seen in it. Shared by the window thread,
// the time jobs and the search's file scans; every operation takes the mutex for a short copy or
// update and never reads the file under it. Everything is asked under a key: an operation with
// another key than the index's sees an empty index, and a lookup with a new key starts it again.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "documents/timeindex/TimeIndexBlock.h"
#include "documents/timeindex/TimeSummary.h"

namespace qv {

class SparseTimeIndex {
 public:
  static constexpr std::uint64_t kInitialStride = 4'194'304;
  static constexpr std::uint64_t kMaxBlocks = 4'096;

  struct Lookup {
    std::uint64_t coveredEnd = 0;
    std::uint64_t stride = 0;
    std::optional<std::uint64_t> blockEnd;  // of the block holding the position
    std::optional<TimeIndexBlock> block;    // the whole block when the position is its begin
  };
  struct Appended {
    bool accepted = false;
    std::uint64_t coveredEnd = 0;
    std::uint64_t stride = 0;
  };
  struct Snapshot {
    bool valid = false;  // the key matched
    std::vector<TimeIndexBlock> blocks;
    TimeTailRecord tail;
  };

  explicit SparseTimeIndex(std::uint64_t initialStride = kInitialStride,
                           std::uint64_t maxBlocks = kMaxBlocks);

  Lookup lookup(const TimeKey& key, std::uint64_t position);
  // Accepted only under the index's key, beginning at the covered end and not empty; false when
  // another reader extended the index meanwhile or its key changed.
  Appended append(const TimeKey& key, const TimeIndexBlock& block);
  // Stored only while the key still matches.
  bool storeTail(const TimeKey& key, const TimeTailRecord& tail);
  TimeSummary summary(const TimeKey& key) const;
  Snapshot snapshot(const TimeKey& key) const;

  std::size_t memoryBytes() const;

 private:
  bool matches(const TimeKey& key) const { return hasKey_ && key_ == key; }
  std::uint64_t coveredEndLocked() const;
  void compactLocked();

  mutable std::mutex mutex_;
  const std::uint64_t initialStride_;
  const std::uint64_t maxBlocks_;
  std::uint64_t stride_;
  TimeKey key_;
  std::vector<TimeIndexBlock> blocks_;
  TimeTailRecord tailRecord_;
  bool hasKey_ = false;
};

using SharedSparseTimeIndex = std::shared_ptr<SparseTimeIndex>;

}  // namespace qv
