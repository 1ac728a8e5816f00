// The lanes of a folder scan: threads that search plain files and compressed logs of one stream several at
// once, each file by one lane with a file scan of its own, while the job's thread admits the files in queue
// order and merges them in the same order. A lane only reads: the job's thread does, when it merges a file,
// everything a one-thread scan does when it takes, searches and ends that file (the source table, the
// ledger, the problems, the decompression budget, the counters and hits), so they all come out as that
// scan gives them. A file its lane did not end cleanly (a regular expression over its limit, a failure of
// a plain file, a stop) is searched again on the job's thread when its turn comes.

#include <chrono>
#include <system_error>

#include "core/base/Format.h"
#include "core/system/NamedThread.h"
#include "core/text/display/DisplayText.h"
#include "search/filescan/FileScanSlices.h"
#include "search/folderscan/FolderScan.h"
#include "search/folderscan/FolderScanBatchFile.h"
#include "search/ledger/ScopeLedger.h"
#include "sources/archive/ArchiveMemberRef.h"
#include "sources/archive/ArchiveReaderSlot.h"

namespace qv::scan {

// Here, where a batch's file is a complete type.
FolderScan::FolderScan(std::vector<FolderRoot> roots, DecompressionBudget budget)
    : roots_(std::move(roots)), budget_(budget) {}

FolderScan::~FolderScan() {
  stopLanes();
}

bool FolderScan::batching(const ScanContext& context) {
  if (batching_) return *batching_;
  batching_ = false;
  if (!ScanLane::searchAllows(context)) return false;
  const unsigned threads = searchThreads != 0 ? searchThreads : FileScanSlices::availableThreads();
  if (threads < 2) return false;
  for (unsigned i = 0; i < threads; ++i) {
    std::unique_ptr<ScanLane> lane = ScanLane::like(context);
    if (!lane) {
      batchLanes_.clear();
      return false;
    }
    batchLanes_.push_back(std::move(lane));
  }
  laneCancel_ = cancelFlagOf(context);
  for (const std::unique_ptr<ScanLane>& lane : batchLanes_) {
    try {
      laneThreads_.push_back(
          sys::startNamedThread("folder-lane", [this, lane = lane.get()] { laneLoop(*lane); }));
    } catch (const std::system_error&) {
      break;
    }
  }
  {
    std::lock_guard lock(lanesMutex_);
    lanes_ = laneThreads_.size();
    maxStreamsAhead_ = kStreamsAheadPerLane * lanes_;
  }
  if (laneThreads_.empty()) {
    batchLanes_.clear();
    return false;
  }
  batching_ = true;
  return true;
}

bool FolderScan::goesToLanes(const QueuedPath& queued) const {
  // Entries of a container are read in one pass of its stream, by the job's thread.
  return queued.reading != QueuedPath::Reading::archive;
}

bool FolderScan::batchHasRoomLocked() const {
  // A file waiting for a lane holds nothing but its path: the lanes bound the open files and the
  // compressed logs decoded ahead (nextLaneFile).
  return batch_.size() < kBatchFiles && batchHits_ < kBatchHits;
}

bool FolderScan::batchHasRoom() {
  std::lock_guard lock(lanesMutex_);
  return batchHasRoomLocked();
}

bool FolderScan::batchFrontSearched() {
  std::lock_guard lock(lanesMutex_);
  return !batch_.empty() && batch_.front()->state == BatchFile::State::searched;
}

void FolderScan::admitToBatch(ScanContext& context) {
  auto file = std::make_unique<BatchFile>();
  file->queued = std::move(queue_.front());
  queue_.pop_front();
  file->slots = context.resultAllowance;
  // A plain file is opened and probed by the lane that takes it.
  if (file->queued.reading != QueuedPath::Reading::plainFile) {
    file->stream = true;
    // Its merge notes it as not read.
    if (budgetSpent_) file->state = BatchFile::State::searched;
  }
  const bool forLanes = file->state == BatchFile::State::waiting;
  {
    std::lock_guard lock(lanesMutex_);
    if (forLanes && file->stream) ++streamsWaiting_;
    batch_.push_back(std::move(file));
  }
  if (forLanes) laneWake_.notify_one();
}

std::optional<ScanOutcome> FolderScan::waitForBatchFront(const ScanContext& context) {
  std::unique_lock lock(lanesMutex_);
  if (batch_.empty()) return ScanOutcome::more;
  // The queue is the job thread's own; a lane that closes a file may make room for the next one.
  const bool admits = !queue_.empty() && goesToLanes(queue_.front());
  const bool searched = mergeWake_.wait_for(lock, std::chrono::milliseconds(kLaneWaitMs), [&] {
    return batch_.front()->state == BatchFile::State::searched || context.stopRequested() ||
           (admits && batchHasRoomLocked());
  });
  // The job gets its step back now and then, to show what was merged and to see a stop.
  if (!searched) return ScanOutcome::more;
  return std::nullopt;
}

std::optional<ScanOutcome> FolderScan::mergeBatchFile(ScanContext& context, std::uint64_t bytesAtStart) {
  BatchFile& file = *batch_.front();
  const auto pop = [this, &file] {
    std::lock_guard lock(lanesMutex_);
    if (file.open) --batchOpenFiles_;
    if (file.closed) batchHits_ -= file.hits;
    // A lane may open a plain file or start a compressed log now.
    if (file.open || holdStreams_ || file.laneStarted) laneWake_.notify_all();
    if (file.laneStarted) --streamsAhead_;
    holdStreams_ = false;
    batch_.pop_front();
  };
  if (file.stream) {
    std::optional<ScanOutcome> outcome = mergeStreamFile(context, file, bytesAtStart);
    // A file waiting for a reader place stays the front.
    if (outcome != ScanOutcome::wait) pop();
    return outcome;
  }
  // A probe that threw on its lane throws here, where a one-thread scan meets it.
  if (file.reprobe) file.probed = ProbeAhead::probeFile(file.queued.path, openOptions.probe);
  std::optional<TakenFile> taken =
      takeProbedFile(context, file.queued, file.probed, file.closed ? &file.identity : nullptr);
  if (!taken) {
    pop();
    return std::nullopt;
  }
  if (file.alone || file.reprobe || !file.part.clean()) {
    startPlainScan(file.probed, std::move(file.queued.path), std::move(*taken));
    pop();
    return std::nullopt;
  }
  file.part.mergeInto(context, taken->index);
  if (context.ledger) {
    context.ledger->addMatches(taken->index, file.part.context.counters[Counter::matches]);
    context.ledger->finishTarget(taken->index, true, {});
  }
  ++context.counters[Counter::files];
  pop();
  if (context.counters[Counter::bytesSearched] - bytesAtStart >= kStepReadBytes) return ScanOutcome::more;
  return std::nullopt;
}

FolderScan::BatchFile* FolderScan::nextLaneFile() {
  // Compressed logs are decoded at most as many at once as the search pool has reader places, and at
  // most maxStreamsAhead_ ahead of the merge: that bounds the hits they hold and how far their decoding
  // runs before the merge charges it to the budget.
  const bool streamsAllowed = !holdStreams_ &&
                              streamsRunning_ < ArchiveReaderSlot::capacity(ArchivePool::Search) &&
                              streamsAhead_ < maxStreamsAhead_;
  // Each compressed log has a decoder of its own, which is the slowest work of the batch: plain files
  // take the threads the decoders leave, within the bound on open files.
  const bool plainAllowed = plainRunning_ + streamsRunning_ < lanes_ && batchOpenFiles_ < kBatchOpenFiles;
  // A compressed log cannot be split, so it goes before the plain files queued ahead of it: left to its
  // turn it would be the search's last work, on one core. Streams still start in queue order, so the
  // stream the merge waits for is never held up by later ones.
  const bool streamFirst = streamsAllowed && streamsWaiting_ > 0;
  for (const std::unique_ptr<BatchFile>& file : batch_) {
    if (file->state == BatchFile::State::waiting &&
        (file->stream ? streamsAllowed : plainAllowed && !streamFirst))
      return file.get();
  }
  return nullptr;
}

void FolderScan::laneLoop(ScanLane& lane) {
  std::unique_lock lock(lanesMutex_);
  for (;;) {
    BatchFile* file = nullptr;
    laneWake_.wait(lock, [&] { return lanesQuit_ || (file = nextLaneFile()) != nullptr; });
    if (lanesQuit_) return;
    file->state = BatchFile::State::running;
    if (file->stream) {
      file->laneStarted = true;
      --streamsWaiting_;
      ++streamsRunning_;
      ++streamsAhead_;
    } else {
      ++plainRunning_;
      // Counted before it is opened, so that no two lanes pass the bound together.
      file->open = true;
      ++batchOpenFiles_;
    }
    lock.unlock();
    try {
      if (file->stream) {
        searchStreamFile(*file, lane);
      } else {
        searchPlainFile(*file, lane);
      }
    } catch (...) {
      // The job's thread reads the file again and meets the failure itself.
      file->replay = true;
      file->part.outcome = ScanOutcome::failed;
    }
    lock.lock();
    file->state = BatchFile::State::searched;
    if (file->open && !(file->probed.source && *file->probed.source)) {
      // Closed after a clean search, or never opened.
      file->open = false;
      --batchOpenFiles_;
    }
    if (file->closed) batchHits_ += file->hits;
    // This lane's thread is free for the next file of either kind.
    --(file->stream ? streamsRunning_ : plainRunning_);
    laneWake_.notify_all();
    if (mergeDue()) mergeWake_.notify_all();
  }
}

bool FolderScan::mergeDue() const {
  // The job's thread is woken for a run of searched files at the front, not for each file: waking it
  // costs the lanes a core for a few microseconds every time. A lane that will end the run soon wakes it
  // then; a compressed log or a file no lane has taken could keep the run waiting for long.
  std::size_t run = 0;
  for (const std::unique_ptr<BatchFile>& file : batch_) {
    if (file->state != BatchFile::State::searched)
      return run != 0 && (file->state == BatchFile::State::waiting || file->stream);
    if (++run >= kMergeRunFiles) return true;
  }
  return run != 0;
}

void FolderScan::searchPlainFile(BatchFile& file, ScanLane& lane) {
  try {
    file.probed = ProbeAhead::probeFile(file.queued.path, openOptions.probe);
  } catch (...) {
    file.reprobe = true;
    return;
  }
  const auto& source = file.probed.source;
  const auto& probe = file.probed.probe;
  // Its samples and how its format was found are not read again: the files waiting keep only what their
  // scans need, and this lane frees what it made.
  if (probe) {
    recycleProbeSamples(*file.probed.probe);
    file.probed.probe->format.detection = {};
    file.probed.probe->format.steps = {};
  }
  // What the merge will not search needs no search here, and a large file is searched on its own, its
  // slices in parallel, when its turn comes.
  const bool searchable = source && probe && !probe->isBinary && probe->context &&
                          maskOfFormat(file.queued.mask, formatIdTextOf(*probe->context)) != 0;
  if (!searchable) {
    file.probed.sample = {};
    return;
  }
  file.alone = probe->size >= kAloneBytes || !(*source)->readsConcurrently();
  if (file.alone) return;

  ScanLane& part = file.part;
  part.configure(lane.context);
  part.begin(file.slots);
  part.outcome = ScanOutcome::failed;  // until the scan says otherwise
  std::swap(part.context.matcher, lane.context.matcher);
  try {
    const SourceProbe& sourceProbe = *file.probed.probe;
    // Its source gets its index when it is merged.
    FileScan scan(ProbeAhead::scanSource(std::move(file.probed.sample), **file.probed.source),
                  sourceProbe.encoding, sourceProbe.size, openOptions.lineLimit, sourceProbe.context, nullptr,
                  0, 0, std::u16string(fileNameOfPath(file.queued.path)));
    scan.setSourceBits(file.queued.mask);
    // Its own slices would only compete with the other files for the threads.
    scan.setSliceThreads(1);
    ScanOutcome outcome = ScanOutcome::more;
    do {
      outcome = scan.step(part.context);
    } while (outcome == ScanOutcome::more && !part.context.stopRequested() &&
             !lanesStop_.load(std::memory_order_relaxed));
    part.outcome = outcome;
  } catch (...) {
    // Not merged: the job's thread searches the file again and meets the failure itself.
  }
  std::swap(part.context.matcher, lane.context.matcher);
  // What the merge takes of a clean part is its hits and the file's identity: the descriptor can go.
  if (part.clean()) {
    if (auto identity = (**file.probed.source).identity()) {
      file.identity = *identity;
      file.hits = part.context.batch.size();
      file.probed.source->reset();
      file.closed = true;
    }
  }
}

void FolderScan::stopLanes() {
  {
    std::lock_guard lock(lanesMutex_);
    lanesQuit_ = true;
  }
  lanesStop_ = true;
  laneWake_.notify_all();
  for (std::thread& thread : laneThreads_) thread.join();
  laneThreads_.clear();
}

void FolderScan::noteBatchUnreached(ScopeLedger& ledger, std::u16string_view text) {
  stopLanes();
  // Not taken yet: a one-thread scan would not have reached them.
  for (const std::unique_ptr<BatchFile>& file : batch_)
    ledger.add(makeScopeEntry(file->queued.path, ScopeOutcome::notRead, text, file->queued.mask));
  batch_.clear();
  batchOpenFiles_ = 0;
  plainRunning_ = 0;
  streamsWaiting_ = 0;
  batchHits_ = 0;
}

}  // namespace qv::scan
