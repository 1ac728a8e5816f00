#pragma once
// Extends a sparse time index over a source that may be read from several threads at once: each step
// cuts the next stretch of the data into parts, reads their record times at once (each part from the
// first line at or after its start, with the line before it as context, so that its records are the
// ones a reader in order finds), then joins the parts in order into the blocks a reader in order makes.
// A block enters the index only whole; when another reader extended the index meanwhile, or its key
// changed, the step's blocks are dropped and the next step starts over from the index's covered end.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/base/Result.h"
#include "documents/timeindex/SparseTimeIndex.h"
#include "formats/profile/FormatContext.h"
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
  // A part of the data read by one thread.
  static constexpr std::uint64_t kPartBytes = 33'554'432;
  // Parts read in one step: the step is the job's time slice.
  static constexpr std::size_t kPartsPerStep = 8;

  // `stop` (may be null) ends the parts of a step early; the step then adds nothing.
  ParallelTimeIndexBuilder(const TimeKey& key, SharedSparseTimeIndex index, TimeReadSetup setup,
                           const std::atomic<bool>* stop, std::uint64_t partBytes = kPartBytes);

  // Worth it only for data of a few parts.
  static bool worthIt(std::uint64_t bytes) { return bytes >= 2 * kPartBytes; }

  // One step; true once the index reaches the data end and its tail record is stored. A read error
  // leaves the index as the parts before the failing one made it.
  Result<bool> step();
  // Where the steps have read to.
  std::uint64_t position() const { return next_; }

 private:
  struct Carry {
    std::optional<TimeIndexBlock> block;  // being assembled
    std::optional<RecordAt> pending;      // read, not yet in a block
  };
  void startOver();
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
};

}  // namespace qv
