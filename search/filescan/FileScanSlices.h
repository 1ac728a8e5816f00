#pragma once
// A file scan over a large file cut into slices that several threads scan at once. Every slice starts at
// a line start, so each line belongs to exactly one slice; each is scanned by a file scan of its own with
// a matcher of its own, and the slices are merged into the job's context in file order: the same hits,
// counters and excerpts in the same order as one scan from start to end. A slice that did not end
// cleanly (a regular expression over its limit, a failure, a stop) is not merged: the job's own context
// scans it again on one thread, so that the tally and the messages come out as the one-thread scan's.
// Workers live as long as the driver and take slices from a window twice their number ahead of the
// merge, so that no thread waits for the slowest slice of a round.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "search/scan/Scan.h"

namespace qv::scan {

class FileScan;

class FileScanSlices {
 public:
  static constexpr std::uint64_t kDefaultSliceBytes = 32 << 20;
  static constexpr unsigned kMaxThreads = 8;
  // A file is cut into at least this many slices per worker, none smaller than kMinSliceBytes, so that
  // its counts grow slice by slice while it is searched instead of all at once at its end.
  static constexpr std::uint64_t kSlicesPerWorker = 8;
  static constexpr std::uint64_t kMinSliceBytes = 1 << 20;

  // The threads this process may run on (its CPU affinity), at most kMaxThreads.
  static unsigned availableThreads();

  // The driver of `owner`, or none when its search cannot be cut: the owner then scans on its own.
  // Called at the owner's first step, after it chose its path. `threads` 0: availableThreads().
  static std::unique_ptr<FileScanSlices> over(FileScan& owner, const ScanContext& context, unsigned threads,
                                              std::uint64_t sliceBytes);
  ~FileScanSlices();

  // One step of the job: as many slices as there are workers merged in file order (the next ones are
  // scanned meanwhile), or a step of the slice being scanned again on one thread.
  ScanOutcome step(ScanContext& context);

 private:
  struct Lane;
  struct Slice {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
  };

  FileScanSlices(FileScan& owner, std::vector<std::unique_ptr<Lane>> lanes, unsigned workers,
                 std::uint64_t sliceBytes);
  // The first line start at or after `from` (the data end when none is left); fails on a read error.
  Result<std::uint64_t> lineStartFrom(std::uint64_t from);
  std::unique_ptr<FileScan> sliceScan(const Slice& slice) const;
  void scanSlice(Lane& lane, const Slice& slice) const;
  void work();
  // Hands the free lanes the slices after the last one handed out.
  void dispatch(const ScanContext& context);
  // Until `lane`'s slice is scanned; the job's thread scans it itself when no worker has taken it yet.
  void waitFor(Lane& lane);
  // Stops the slices handed out after the one that must be scanned again and frees their lanes.
  void abandonInFlight();
  // Adds a slice a lane scanned to the job's context; false when it must be scanned again.
  bool merge(Lane& lane, ScanContext& context);
  // Adds a merged slice's line ends to those before the next slice.
  void countSliceLines(std::optional<std::uint64_t> lines);

  FileScan& owner_;
  std::vector<std::unique_ptr<Lane>> lanes_;
  std::uint64_t sliceBytes_ = kDefaultSliceBytes;
  std::uint64_t next_ = 0;                        // where the next slice to merge begins: a line start
  std::uint64_t handedOut_ = 0;                   // where the next slice to hand out begins
  std::optional<std::uint64_t> linesBefore_ = 0;  // the line ends before next_; none when not counted
  std::unique_ptr<FileScan> again_;               // a slice scanned again in the job's context
  Slice againSlice_;
  std::vector<std::uint8_t> probe_;  // bytes read to find line starts
  std::vector<Lane*> free_;
  std::deque<Lane*> inFlight_;  // handed out, in file order, not merged yet

  std::mutex mutex_;
  std::condition_variable wake_;  // a slice was queued, or the driver closes
  std::condition_variable done_;  // a slice was scanned
  std::deque<Lane*> queue_;       // handed out, no worker took it yet
  bool closing_ = false;
  std::atomic<bool> abandon_{false};  // the slices being scanned will not be merged
  std::vector<std::thread> workers_;
};

}  // namespace qv::scan
