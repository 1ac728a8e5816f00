#pragma once
// Extends a sparse time index from its covered end by reading records in order, one slice at a time.
// A block enters the index only whole; when another reader extended the index meanwhile, or its key
// changed, the block is dropped and the next slice starts over from the index's new covered end.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/base/Result.h"
#include "documents/timeindex/SparseTimeIndex.h"
#include "formats/timereader/RecordTimeReader.h"

namespace qv {

class TimeIndexBuilder {
 public:
  // `reader` is borrowed and must outlive the builder; `dataEnd` is the end the reader was made with.
  TimeIndexBuilder(const TimeKey& key, RecordTimeReader& reader, SharedSparseTimeIndex index,
                   std::uint64_t dataEnd);

  // One slice of at most RecordTimeReader::kStepBudget bytes; true once the index reaches the data end
  // and its tail record is stored. After an error the same reader may be stepped again: it goes on from
  // the line that failed.
  Result<bool> step();

 private:
  void startOver();
  // False when the index refused the block.
  bool closeBlock(std::uint64_t end);
  void finish();

  TimeKey key_;
  RecordTimeReader& reader_;
  SharedSparseTimeIndex index_;
  std::uint64_t dataEnd_;
  bool started_ = false;
  std::uint64_t minSpan_ = 0;
  std::uint64_t coveredEnd_ = 0;
  std::optional<TimeIndexBlock> block_;  // being assembled
  std::optional<RecordAt> pending_;      // read, not yet in a block
  std::optional<RecordAt> incomplete_;
  std::vector<RecordTimeEntry> entries_;
};

}  // namespace qv
