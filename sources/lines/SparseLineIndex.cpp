#include "sources/lines/SparseLineIndex.h"

#include <algorithm>
#include <limits>

#include "core/base/SaturatingAdd.h"
#include "core/system/UsableCores.h"
#include "sources/file/PageMatchedBuffer.h"
#include "sources/lines/LineBreaks.h"
#include "sources/lines/LineCountHelpers.h"
#include "sources/lines/MappedWindow.h"
#include "sources/lines/StepReadChoice.h"

namespace qv {

namespace {

using linebreaks::kCr;
using linebreaks::kLf;
using linebreaks::UnitOrder;

constexpr std::uint64_t kMaxPosition = std::numeric_limits<std::uint64_t>::max();
// A scan reads in pieces of this size, small enough to stay in the processor's cache between the read's
// copy and the count.
constexpr std::uint64_t kScanReadBytes = 256 << 10;
// A step of at least this much is read by several threads at once, each counting the line ends of its
// chunks while they are still in the processor's cache, in rounds of at most kParallelRoundBytes (the
// bytes a round holds).
constexpr std::uint64_t kParallelStepBytes = 1 << 20;
constexpr std::uint64_t kParallelRoundBytes = 2 << 20;
constexpr std::uint64_t kMaxScanThreads = 4;
// A step of at least this much is counted from a map of the file's pages where the file is in the page
// cache: the kernel's copy of the pages into a read buffer cost more than the count. A shorter step (the
// tail of a growing log) is read: mapping costs more than copying a few pages.
constexpr std::uint64_t kMappedStepBytes = 1 << 20;
constexpr std::uint64_t kChunkBytes = 16 << 10;
constexpr std::uint64_t kUncounted = ~std::uint64_t{0};
// findLineStart counts in slices of this size and walks unit by unit only the slice holding its line.
constexpr std::uint64_t kLineSearchSlice = 4096;

// The line ends of each whole chunk of kChunkBytes of a step's bytes, from `start`, counted with the unit
// before the chunk known (kUncounted where it was not counted).
struct ChunkCounts {
  const std::uint8_t* data = nullptr;
  std::uint64_t start = 0;
  std::vector<std::uint64_t> counts;
};

// Counts the line ends of a run and places the checkpoints due in it. Far from the next checkpoint the
// run is counted by vector compares; from one unit before it, line by line, as the placement rules need
// to know where text begins and where a line ends.
class CheckpointCounter {
 public:
  CheckpointCounter(LineScanState& state, UnitOrder order, std::uint64_t interval,
                    std::vector<LineCheckpoint>& checkpoints, const ChunkCounts* chunks = nullptr)
      : state_(state),
        order_(order),
        unit_(linebreaks::unitBytes(order)),
        interval_(interval),
        checkpoints_(checkpoints),
        chunks_(chunks) {}

  // The run's first byte lies at absolute position `at`; its length is whole units.
  void countRun(const std::uint8_t* data, std::uint64_t at, std::uint64_t length) {
    std::uint64_t offset = 0;
    while (offset < length) {
      const std::uint64_t due = nextDue();
      if (due > at + offset + unit_) {
        const std::uint64_t bulkEnd = std::min(due - unit_ - at, length);
        countBulk(data + offset, at + offset, bulkEnd - offset);
        offset = bulkEnd;
        continue;
      }
      offset = countLine(data, at, offset, length);
    }
  }

 private:
  // Where the next checkpoint is due, on a unit boundary.
  std::uint64_t nextDue() const {
    const std::uint64_t due = saturatingAdd(state_.lastCheckpoint, interval_);
    return unit_ == 2 && due != kMaxPosition ? (due + 1) & ~std::uint64_t{1} : due;
  }

  void place(std::uint64_t position) {
    checkpoints_.push_back({position, state_.count});
    state_.lastCheckpoint = position;
  }

  void countBulk(const std::uint8_t* data, std::uint64_t at, std::uint64_t length) {
    if (length == 0) return;
    // countLineEnds counts a CR where it stands; the state keeps a final CR pending.
    bool lastWasCR = state_.pendingCR;
    const std::uint64_t ends = chunks_ ? countByChunks(data, at, length, lastWasCR)
                                       : linebreaks::countLineEnds(data, length, order_, lastWasCR);
    state_.count += ends + (state_.pendingCR ? 1 : 0) - (lastWasCR ? 1 : 0);
    state_.pendingCR = lastWasCR;
  }

  // countLineEnds over the run, with the whole chunks inside it taken from their counts: each was counted
  // with the unit before it known, as the run's count would have it.
  std::uint64_t countByChunks(const std::uint8_t* data, std::uint64_t at, std::uint64_t length,
                              bool& lastWasCR) const {
    const std::uint64_t end = at + length;
    const std::uint64_t first = (at - chunks_->start + kChunkBytes - 1) / kChunkBytes;
    const std::uint64_t last =
        std::min<std::uint64_t>((end - chunks_->start) / kChunkBytes, chunks_->counts.size());
    if (first >= last) return linebreaks::countLineEnds(data, length, order_, lastWasCR);
    const std::uint64_t wholeFrom = chunks_->start + first * kChunkBytes;
    const std::uint64_t wholeTo = chunks_->start + last * kChunkBytes;
    std::uint64_t ends = linebreaks::countLineEnds(data, wholeFrom - at, order_, lastWasCR);
    for (std::uint64_t chunk = first; chunk < last; ++chunk) {
      const std::uint8_t* bytes = chunks_->data + chunk * kChunkBytes;
      if (chunks_->counts[chunk] == kUncounted) {
        ends += linebreaks::countLineEnds(bytes, kChunkBytes, order_, lastWasCR);
      } else {
        ends += chunks_->counts[chunk];
        lastWasCR = linebreaks::unitAt(bytes + kChunkBytes - unit_, order_) == kCr;
      }
    }
    return ends + linebreaks::countLineEnds(data + (wholeTo - at), end - wholeTo, order_, lastWasCR);
  }

  // The text from `offset` up to the next line end and that line end; gives the offset after them.
  std::uint64_t countLine(const std::uint8_t* data, std::uint64_t at, std::uint64_t offset,
                          std::uint64_t length) {
    const std::uint64_t end = offset + linebreaks::findTerminator(data + offset, length - offset, order_);
    if (end > offset) {
      if (state_.pendingCR) {
        ++state_.count;
        state_.pendingCR = false;
      }
      // Inside text a checkpoint stands at least one unit after the text's first unit, so never between
      // a CR and its LF.
      const std::uint64_t textFirst = at + offset;
      for (std::uint64_t due = nextDue(); due <= at + end; due = nextDue())
        place(std::max(due, textFirst + unit_));
    }
    if (end + unit_ > length) return length;
    if (linebreaks::unitAt(data + end, order_) == kLf) {
      ++state_.count;
      state_.pendingCR = false;
      const std::uint64_t lineStart = at + end + unit_;
      if (lineStart >= nextDue()) place(lineStart);
    } else {
      if (state_.pendingCR) ++state_.count;
      state_.pendingCR = true;
    }
    return end + unit_;
  }

  LineScanState& state_;
  UnitOrder order_;
  std::uint64_t unit_;
  std::uint64_t interval_;
  std::vector<LineCheckpoint>& checkpoints_;
  const ChunkCounts* chunks_;
};

// One thread's part of a parallel step: [from, to) of the step's bytes, in pieces, each piece's whole
// chunks counted once it is there. The pieces are read from `source` into `buffer`, or are in `buffer`
// already (a mapped step, no source). The first chunk of a part that is read is left to the counter, as
// the unit before it is another part's and may not be read yet.
struct StepPart {
  std::uint64_t from = 0;
  std::uint64_t to = 0;
  std::uint64_t read = 0;  // bytes read from `from` on
  Status status = ok();
};

void countPart(ByteSource* source, std::uint8_t* buffer, UnitOrder order, std::uint64_t stepStart,
               ChunkCounts& chunks, StepPart& part, const std::atomic<bool>* cancel) {
  const std::uint64_t unit = linebreaks::unitBytes(order);
  const std::uint64_t leftToCounter = source ? part.from : 0;
  while (part.from + part.read < part.to) {
    if (cancel && cancel->load(std::memory_order_relaxed)) {
      part.status = makeError(ErrorKind::Cancelled, "SparseLineIndex::scan");
      return;
    }
    const std::uint64_t at = part.from + part.read;
    const std::uint64_t length = std::min(part.to - at, kScanReadBytes);
    if (source) {
      auto got = source->readAt(stepStart + at, {buffer + at, length});
      if (!got) {
        part.status = got.error();
        return;
      }
      if (*got < length) {
        part.status = makeError(ErrorKind::FileChanged, "SparseLineIndex::scan: short block");
        return;
      }
    }
    for (std::uint64_t chunk = at / kChunkBytes; (chunk + 1) * kChunkBytes <= at + length; ++chunk) {
      const std::uint64_t chunkStart = chunk * kChunkBytes;
      if (chunkStart == leftToCounter || chunk >= chunks.counts.size()) continue;
      bool lastWasCR = linebreaks::unitAt(chunks.data + chunkStart - unit, order) == kCr;
      chunks.counts[chunk] =
          linebreaks::countLineEnds(chunks.data + chunkStart, kChunkBytes, order, lastWasCR);
    }
    part.read += length;
  }
}

// A round counted by several threads at once, read by them into one buffer (or mapped: `mapped` holds
// its bytes), its chunks counted as they are read; then counted in order, the checkpoints placed, over
// the bytes read without a gap. The first failure in the data's order is the round's.
Status scanRoundInParallel(ByteSource& source, const std::uint8_t* mapped, UnitOrder order,
                           LineScanState& state, std::uint64_t roundEnd, std::uint64_t interval,
                           std::vector<LineCheckpoint>& checkpoints, const std::atomic<bool>* cancel,
                           std::uint64_t threads) {
  const std::uint64_t length = roundEnd - state.position;
  std::uint8_t* buffer = nullptr;
  if (!mapped) {
    thread_local PageMatchedBuffer roundBuffer;
    if (roundBuffer.capacity() < length) roundBuffer.reserve(std::max(length, kParallelRoundBytes));
    buffer = roundBuffer.placeFor(state.position);
  }
  ChunkCounts chunks;
  chunks.data = mapped ? mapped : buffer;
  chunks.start = state.position;
  chunks.counts.assign(length / kChunkBytes, kUncounted);
  // Parts of whole chunks, the last one taking the rest.
  const std::uint64_t chunksPerPart = std::max<std::uint64_t>(1, length / kChunkBytes / threads);
  std::vector<StepPart> parts;
  for (std::uint64_t from = 0; from < length;) {
    StepPart part;
    part.from = from;
    part.to = parts.size() + 1 == threads ? length : std::min(length, from + chunksPerPart * kChunkBytes);
    from = part.to;
    parts.push_back(part);
  }
  LineCountHelpers::run(parts.size(), [&](std::size_t i) {
    countPart(mapped ? nullptr : &source, buffer, order, state.position, chunks, parts[i], cancel);
  });
  std::uint64_t counted = 0;
  Status status = ok();
  for (const StepPart& part : parts) {
    counted += part.read;
    if (!part.status) {
      status = part.status;
      break;
    }
  }
  const std::uint64_t unit = linebreaks::unitBytes(order);
  counted -= counted % unit;
  CheckpointCounter counter(state, order, interval, checkpoints, &chunks);
  counter.countRun(chunks.data, state.position, counted);
  state.position += counted;
  return status;
}

// One thread's step, in pieces of kScanReadBytes read from `source`, or in place in `mapped`, `cancel`
// looked at before each.
Status scanInPieces(ByteSource& source, const std::uint8_t* mapped, UnitOrder order, LineScanState& state,
                    std::uint64_t stepEnd, std::uint64_t interval, std::vector<LineCheckpoint>& checkpoints,
                    const std::atomic<bool>* cancel) {
  CheckpointCounter counter(state, order, interval, checkpoints);
  thread_local PageMatchedBuffer buffer;
  if (!mapped && buffer.capacity() < kScanReadBytes) buffer.reserve(kScanReadBytes);
  const std::uint64_t start = state.position;
  while (state.position < stepEnd) {
    if (cancel && cancel->load(std::memory_order_relaxed)) {
      return makeError(ErrorKind::Cancelled, "SparseLineIndex::scan");
    }
    const std::uint64_t length = std::min(stepEnd - state.position, kScanReadBytes);
    const std::uint8_t* data = nullptr;
    if (mapped) {
      data = mapped + (state.position - start);
    } else {
      std::uint8_t* into = buffer.placeFor(state.position);
      auto read = source.readAt(state.position, {into, length});
      if (!read) return read.error();
      if (*read < length) return makeError(ErrorKind::FileChanged, "SparseLineIndex::scan: short block");
      data = into;
    }
    counter.countRun(data, state.position, length);
    state.position += length;
  }
  return ok();
}

// The step counted from a map of the file's pages; none, with nothing changed, when a page of it went
// missing meanwhile: the step is then read, which finds where the file ends now.
std::optional<Status> scanMapped(ByteSource& source, const MappedWindow& window, UnitOrder order,
                                 LineScanState& state, std::uint64_t interval,
                                 std::vector<LineCheckpoint>& checkpoints, const std::atomic<bool>* cancel,
                                 std::uint64_t threads) {
  LineScanState counted = state;
  const std::size_t kept = checkpoints.size();
  const std::uint64_t stepEnd = state.position + window.size();
  const Status status = threads > 1 ? scanRoundInParallel(source, window.data(), order, counted, stepEnd,
                                                          interval, checkpoints, cancel, threads)
                                    : scanInPieces(source, window.data(), order, counted, stepEnd, interval,
                                                   checkpoints, cancel);
  if (window.damaged()) {
    checkpoints.resize(kept);
    return std::nullopt;
  }
  state = counted;
  return status;
}

// The step read into buffers: by several threads in rounds, or by this one in pieces.
Status scanRead(ByteSource& source, UnitOrder order, LineScanState& state, std::uint64_t stepEnd,
                std::uint64_t interval, std::vector<LineCheckpoint>& checkpoints,
                const std::atomic<bool>* cancel, std::uint64_t threads) {
  if (threads <= 1 || !source.readsConcurrently()) {
    return scanInPieces(source, nullptr, order, state, stepEnd, interval, checkpoints, cancel);
  }
  while (state.position < stepEnd) {
    const std::uint64_t roundEnd = std::min(stepEnd, state.position + kParallelRoundBytes);
    const Status round =
        scanRoundInParallel(source, nullptr, order, state, roundEnd, interval, checkpoints, cancel, threads);
    if (!round) return round;
  }
  return ok();
}

Result<std::optional<std::uint64_t>> lineStartAfterCR(BlockCache& cache, UnitOrder order, std::uint64_t next,
                                                      std::uint64_t limit) {
  const std::uint64_t unit = linebreaks::unitBytes(order);
  if (next + unit <= limit) {
    auto view = cache.block(next / cache.blockSize(), limit);
    if (!view) return view.error();
    const std::uint64_t inBlock = next % cache.blockSize();
    if (view->size() < inBlock + unit) return makeError(ErrorKind::FileChanged, "findLineStart: short block");
    if (linebreaks::unitAt(view->data() + inBlock, order) == kLf) next += unit;
  }
  return next < limit ? std::optional<std::uint64_t>(next) : std::nullopt;
}

}  // namespace

SparseLineIndex::SparseLineIndex(std::uint64_t interval) : interval_(std::max(interval, kMinInterval)) {
  reset(0);
}

void SparseLineIndex::reset(std::uint64_t base) {
  base_ = base;
  position_ = base;
  count_ = 0;
  pendingCR_ = false;
  checkpoints_.assign(1, LineCheckpoint{base, 0});
}

LineScanState SparseLineIndex::state() const {
  return {position_, count_, pendingCR_, checkpoints_.empty() ? base_ : checkpoints_.back().position};
}

std::optional<LineCheckpoint> SparseLineIndex::checkpointBefore(std::uint64_t position) const {
  if (position < base_) return std::nullopt;
  const auto after =
      std::upper_bound(checkpoints_.begin(), checkpoints_.end(), position,
                       [](std::uint64_t p, const LineCheckpoint& c) { return p < c.position; });
  if (after == checkpoints_.begin()) return std::nullopt;
  return *std::prev(after);
}

std::optional<LineCheckpoint> SparseLineIndex::checkpointAtOrBefore(std::uint64_t line) const {
  if (checkpoints_.empty()) return std::nullopt;
  // A checkpoint may stand inside the text of the line its count names; only one with a smaller count
  // is sure to lie before that line's start. Line 0 starts at the base itself.
  if (line == 0) return checkpoints_.front();
  const auto after = std::partition_point(checkpoints_.begin(), checkpoints_.end(),
                                          [line](const LineCheckpoint& c) { return c.count < line; });
  if (after == checkpoints_.begin()) return std::nullopt;
  return *std::prev(after);
}

std::uint64_t SparseLineIndex::settledCount() const {
  return count_ + (pendingCR_ ? 1 : 0);
}

bool SparseLineIndex::append(const LineScanState& expected, const LineScanState& next,
                             std::span<const LineCheckpoint> checkpoints) {
  if (position_ != expected.position || count_ != expected.count || pendingCR_ != expected.pendingCR)
    return false;
  checkpoints_.insert(checkpoints_.end(), checkpoints.begin(), checkpoints.end());
  position_ = next.position;
  count_ = next.count;
  pendingCR_ = next.pendingCR;
  return true;
}

Status SparseLineIndex::scan(BlockCache& cache, const TextEncoding& encoding, LineScanState& state,
                             std::uint64_t limit, std::uint64_t interval,
                             std::vector<LineCheckpoint>& checkpoints, const std::atomic<bool>* cancel) {
  const UnitOrder order = linebreaks::unitOrderOf(encoding);
  const std::uint64_t unit = linebreaks::unitBytes(order);
  std::uint64_t stepEnd = std::min(saturatingAdd(state.position, kStepBytes), limit);
  if (stepEnd <= state.position) return ok();
  stepEnd = state.position + (stepEnd - state.position) / unit * unit;

  // Read straight from the source, not through the block cache: each byte is counted once, and copying
  // large blocks into the cache first cost more than the count. The pieces are whole units.
  ByteSource* source = cache.source();
  if (!source) return makeError(ErrorKind::Internal, "SparseLineIndex::scan: no source");
  if (cancel && cancel->load(std::memory_order_relaxed)) {
    return makeError(ErrorKind::Cancelled, "SparseLineIndex::scan");
  }
  const std::uint64_t threads = std::min<std::uint64_t>(sys::usableCores(), kMaxScanThreads);
  const bool parallel = threads > 1 && stepEnd - state.position >= kParallelStepBytes;
  interval = std::max(interval, kMinInterval);
  const int handle = source->mappableHandle();
  if (handle < 0 || stepEnd - state.position < kMappedStepBytes) {
    return scanRead(*source, order, state, stepEnd, interval, checkpoints, cancel, parallel ? threads : 1);
  }
  thread_local StepReadChoice choice;
  const bool map = choice.mapNext();
  const std::uint64_t from = state.position;
  const std::uint64_t started = StepReadChoice::stepClock(parallel);
  std::optional<Status> status;
  if (map) {
    if (auto window = MappedWindow::mapResident(handle, state.position, stepEnd - state.position)) {
      status =
          scanMapped(*source, *window, order, state, interval, checkpoints, cancel, parallel ? threads : 1);
    }
  }
  // A step that was to be mapped and could not be is not timed: it paid for both ways.
  const bool timed = status.has_value() || !map;
  if (!status)
    status = scanRead(*source, order, state, stepEnd, interval, checkpoints, cancel, parallel ? threads : 1);
  if (timed && *status)
    choice.record(map, state.position - from, StepReadChoice::stepClock(parallel) - started);
  return *status;
}

Result<std::uint64_t> countTerminators(BlockCache& cache, const TextEncoding& encoding, std::uint64_t from,
                                       std::uint64_t to, std::uint64_t limit) {
  if (to <= from) return std::uint64_t{0};
  const UnitOrder order = linebreaks::unitOrderOf(encoding);
  const std::uint64_t unit = linebreaks::unitBytes(order);
  to = from + (to - from) / unit * unit;
  const std::uint64_t blockSize = cache.blockSize();
  std::uint64_t count = 0;
  bool lastWasCR = false;  // countLineEnds counts a CR where it stands, so one at the very end counts
  for (std::uint64_t position = from; position < to;) {
    const std::uint64_t index = position / blockSize;
    auto view = cache.block(index, limit);
    if (!view) return view.error();
    const std::uint64_t blockStart = index * blockSize;
    const std::uint64_t blockEnd = blockStart + view->size();
    if (blockEnd <= position) return makeError(ErrorKind::FileChanged, "countTerminators: short block");
    const std::uint64_t runEnd = std::min(blockEnd, to);
    count += linebreaks::countLineEnds(view->data() + (position - blockStart), runEnd - position, order,
                                       lastWasCR);
    position = runEnd;
  }
  return count;
}

Result<std::optional<std::uint64_t>> findLineStart(BlockCache& cache, const TextEncoding& encoding,
                                                   const LineCheckpoint& from, std::uint64_t line,
                                                   std::uint64_t limit) {
  if (line < from.count)
    return makeError(ErrorKind::InvalidArgument, "findLineStart: checkpoint after the line");
  const UnitOrder order = linebreaks::unitOrderOf(encoding);
  const std::uint64_t unit = linebreaks::unitBytes(order);
  if (limit <= from.position) return std::optional<std::uint64_t>();
  limit = from.position + (limit - from.position) / unit * unit;
  std::uint64_t wanted = line - from.count;
  if (wanted == 0) return from.position < limit ? std::optional<std::uint64_t>(from.position) : std::nullopt;

  const std::uint64_t blockSize = cache.blockSize();
  bool lastWasCR = false;  // a checkpoint never stands right after a CR
  for (std::uint64_t position = from.position; position < limit;) {
    const std::uint64_t index = position / blockSize;
    auto view = cache.block(index, limit);
    if (!view) return view.error();
    const std::uint64_t blockStart = index * blockSize;
    const std::uint64_t runEnd = std::min(blockStart + view->size(), limit);
    if (runEnd <= position) return makeError(ErrorKind::FileChanged, "findLineStart: short block");
    const std::uint8_t* data = view->data();
    while (position < runEnd) {
      const std::uint64_t sliceEnd = std::min(position + kLineSearchSlice, runEnd);
      bool sliceCR = lastWasCR;
      const std::uint64_t ends =
          linebreaks::countLineEnds(data + (position - blockStart), sliceEnd - position, order, sliceCR);
      if (ends < wanted) {
        wanted -= ends;
        lastWasCR = sliceCR;
        position = sliceEnd;
        continue;
      }
      for (; position < sliceEnd; position += unit) {
        const char16_t u = linebreaks::unitAt(data + (position - blockStart), order);
        const bool counts = u == kCr || (u == kLf && !lastWasCR);
        lastWasCR = u == kCr;
        if (!counts || --wanted != 0) continue;
        if (u == kLf) {
          const std::uint64_t start = position + unit;
          return start < limit ? std::optional<std::uint64_t>(start) : std::nullopt;
        }
        return lineStartAfterCR(cache, order, position + unit, limit);
      }
    }
  }
  return std::optional<std::uint64_t>();
}

}  // namespace qv
