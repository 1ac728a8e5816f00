#pragma once
// Extends a sparse time index over a source that may be read from several threads at once: each step
// cuts the next stretch of the data into parts, reads their record times at once (each part from the
// first line at or after its start, with the line before it as context, so that its records are the
// ones a reader in order finds), then joins their records in order into the blocks a reader in order
// makes (the same blocks). A step holds the records of its parts, some 24 bytes each.
// A block enters the index only whole; when another reader extended the index meanwhile, or its key
// changed, the step's blocks are dropped and the next step starts over from the index's covered end.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/base/Result.h"
#include "documents/timeindex/SparseTimeIndex.h"
#include "formats/profile/FormatContext.h"
#include "formats/timereader/RecordTimeReader.h"
#include "sources/file/ByteSource.h"
#include "sources/text/TextEncoding.h"

namespace qv {

struct TimeReadSetup {
  ByteSource* source = nullptr;  // borrowed; readsConcurrently() must be true
  TextEncoding encoding;
  std::uint64_t dataEnd = 0;
  std::uint64_t lineLimit = 16'384;
  std::shared_ptr<const FormatContext> format;
};

class ParallelTimeIndexBuilder {
 public:
  // A part of the data read by one thread. Parts are claimed one by one, so a step waits at its end for
  // at most one part of a thread that was held up: small parts spread the work evenly.
  static constexpr std::uint64_t kPartBytes = 8'388'608;
  // Parts read in one step: the step is the job's time slice.
  static constexpr std::size_t kPartsPerStep = 32;

  // Less data is read faster in order than split.
  static constexpr std::uint64_t kMinParallelBytes = 67'108'864;

  // `stop` (may be null) ends the parts of a step early; the step then adds no block of the parts from
  // the first one stopped on.
  ParallelTimeIndexBuilder(const TimeKey& key, SharedSparseTimeIndex index, TimeReadSetup setup,
                           const std::atomic<bool>* stop, std::uint64_t partBytes = kPartBytes);

  // Worth it only for data of a few parts.
  static bool worthIt(std::uint64_t bytes) { return bytes >= kMinParallelBytes; }

  // One step; true once the index reaches the data end and its tail record is stored. A read error
  // leaves the index as the parts before the failing one made it.
  Result<bool> step();
  // Where the steps have read to.
  std::uint64_t position() const { return next_; }

  // A part of a step, read by one thread.
  struct TimePart;

 private:
  struct Carry {
    std::optional<TimeIndexBlock> block;  // being assembled
    std::optional<RecordAt> pending;      // read, not yet in a block
  };
  enum class JoinOutcome : std::uint8_t { joining, stopped, failed, refused };
  // The join of a step's parts, taken by one thread at a time.
  struct Join {
    std::mutex mutex;
    std::size_t next = 0;  // the first part not joined
    JoinOutcome outcome = JoinOutcome::joining;
    std::optional<RecordAt> incomplete;
  };

  void startOver();
  // Joins the part's records onto the carry; anything but `joining` ends the step's join.
  JoinOutcome joinPart(const TimePart& part, std::optional<RecordAt>& incomplete);
  // A reader of the source for one part: one that a finished part gave back, or a new one.
  std::unique_ptr<RecordTimeReader> takeReader();
  void giveBack(std::unique_ptr<RecordTimeReader> reader);
  // False when the index refused the block.
  bool append(TimeIndexBlock& block, std::uint64_t end);
  void finish(const std::optional<RecordAt>& incomplete);

  TimeKey key_;
  SharedSparseTimeIndex index_;
  TimeReadSetup setup_;
  const std::atomic<bool>* stop_;
  std::uint64_t partBytes_;
  bool started_ = false;
  bool atRecordStart_ = false;  // `next_` is the index's covered end, where a record starts
  std::uint64_t next_ = 0;
  std::uint64_t coveredEnd_ = 0;
  std::uint64_t minSpan_ = 0;
  Carry carry_;
  // Readers whose parts are done, kept with their buffers: a new reader's buffers fault in page by page.
  std::mutex readersMutex_;
  std::vector<std::unique_ptr<RecordTimeReader>> spareReaders_;
  // The records of each part of a step, kept from step to step: memory new to a step faults in page by page.
  std::array<std::vector<RecordAt>, kPartsPerStep> partRecords_;
};

}  // namespace qv
