// What live following rewires of a session when its file grows, shrinks, comes back or is replaced
// (IFollowedDocument): the follower decides, the session changes its own source and readers.

#include <atomic>
#include <mutex>
#include <utility>

#include "documents/session/DocumentSession.h"

namespace qv {

std::uint64_t DocumentSession::growTo(std::uint64_t newSize, std::int64_t now) {
  idleTrimmed_ = false;
  lastGrowthAt_ = now;
  keepUnevaluatedBytes(size_, newSize);
  size_ = newSize;
  const std::uint64_t end = scanner_->setDataEnd(size_);
  if (readGate_) readGate_->setKnownSize(size_);
  return end;
}

void DocumentSession::handGrowthToJob(std::uint64_t dataEnd) {
  if (!job_) return;
  {
    std::lock_guard lock(job_->mutex);
    job_->dataEnd = dataEnd;
  }
  kickJob();
}

void DocumentSession::truncateTo(std::uint64_t newSize) {
  leaveTruncatedBytesToAlerts();
  blocks_->invalidate();
  if (readGate_) {
    readGate_->invalidate();
    readGate_->setKnownSize(newSize);
  }
  size_ = newSize;
  scanner_->reset(encoding_, size_);
  raiseGeneration();
  // The new content gets its own second choice of format when it began almost empty.
  fallbackRechecked_ = false;
  setSourceStatus(LiveEvent::Truncated);
}

void DocumentSession::adoptReopenedSource(std::unique_ptr<FileSource> source) {
  // The gate and the readers borrow the old source: they go before it does.
  readGate_.reset();
  scanner_.reset();
  blocks_.reset();
  source_ = std::move(source);
  bindSource();
  if (job_) {
    auto duplicate = source_->duplicate();
    std::lock_guard lock(job_->mutex);
    job_->pendingSource = duplicate ? std::move(*duplicate) : nullptr;
    job_->sourceHandedOver = true;
    job_->changed = true;
  }
}

void DocumentSession::adoptReplacement(std::unique_ptr<FileSource> source, const FileIdentity& identity,
                                       std::uint64_t size) {
  readGate_.reset();
  scanner_.reset();
  blocks_.reset();
  source_ = std::move(source);
  identity_ = identity;
  size_ = size;
  liveState_->replacements.fetch_add(1, std::memory_order_acq_rel);
  raiseGeneration();
  bindSource();
  cacheFileTimes();
  detectFormat();
  scanner_->reset(encoding_, size_);
  // A new file that is almost empty (a rotation's usual start) gets its format chosen again later.
  fallbackRechecked_ = size_ >= scanner_->dataStart() + kRedetectAfterBytes;
}

void DocumentSession::restartAfterFollowedChange(bool newSource) {
  forgetMarkupState();
  const std::uint64_t alertStart =
      size_ <= options_.alertsFromStartLimit ? scanner_->dataStart() : liveAlertStart();
  restartIndex(alertStart, newSource);
}

bool DocumentSession::recheckFallbackFormat() {
  if (fallbackRechecked_ || detected_.source != FormatSource::Fallback || gated_ ||
      size_ < scanner_->dataStart() + kRedetectAfterBytes)
    return false;
  fallbackRechecked_ = true;
  return reapplyFormat();
}

void DocumentSession::updateReadGate(bool offline) {
  if (!readGate_) return;
  readGate_->setKnownSize(size_);
  readGate_->setOffline(offline);
}

}  // namespace qv
