#pragma once
// The record whose time is nearest a target, over the blocks of a complete time index: blocks are read
// nearest first, and reading stops as soon as no block left can hold a nearer record, so an answer in a
// large file usually reads a few blocks. Runs on the time job's worker in steps of about 8 MiB.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/base/Result.h"
#include "documents/goto/TimeTarget.h"
#include "documents/timeindex/TimeIndexBlock.h"
#include "formats/timereader/RecordTimeReader.h"

namespace qv {

struct NearestRecord {
  std::uint64_t position = 0;
  RecordTime time;
  std::int64_t difference = 0;  // the record's time minus the target of its kind

  friend bool operator==(const NearestRecord&, const NearestRecord&) = default;
};

class NearestTimeSearch {
 public:
  static constexpr std::uint64_t kStepBytes = 8'388'608;

  // `known` are records the index holds outside its blocks (at most two are used); `reader` is
  // borrowed and must outlive the search.
  NearestTimeSearch(std::span<const TimeIndexBlock> blocks, const TimeTarget& target,
                    std::span<const RecordAt> known, RecordTimeReader& reader);

  // Reads one step; true when the search has finished.
  Result<bool> step();

  // A record of the file read elsewhere, with its time: it takes part as the records of the blocks do.
  void offer(std::uint64_t position, const RecordTime& time);

  const std::optional<NearestRecord>& best() const { return best_; }
  std::uint64_t blocksRead() const { return blocksRead_; }

 private:
  struct Candidate {
    std::uint64_t distance = 0;
    std::size_t block = 0;
  };

  std::vector<TimeIndexBlock> blocks_;
  std::vector<Candidate> candidates_;
  std::size_t next_ = 0;
  bool reading_ = false;
  TimeTarget target_;
  RecordTimeReader& reader_;
  std::optional<NearestRecord> best_;
  std::vector<RecordTimeEntry> entries_;
  std::uint64_t blocksRead_ = 0;
};

}  // namespace qv
