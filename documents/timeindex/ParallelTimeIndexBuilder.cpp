#include "documents/timeindex/ParallelTimeIndexBuilder.h"

#include <algorithm>
#include <vector>

#include "formats/timereader/RecordTimeReader.h"
#include "sources/lines/LineCountHelpers.h"

namespace qv {

namespace {

// Another reader of the job's source, which may be read from several threads at once.
class PartSource final : public ByteSource {
 public:
  explicit PartSource(ByteSource& source) : source_(source) {}
  Result<std::uint64_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    return source_.readAt(offset, buffer);
  }
  bool readsConcurrently() const override { return true; }

 private:
  ByteSource& source_;
};

}  // namespace

struct ParallelTimeIndexBuilder::TimePart {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  bool atRecordStart = false;
  Status status = ok();
  bool stopped = false;
  std::vector<RecordAt>* records = nullptr;  // the complete records, in order
  std::optional<RecordAt> incomplete;        // an unfinished last record of the data
};

namespace {

using TimePart = ParallelTimeIndexBuilder::TimePart;

void readPart(TimePart& part, RecordTimeReader& reader, const std::atomic<bool>* stop) {
  if (part.atRecordStart) {
    reader.seek(part.begin);
  } else if (Status placed = reader.seekToLineAfter(part.begin); !placed) {
    part.status = placed;
    return;
  }
  std::vector<RecordTimeEntry> entries;
  for (;;) {
    if (stop != nullptr && stop->load(std::memory_order_acquire)) {
      part.stopped = true;
      return;
    }
    entries.clear();
    auto reachedEnd = reader.readTimes(RecordTimeReader::kStepBudget, part.end, entries);
    if (!reachedEnd) {
      part.status = reachedEnd.error();
      return;
    }
    for (const RecordTimeEntry& entry : entries) {
      if (entry.open) {
        part.incomplete = RecordAt{entry.lineStart, entry.time};
      } else {
        part.records->push_back(RecordAt{entry.lineStart, entry.time});
      }
    }
    if (*reachedEnd) return;
  }
}

}  // namespace

ParallelTimeIndexBuilder::ParallelTimeIndexBuilder(const TimeKey& key, SharedSparseTimeIndex index,
                                                   TimeReadSetup setup, const std::atomic<bool>* stop,
                                                   std::uint64_t partBytes)
    : key_(key),
      index_(std::move(index)),
      setup_(std::move(setup)),
      stop_(stop),
      partBytes_(std::max<std::uint64_t>(partBytes, 1)) {}

std::unique_ptr<RecordTimeReader> ParallelTimeIndexBuilder::takeReader() {
  {
    std::lock_guard lock(readersMutex_);
    if (!spareReaders_.empty()) {
      std::unique_ptr<RecordTimeReader> reader = std::move(spareReaders_.back());
      spareReaders_.pop_back();
      return reader;
    }
  }
  return std::make_unique<RecordTimeReader>(std::make_unique<PartSource>(*setup_.source), setup_.encoding,
                                            setup_.dataEnd, setup_.lineLimit, setup_.format);
}

void ParallelTimeIndexBuilder::giveBack(std::unique_ptr<RecordTimeReader> reader) {
  std::lock_guard lock(readersMutex_);
  spareReaders_.push_back(std::move(reader));
}

void ParallelTimeIndexBuilder::startOver() {
  const auto where = index_->lookup(key_, kNoPosition);
  minSpan_ = where.stride;
  coveredEnd_ = where.coveredEnd;
  next_ = where.coveredEnd;
  atRecordStart_ = true;
  carry_ = Carry{};
  started_ = true;
}

bool ParallelTimeIndexBuilder::append(TimeIndexBlock& block, std::uint64_t end) {
  block.end = end;
  const auto appended = index_->append(key_, block);
  if (!appended.accepted) {
    started_ = false;
    return false;
  }
  minSpan_ = appended.stride;
  coveredEnd_ = appended.coveredEnd;
  return true;
}

Result<bool> ParallelTimeIndexBuilder::step() {
  if (!started_) startOver();
  std::vector<TimePart> parts;
  for (std::uint64_t at = next_; at < setup_.dataEnd && parts.size() < kPartsPerStep;) {
    TimePart part;
    part.begin = at;
    part.end = std::min(setup_.dataEnd, at + partBytes_);
    part.atRecordStart = parts.empty() && atRecordStart_;
    part.records = &partRecords_[parts.size()];
    part.records->clear();
    at = part.end;
    parts.push_back(std::move(part));
  }
  // The parts read are joined in order while the later ones are still read, by the thread that finished
  // the part the join waits for: the join is no step of its own on one thread while the others wait.
  Join join;
  std::vector<std::atomic<bool>> read(parts.size());
  const auto joinRead = [&] {
    std::unique_lock lock(join.mutex, std::try_to_lock);
    if (!lock) return;  // the thread that holds it looks again once it is done
    while (join.outcome == JoinOutcome::joining && join.next < parts.size() &&
           read[join.next].load(std::memory_order_acquire)) {
      join.outcome = joinPart(parts[join.next], join.incomplete);
      ++join.next;
    }
  };
  LineCountHelpers::run(parts.size(), [&](std::size_t i) {
    std::unique_ptr<RecordTimeReader> reader = takeReader();
    readPart(parts[i], *reader, stop_);
    giveBack(std::move(reader));
    read[i].store(true, std::memory_order_release);
    joinRead();
  });
  // Every part is read: what the helpers left unjoined is joined here.
  std::lock_guard lock(join.mutex);
  while (join.outcome == JoinOutcome::joining && join.next < parts.size()) {
    join.outcome = joinPart(parts[join.next], join.incomplete);
    ++join.next;
  }
  for (const TimePart& part : parts) {
    if (part.stopped) return false;  // the job sees its stop flag next
  }
  switch (join.outcome) {
    case JoinOutcome::joining:
      break;
    case JoinOutcome::failed:
      return parts[join.next - 1].status.error();
    case JoinOutcome::stopped:
    case JoinOutcome::refused:
      return false;  // a refused block starts the next step over
  }
  if (next_ < setup_.dataEnd) return false;
  if (carry_.block && !append(*carry_.block, carry_.pending->position)) return false;
  carry_.block.reset();
  finish(join.incomplete);
  return true;
}

// The records are joined in order by the rule of a reader in order: the blocks are the ones it makes.
ParallelTimeIndexBuilder::JoinOutcome ParallelTimeIndexBuilder::joinPart(
    const TimePart& part, std::optional<RecordAt>& incomplete) {
  if (part.stopped) return JoinOutcome::stopped;
  if (!part.status) return JoinOutcome::failed;
  for (const RecordAt& record : *part.records) {
    if (carry_.pending) {
      if (!carry_.block) {
        carry_.block = TimeIndexBlock{};
        carry_.block->begin = carry_.pending->position;
      }
      carry_.block->addTime(carry_.pending->time);
      if (record.position - carry_.block->begin >= minSpan_) {
        if (!append(*carry_.block, record.position)) return JoinOutcome::refused;
        carry_.block.reset();
      }
    }
    carry_.pending = record;
  }
  if (part.incomplete) incomplete = part.incomplete;
  next_ = part.end;
  atRecordStart_ = false;
  return JoinOutcome::joining;
}

void ParallelTimeIndexBuilder::finish(const std::optional<RecordAt>& incomplete) {
  TimeTailRecord tail;
  tail.position = carry_.pending ? carry_.pending->position : coveredEnd_;
  tail.hasRecord = carry_.pending.has_value();
  if (carry_.pending) tail.time = carry_.pending->time;
  tail.dataEnd = setup_.dataEnd;
  tail.incomplete = incomplete;
  index_->storeTail(key_, tail);
}

}  // namespace qv
