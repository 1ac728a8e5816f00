#include "search/filescan/FileScanSlices.h"

#include <algorithm>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

#include "core/system/NamedThread.h"
#include "core/system/UsableCores.h"
#include "search/filescan/FileScan.h"
#include "search/filescan/ScanLane.h"

namespace qv::scan {

namespace {

constexpr std::uint64_t kProbeBytes = 16'384;

bool holdsLineEnd(std::u16string_view text) {
  return text.find_first_of(u"\r\n") != std::u16string_view::npos;
}

}  // namespace

struct FileScanSlices::Lane : ScanLane {
  Slice slice;
  bool scanned = false;                // under the driver's mutex
  std::optional<std::uint64_t> lines;  // the slice's line ends, once it was scanned to its end
};

unsigned FileScanSlices::availableThreads() {
  return std::clamp(sys::usableCores(), 1u, kMaxThreads);
}

std::unique_ptr<FileScanSlices> FileScanSlices::over(FileScan& owner, const ScanContext& context,
                                                     unsigned threads, std::uint64_t sliceBytes) {
  if (sliceBytes == 0 || owner.sliced_ || owner.followsDecoding() || !owner.plainSource().readsConcurrently())
    return nullptr;
  // Lines are found by their byte terminators, and each line must be its own record unless the find path
  // reads back over earlier lines for a record's start itself.
  if (owner.scanner_.encoding().kind != EncodingKind::Utf8) return nullptr;
  if (!owner.findPath_ && owner.framing_.multiLine) return nullptr;
  if (!owner.useMatcher_ || !ScanLane::searchAllows(context) || context.hasTimeWindow ||
      holdsLineEnd(context.query.text))
    return nullptr;
  if (owner.dataEnd_ <= owner.position_ || owner.dataEnd_ - owner.position_ <= sliceBytes) return nullptr;
  // Asked of the system only for a file long enough to cut: a folder search meets thousands that are not.
  if (threads == 0) threads = availableThreads();
  if (threads < 2) return nullptr;
  const std::uint64_t perSlice =
      (owner.dataEnd_ - owner.position_) / (std::uint64_t{threads} * kSlicesPerWorker);
  sliceBytes = std::clamp(perSlice, std::min(kMinSliceBytes, sliceBytes), sliceBytes);
  std::vector<std::unique_ptr<Lane>> lanes;
  // Twice as many lanes as workers: a worker that finished its slice takes the next one while the job's
  // thread still waits for an earlier, slower one.
  for (unsigned i = 0; i < threads * 2; ++i) {
    std::unique_ptr<ScanLane> made = ScanLane::like(context);
    if (!made) return nullptr;
    auto lane = std::make_unique<Lane>();
    static_cast<ScanLane&>(*lane) = std::move(*made);
    lanes.push_back(std::move(lane));
  }
  return std::unique_ptr<FileScanSlices>(new FileScanSlices(owner, std::move(lanes), threads, sliceBytes));
}

FileScanSlices::FileScanSlices(FileScan& owner, std::vector<std::unique_ptr<Lane>> lanes, unsigned workers,
                               std::uint64_t sliceBytes)
    : owner_(owner),
      lanes_(std::move(lanes)),
      sliceBytes_(sliceBytes),
      next_(owner.position_),
      handedOut_(owner.position_) {
  for (const auto& lane : lanes_) free_.push_back(lane.get());
  for (unsigned i = 0; i < workers; ++i) {
    try {
      workers_.push_back(sys::startNamedThread("scan-slice", [this] { work(); }));
    } catch (const std::system_error&) {
      break;  // fewer workers; the job's thread scans what none takes
    }
  }
}

FileScanSlices::~FileScanSlices() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    queue_.clear();
  }
  abandon_ = true;
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void FileScanSlices::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return closing_ || !queue_.empty(); });
    if (closing_) return;
    Lane* lane = queue_.front();
    queue_.pop_front();
    lock.unlock();
    scanSlice(*lane, lane->slice);
    lock.lock();
    lane->scanned = true;
    done_.notify_all();
  }
}

void FileScanSlices::dispatch(const ScanContext& context) {
  const std::uint64_t end = owner_.dataEnd_;
  std::vector<Lane*> handed;
  while (!free_.empty() && handedOut_ < end) {
    const std::uint64_t nominal = end - handedOut_ > sliceBytes_ ? handedOut_ + sliceBytes_ : end;
    auto until = lineStartFrom(nominal);
    if (!until) break;  // met again when the slices before it are merged
    Lane* lane = free_.back();
    free_.pop_back();
    // The slots left now bound what the lane stores; the merge takes no more than the job has left then.
    lane->begin(context.resultAllowance);
    lane->slice = {handedOut_, *until};
    lane->scanned = false;
    handedOut_ = *until;
    inFlight_.push_back(lane);
    handed.push_back(lane);
  }
  if (handed.empty()) return;
  {
    std::lock_guard lock(mutex_);
    queue_.insert(queue_.end(), handed.begin(), handed.end());
  }
  wake_.notify_all();
}

void FileScanSlices::waitFor(Lane& lane) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (lane.scanned) return;
    if (auto queued = std::find(queue_.begin(), queue_.end(), &lane); queued != queue_.end()) {
      queue_.erase(queued);
      lock.unlock();
      scanSlice(lane, lane.slice);
      lock.lock();
      lane.scanned = true;
      return;
    }
    done_.wait(lock);
  }
}

void FileScanSlices::abandonInFlight() {
  abandon_ = true;
  {
    std::unique_lock lock(mutex_);
    // A lane no worker took is not scanned at all (it stays unclean); one being scanned stops at its
    // next step.
    for (Lane* lane : queue_) lane->scanned = true;
    queue_.clear();
    done_.wait(lock, [this] {
      return std::all_of(inFlight_.begin(), inFlight_.end(), [](const Lane* lane) { return lane->scanned; });
    });
  }
  abandon_ = false;
  for (Lane* lane : inFlight_) free_.push_back(lane);
  inFlight_.clear();
  handedOut_ = next_;
}

Result<std::uint64_t> FileScanSlices::lineStartFrom(std::uint64_t from) {
  const std::uint64_t end = owner_.dataEnd_;
  // A CR whose LF is still to be read: the line goes on to the byte after it when that is an LF.
  bool afterCR = false;
  for (std::uint64_t at = from; at < end;) {
    probe_.resize(std::min(kProbeBytes, end - at));
    auto got = owner_.plainSource().readAt(at, probe_);
    if (!got) return got.error();
    if (*got == 0) return makeError(ErrorKind::FileChanged, "FileScanSlices: short read");
    if (afterCR) return probe_[0] == '\n' ? at + 1 : at;
    for (std::uint64_t i = 0; i < *got; ++i) {
      const std::uint8_t byte = probe_[i];
      if (byte == '\n') return at + i + 1;
      if (byte != '\r') continue;
      if (i + 1 < *got) return probe_[i + 1] == '\n' ? at + i + 2 : at + i + 1;
      afterCR = true;
    }
    at += *got;
  }
  return end;
}

std::unique_ptr<FileScan> FileScanSlices::sliceScan(const Slice& slice) const {
  auto scan = std::make_unique<FileScan>(std::make_unique<BorrowedSource>(owner_.plainSource()),
                                         owner_.scanner_.encoding(), slice.end, owner_.lineLimit_,
                                         owner_.format_, owner_.docState_, owner_.formatGenerationAtStart_,
                                         owner_.ledgerIndex_, owner_.name_);
  scan->sliced_ = true;
  scan->position_ = slice.begin;
  scan->reloadsAtStart_ = owner_.reloadsAtStart_;
  scan->sourceBits_ = owner_.sourceBits_;
  // A slice numbers its own lines from its start; the lines before it are added when it is merged.
  if (scan->numbering_ != nullptr) scan->numbering_->startAt(slice.begin);
  return scan;
}

void FileScanSlices::scanSlice(Lane& lane, const Slice& slice) const {
  lane.slice = slice;
  lane.outcome = ScanOutcome::failed;  // until the scan says otherwise
  try {
    std::unique_ptr<FileScan> scan = sliceScan(slice);
    ScanOutcome outcome = ScanOutcome::more;
    do {
      outcome = scan->step(lane.context);
    } while (outcome == ScanOutcome::more && !lane.context.stopRequested() && !abandon_.load());
    lane.outcome = outcome;
    lane.lines.reset();
    if (outcome == ScanOutcome::done && scan->numbering_ != nullptr)
      lane.lines = scan->numbering_->linesBefore(slice.end);
  } catch (...) {
    // Not merged: the job's thread scans the slice again and meets the failure itself.
  }
}

bool FileScanSlices::merge(Lane& lane, ScanContext& context) {
  if (!lane.clean()) return false;
  lane.mergeInto(context, -1, linesBefore_);
  next_ = lane.slice.end;
  countSliceLines(lane.lines);
  return true;
}

void FileScanSlices::countSliceLines(std::optional<std::uint64_t> lines) {
  // A slice whose lines were not counted leaves the slices after it without numbers.
  if (linesBefore_ && lines)
    *linesBefore_ += *lines;
  else
    linesBefore_.reset();
}

ScanOutcome FileScanSlices::step(ScanContext& context) {
  const std::uint64_t end = owner_.dataEnd_;
  if (again_) {
    const ScanOutcome outcome = again_->step(context);
    if (outcome == ScanOutcome::done) {
      countSliceLines(again_->numbering_ != nullptr ? again_->numbering_->linesBefore(againSlice_.end)
                                                    : std::nullopt);
      again_.reset();
      next_ = againSlice_.end;
      handedOut_ = next_;
      return next_ >= end ? ScanOutcome::done : ScanOutcome::more;
    }
    if (outcome != ScanOutcome::more) owner_.message = again_->message;
    return outcome;
  }
  if (context.stopRequested()) return ScanOutcome::more;
  if (next_ >= end) return ScanOutcome::done;

  dispatch(context);
  if (inFlight_.empty()) {
    // The line start after the slice could not be read: one thread reads on, and fails where one
    // thread fails.
    again_ = sliceScan({next_, end});
    againSlice_ = {next_, end};
    again_->lineBase_ = linesBefore_.value_or(0);
    if (!linesBefore_) again_->numbering_ = nullptr;
    return step(context);
  }
  const std::size_t round = std::max<std::size_t>(workers_.size(), 1);
  for (std::size_t merged = 0; merged < round && !inFlight_.empty(); ++merged) {
    Lane* lane = inFlight_.front();
    waitFor(*lane);
    inFlight_.pop_front();
    free_.push_back(lane);
    if (!merge(*lane, context)) {
      abandonInFlight();
      if (!context.stopRequested()) {
        again_ = sliceScan(lane->slice);
        againSlice_ = lane->slice;
        again_->lineBase_ = linesBefore_.value_or(0);
        if (!linesBefore_) again_->numbering_ = nullptr;
      }
      break;
    }
    if (context.stopRequested()) break;
    dispatch(context);
  }
  return next_ >= end ? ScanOutcome::done : ScanOutcome::more;
}

}  // namespace qv::scan
