/*
 * Turns the records a reader delivers into blocks and appends them to the shared index. A record
 * is held back until the next one starts, because only then is its end known; the last complete
 * record therefore goes into the tail instead of a block. A refused block clears started_, which
 * makes the next step read again from the index's covered end.
 */
#include "documents/timeindex/TimeIndexBuilder.h"

namespace qv {

TimeIndexBuilder::TimeIndexBuilder(const TimeKey& key, RecordTimeReader& reader, SharedSparseTimeIndex index,
                                   std::uint64_t dataEnd)
    : key_(key), reader_(reader), index_(std::move(index)), dataEnd_(dataEnd) {}

void TimeIndexBuilder::startOver() {
  // No block holds kNoPosition, so this fetches just the covered end and stride, and resets the
  // index if the key is new.
  const auto where = index_->lookup(key_, kNoPosition);
  minSpan_ = where.stride;
  coveredEnd_ = where.coveredEnd;
  block_.reset();
  pending_.reset();
  incomplete_.reset();
  reader_.seek(where.coveredEnd);
  started_ = true;
}

bool TimeIndexBuilder::closeBlock(std::uint64_t end) {
  block_->end = end;
  const auto appended = index_->append(key_, *block_);
  block_.reset();
  if (!appended.accepted) {
    started_ = false;
    return false;
  }
  // The append may have compacted the index; taking its stride makes later blocks as long as the
  // coarser index expects.
  minSpan_ = appended.stride;
  coveredEnd_ = appended.coveredEnd;
  return true;
}

Result<bool> TimeIndexBuilder::step() {
  if (!started_) startOver();
  entries_.clear();
  auto reachedEnd = reader_.readTimes(RecordTimeReader::kStepBudget, kNoPosition, entries_);
  // The records read before a failed read are kept: the reader stays at the line that failed, so a step
  // made again after a busy read goes on from there.
  for (const auto& entry : entries_) {
    if (entry.open) {
      incomplete_ = RecordAt{entry.lineStart, entry.time};
      continue;
    }
    if (pending_) {
      if (!block_) {
        block_ = TimeIndexBlock{};
        block_->begin = pending_->position;
      }
      block_->addTime(pending_->time);
      // With a span of 100 and a block begun at 0, records at 0, 60 and 130 close it as 0-130; the
      // record at 130 becomes pending and begins the next block.
      if (entry.lineStart - block_->begin >= minSpan_ && !closeBlock(entry.lineStart)) return false;
    }
    pending_ = RecordAt{entry.lineStart, entry.time};
  }
  if (!reachedEnd) return reachedEnd.error();
  if (!*reachedEnd) return false;
  if (block_ && !closeBlock(pending_->position)) return false;
  finish();
  return true;
}

void TimeIndexBuilder::finish() {
  TimeTailRecord tail;
  tail.position = pending_ ? pending_->position : coveredEnd_;
  tail.hasRecord = pending_.has_value();
  if (pending_) tail.time = pending_->time;
  tail.dataEnd = dataEnd_;
  tail.incomplete = incomplete_;
  index_->storeTail(key_, tail);
}

}  // namespace qv
