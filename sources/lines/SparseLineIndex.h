#pragma once
// Line numbers of very large files without one entry per line: a checkpoint every `interval` bytes holds
// the number of line ends before it. The index grows by scan steps of at most 4 MiB, computed on a copy
// of its state and committed with append(), so that a step overtaken by a reset is dropped.

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/base/Result.h"
#include "sources/lines/BlockCache.h"
#include "sources/text/TextEncoding.h"

namespace qv {

struct LineCheckpoint {
  std::uint64_t position = 0;
  std::uint64_t count = 0;  // line ends before `position`

  friend bool operator==(const LineCheckpoint&, const LineCheckpoint&) = default;
};

struct LineScanState {
  std::uint64_t position = 0;  // how far the scan has come
  std::uint64_t count = 0;     // line ends before `position`, a pending CR not included
  bool pendingCR = false;      // the unit before `position` is a CR whose successor is not known yet
  std::uint64_t lastCheckpoint = 0;
};

class SparseLineIndex {
 public:
  static constexpr std::uint64_t kMinInterval = 64;
  static constexpr std::uint64_t kStepBytes = 4 << 20;

  explicit SparseLineIndex(std::uint64_t interval);

  void reset(std::uint64_t base);
  LineScanState state() const;
  // The last checkpoint at or before `position`; none before the base.
  std::optional<LineCheckpoint> checkpointBefore(std::uint64_t position) const;
  // The last checkpoint at or before the start of line `line` (counted from 0 at the base), where a
  // forward search for that line can begin; none when the index has not reached it.
  std::optional<LineCheckpoint> checkpointAtOrBefore(std::uint64_t line) const;
  // Line ends before `position` if the data ended there.
  std::uint64_t settledCount() const;
  // Commits a step computed from `expected`; false, changing nothing, when the index moved meanwhile.
  bool append(const LineScanState& expected, const LineScanState& next,
              std::span<const LineCheckpoint> checkpoints);

  // One step: advances `state` by at most kStepBytes, not beyond `limit`, adding the checkpoints it
  // places to `checkpoints`. `cancel` is looked at before every block.
  static Status scan(BlockCache& cache, const TextEncoding& encoding, LineScanState& state,
                     std::uint64_t limit, std::uint64_t interval, std::vector<LineCheckpoint>& checkpoints,
                     const std::atomic<bool>* cancel);

  std::uint64_t interval() const { return interval_; }
  std::uint64_t base() const { return base_; }
  const std::vector<LineCheckpoint>& checkpoints() const { return checkpoints_; }
  std::size_t memoryBytes() const { return sizeof(*this) + checkpoints_.capacity() * sizeof(LineCheckpoint); }

 private:
  std::uint64_t interval_;
  std::uint64_t base_ = 0;
  std::uint64_t position_ = 0;
  std::uint64_t count_ = 0;
  bool pendingCR_ = false;
  std::vector<LineCheckpoint> checkpoints_;
};

// Line ends in [from, to), a CR at the very end counted; blocks are read with `limit` as their limit.
Result<std::uint64_t> countTerminators(BlockCache& cache, const TextEncoding& encoding, std::uint64_t from,
                                       std::uint64_t to, std::uint64_t limit);

// The start of line `line` found forward from a checkpoint at or before it (see checkpointAtOrBefore);
// none when the data below `limit` ends before that line starts.
Result<std::optional<std::uint64_t>> findLineStart(BlockCache& cache, const TextEncoding& encoding,
                                                   const LineCheckpoint& from, std::uint64_t line,
                                                   std::uint64_t limit);

}  // namespace qv
