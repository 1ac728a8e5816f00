#include "search/filescan/FileScanSlices.h"

#include <algorithm>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

#if defined(__linux__)
#include <sched.h>
#endif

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
};

unsigned FileScanSlices::availableThreads() {
  unsigned count = 0;
#if defined(__linux__)
  // Pinned to fewer cores than the machine has, the process gets no more out of more threads.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) count = static_cast<unsigned>(CPU_COUNT(&set));
#endif
  if (count == 0) count = std::thread::hardware_concurrency();
  return std::clamp(count, 1u, kMaxThreads);
}

std::unique_ptr<FileScanSlices> FileScanSlices::over(FileScan& owner, const ScanContext& context,
                                                     unsigned threads, std::uint64_t sliceBytes) {
  if (threads < 2 || sliceBytes == 0 || owner.sliced_ || owner.stream_ || !owner.source_->readsConcurrently())
    return nullptr;
  // Lines are found by their byte terminators, and each line must be its own record unless the find path
  // reads back over earlier lines for a record's start itself.
  if (owner.scanner_.encoding().kind != EncodingKind::Utf8) return nullptr;
  if (!owner.findPath_ && owner.framing_.multiLine) return nullptr;
  if (!owner.useMatcher_ || !ScanLane::searchAllows(context) || context.hasTimeWindow ||
      holdsLineEnd(context.query.text))
    return nullptr;
  if (owner.dataEnd_ <= owner.position_ || owner.dataEnd_ - owner.position_ <= sliceBytes) return nullptr;
  std::vector<std::unique_ptr<Lane>> lanes;
  for (unsigned i = 0; i < threads; ++i) {
    std::unique_ptr<ScanLane> made = ScanLane::like(context);
    if (!made) return nullptr;
    auto lane = std::make_unique<Lane>();
    static_cast<ScanLane&>(*lane) = std::move(*made);
    lanes.push_back(std::move(lane));
  }
  return std::unique_ptr<FileScanSlices>(new FileScanSlices(owner, std::move(lanes), sliceBytes));
}

FileScanSlices::FileScanSlices(FileScan& owner, std::vector<std::unique_ptr<Lane>> lanes,
                               std::uint64_t sliceBytes)
    : owner_(owner), lanes_(std::move(lanes)), sliceBytes_(sliceBytes), next_(owner.position_) {}

FileScanSlices::~FileScanSlices() = default;

Result<std::uint64_t> FileScanSlices::lineStartFrom(std::uint64_t from) {
  const std::uint64_t end = owner_.dataEnd_;
  // A CR whose LF is still to be read: the line goes on to the byte after it when that is an LF.
  bool afterCR = false;
  for (std::uint64_t at = from; at < end;) {
    probe_.resize(std::min(kProbeBytes, end - at));
    auto got = owner_.source_->readAt(at, probe_);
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
  auto scan = std::make_unique<FileScan>(std::make_unique<BorrowedSource>(*owner_.source_),
                                         owner_.scanner_.encoding(), slice.end, owner_.lineLimit_,
                                         owner_.format_, owner_.docState_, owner_.formatGenerationAtStart_,
                                         owner_.ledgerIndex_, owner_.name_);
  scan->sliced_ = true;
  scan->position_ = slice.begin;
  scan->reloadsAtStart_ = owner_.reloadsAtStart_;
  scan->sourceBits_ = owner_.sourceBits_;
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
    } while (outcome == ScanOutcome::more && !lane.context.stopRequested());
    lane.outcome = outcome;
  } catch (...) {
    // Not merged: the job's thread scans the slice again and meets the failure itself.
  }
}

bool FileScanSlices::merge(Lane& lane, ScanContext& context) {
  if (!lane.clean()) return false;
  lane.mergeInto(context);
  next_ = lane.slice.end;
  return true;
}

ScanOutcome FileScanSlices::step(ScanContext& context) {
  const std::uint64_t end = owner_.dataEnd_;
  if (again_) {
    const ScanOutcome outcome = again_->step(context);
    if (outcome == ScanOutcome::done) {
      again_.reset();
      next_ = againSlice_.end;
      return next_ >= end ? ScanOutcome::done : ScanOutcome::more;
    }
    if (outcome != ScanOutcome::more) owner_.message = again_->message;
    return outcome;
  }
  if (context.stopRequested()) return ScanOutcome::more;
  if (next_ >= end) return ScanOutcome::done;

  std::vector<Slice> slices;
  for (std::uint64_t at = next_; at < end && slices.size() < lanes_.size();) {
    const std::uint64_t nominal = end - at > sliceBytes_ ? at + sliceBytes_ : end;
    auto until = lineStartFrom(nominal);
    if (!until) break;
    slices.push_back({at, *until});
    at = *until;
  }
  if (slices.empty()) {
    // The line start after the slice could not be read: one thread reads on, and fails where one
    // thread fails.
    again_ = sliceScan({next_, end});
    againSlice_ = {next_, end};
    return step(context);
  }
  for (const auto& lane : lanes_) lane->begin(context.slotsLeft);
  std::vector<std::thread> helpers;
  for (std::size_t i = 1; i < slices.size(); ++i) {
    try {
      helpers.emplace_back([this, lane = lanes_[i].get(), slice = slices[i]] { scanSlice(*lane, slice); });
    } catch (const std::system_error&) {
      scanSlice(*lanes_[i], slices[i]);
    }
  }
  scanSlice(*lanes_[0], slices[0]);
  for (std::thread& helper : helpers) helper.join();

  for (std::size_t i = 0; i < slices.size(); ++i) {
    if (merge(*lanes_[i], context)) continue;
    if (!context.stopRequested()) {
      again_ = sliceScan(slices[i]);
      againSlice_ = slices[i];
    }
    break;
  }
  return next_ >= end ? ScanOutcome::done : ScanOutcome::more;
}

}  // namespace qv::scan
