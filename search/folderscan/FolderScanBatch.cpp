// The batch of a folder scan: plain files admitted in queue order (each registered and started in the
// ledger as it is admitted), searched by several threads at once, each file by a file scan of its own,
// and merged one by one in queue order, so that the hits, counters and ledger come out as one thread
// searching them in turn would give them. A file its lane did not end cleanly (a regular expression over
// its limit, a failure, a stop) is searched again on the job's thread when its turn comes.

#include <atomic>
#include <system_error>
#include <thread>

#include "core/base/Format.h"
#include "search/filescan/FileScanSlices.h"
#include "search/folderscan/FolderScan.h"
#include "search/ledger/ScopeLedger.h"

namespace qv::scan {

struct FolderScan::BatchFile {
  std::unique_ptr<FileSource> source;
  TextEncoding encoding;
  std::uint64_t size = 0;
  std::shared_ptr<const FormatContext> format;
  std::u16string path;
  std::u16string displayName;
  std::int32_t sourceIndex = -1;
  std::uint32_t mask = 0;
  bool alone = false;  // searched when its turn comes by a file scan on the job's thread
  ScanLane part;       // what its lane found, without a matcher of its own
};

// Here, where a batch's file is a complete type.
FolderScan::FolderScan(std::vector<FolderRoot> roots, DecompressionBudget budget)
    : roots_(std::move(roots)), budget_(budget) {}

FolderScan::~FolderScan() = default;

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
  batching_ = true;
  return true;
}

bool FolderScan::batchDue() const {
  if (batch_.empty()) return false;
  // Anything else the queue holds next is searched in turn by the job's thread, after the batch.
  return batch_.size() >= kBatchFiles || batchBytes_ >= kBatchBytes || queue_.empty() ||
         !readsAsPlainFile(queue_.front().path);
}

void FolderScan::admitToBatch(std::unique_ptr<FileSource> source, const SourceProbe& probe,
                              std::u16string path, std::u16string displayName, std::int32_t sourceIndex,
                              std::uint32_t mask) {
  auto file = std::make_unique<BatchFile>();
  file->alone = probe.size >= kAloneBytes || !source->readsConcurrently();
  file->source = std::move(source);
  file->encoding = probe.encoding;
  file->size = probe.size;
  file->format = probe.context;
  file->path = std::move(path);
  file->displayName = std::move(displayName);
  file->sourceIndex = sourceIndex;
  file->mask = mask;
  if (!file->alone) batchBytes_ += file->size;
  batch_.push_back(std::move(file));
}

void FolderScan::searchBatch(ScanContext& context) {
  const std::uint64_t slots = context.slotsLeft;
  std::atomic<std::size_t> next{0};
  const auto work = [&](ScanLane& lane) {
    for (;;) {
      const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= batch_.size()) return;
      BatchFile& file = *batch_[i];
      if (file.alone) continue;
      ScanLane& part = file.part;
      part.configure(context);
      part.begin(slots);
      part.outcome = ScanOutcome::failed;  // until the scan says otherwise
      std::swap(part.context.matcher, lane.context.matcher);
      try {
        FileScan scan(std::make_unique<BorrowedSource>(*file.source), file.encoding, file.size,
                      openOptions.lineLimit, file.format, nullptr, 0, file.sourceIndex, file.displayName);
        scan.setSourceBits(file.mask);
        // Its own slices would only compete with the other files for the threads.
        scan.setSliceThreads(1);
        ScanOutcome outcome = ScanOutcome::more;
        do {
          outcome = scan.step(part.context);
        } while (outcome == ScanOutcome::more && !part.context.stopRequested());
        part.outcome = outcome;
      } catch (...) {
        // Not merged: the job's thread searches the file again and meets the failure itself.
      }
      std::swap(part.context.matcher, lane.context.matcher);
    }
  };
  std::vector<std::thread> helpers;
  for (std::size_t i = 1; i < batchLanes_.size(); ++i) {
    try {
      helpers.emplace_back(work, std::ref(*batchLanes_[i]));
    } catch (const std::system_error&) {
      break;
    }
  }
  work(*batchLanes_[0]);
  for (std::thread& helper : helpers) helper.join();
  batchSearched_ = true;
  batchMerged_ = 0;
}

std::optional<ScanOutcome> FolderScan::mergeBatchFile(ScanContext& context, std::uint64_t bytesAtStart) {
  if (batchMerged_ >= batch_.size()) {
    batch_.clear();
    batchBytes_ = 0;
    batchSearched_ = false;
    batchMerged_ = 0;
    return std::nullopt;
  }
  BatchFile& file = *batch_[batchMerged_];
  if (context.stopRequested()) return ScanOutcome::more;
  ++batchMerged_;
  if (file.alone || !file.part.clean()) {
    current_.scan =
        std::make_unique<FileScan>(std::move(file.source), file.encoding, file.size, openOptions.lineLimit,
                                   file.format, nullptr, 0, file.sourceIndex, file.displayName);
    current_.scan->setSourceBits(file.mask);
    current_.path = std::move(file.path);
    current_.displayName = std::move(file.displayName);
    current_.sourceIndex = file.sourceIndex;
    current_.streamed = false;
    return std::nullopt;
  }
  file.part.mergeInto(context);
  if (context.ledger) {
    context.ledger->addMatches(file.sourceIndex, file.part.context.counters[Counter::matches]);
    context.ledger->finishTarget(file.sourceIndex, true, {});
  }
  ++context.counters[Counter::files];
  file.source.reset();
  file.part = ScanLane{};
  if (context.counters[Counter::bytesSearched] - bytesAtStart >= kStepReadBytes) return ScanOutcome::more;
  return std::nullopt;
}

void FolderScan::noteBatchUnreached(ScopeLedger& ledger, std::u16string_view text) {
  for (std::size_t i = batchSearched_ ? batchMerged_ : 0; i < batch_.size(); ++i)
    ledger.finishTarget(batch_[i]->sourceIndex, false, text);
  batch_.clear();
}

}  // namespace qv::scan
