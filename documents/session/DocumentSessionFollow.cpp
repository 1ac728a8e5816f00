// Live following of a document: what one look at its path changes.

#include <algorithm>
#include <cstring>

#include "core/diagnostics/PerfCounters.h"
#include "core/time/TimeValue.h"
#include "documents/live/CompareFileIdentity.h"
#include "documents/session/DocumentSession.h"
#include "sources/file/PathHelpers.h"
#include "sources/status/ReplacementFollow.h"

namespace qv {

namespace {

void report(DocumentSession& session, LiveEvent status, ObserveResult& answer) {
  session.setSourceStatus(status);
  answer.changed = true;
}

}  // namespace

ObserveResult DocumentSession::observe(const std::optional<PathObservation>& observation) {
  pendingObservation_.reset();
  ObserveResult answer;
  if (!opened_) return answer;
  if (observation && !observation->exists && isNetworkError(observation->error)) {
    if (liveStatus_ != LiveStatus::Offline) {
      liveStatus_ = LiveStatus::Offline;
      report(*this, LiveEvent::NetworkUnavailable, answer);
    }
    return answer;
  }
  if (signaturePending_ && liveStatus_ != LiveStatus::Offline) captureTailSignature();
  if (liveStatus_ == LiveStatus::Offline && observation) return observeOffline(*observation);

  if (observation) {
    const bool wasMissing = liveStatus_ == LiveStatus::Missing;
    IdentityVerdict verdict = compareFileIdentity(identity_, wasMissing, *observation, false);
    if (options_.followOriginal && (verdict == IdentityVerdict::Replaced || !observation->exists)) {
      // The watched path no longer holds the original: it is followed wherever it was renamed to, and a
      // file that has no name left is read on through the open handle while another file has the path.
      if (followRenamedOriginal()) {
        verdict = wasMissing ? IdentityVerdict::Returned : IdentityVerdict::Unchanged;
      } else if (verdict == IdentityVerdict::Replaced) {
        verdict = IdentityVerdict::Unchanged;
      }
    }
    switch (verdict) {
      case IdentityVerdict::Vanished:
        liveStatus_ = LiveStatus::Missing;
        report(*this, LiveEvent::Missing, answer);
        break;
      case IdentityVerdict::Returned:
        liveStatus_ = LiveStatus::Live;
        report(*this, LiveEvent::Restored, answer);
        break;
      case IdentityVerdict::Replaced:
        return followReplacement();
      case IdentityVerdict::Unchanged:
        break;
    }
  }
  return checkSize(observation, answer);
}

bool DocumentSession::followRenamedOriginal() {
  // Asking a slow share where the file went could block the window.
  if (gated_ || sequential_) return false;
  auto now = source_->currentPath();
  if (!now) return false;
  renamedOriginal_ = *now == path_ ? std::u16string() : std::move(*now);
  return true;
}

std::uint8_t DocumentSession::rotationFollowMode() const {
  return options_.followOriginal ? kFollowOriginalFile : kFollowPathname;
}

void DocumentSession::setRotationFollowMode(std::uint8_t mode) {
  options_.followOriginal = mode == kFollowOriginalFile;
  // Back on the pathname, the watch looks at the path again, and its next look follows a new file there.
  if (!options_.followOriginal) renamedOriginal_.clear();
}

ObserveResult DocumentSession::observeOffline(const PathObservation& observation) {
  ObserveResult answer;
  if (!observation.exists) {
    liveStatus_ = LiveStatus::Missing;
    report(*this, LiveEvent::Missing, answer);
    return answer;
  }
  // Coming back never switches files silently: another file under the path is a replacement.
  if (compareFileIdentity(identity_, true, observation, options_.followOriginal) ==
      IdentityVerdict::Replaced) {
    return followReplacement();
  }
  if (!reopenAfterOffline()) {
    answer.changed = true;
    answer.retry = true;
    return answer;
  }
  liveStatus_ = LiveStatus::Live;
  report(*this, LiveEvent::NetworkBack, answer);
  return checkSize(observation, answer);
}

ObserveResult DocumentSession::checkSize(const std::optional<PathObservation>& observation,
                                         ObserveResult answer) {
  std::uint64_t newSize = 0;
  if (readGate_ && observation && observation->exists) {
    newSize = observation->size;  // a slow share is not asked again
  } else {
    auto measured = source_->size();
    if (!measured) {
      if (liveStatus_ != LiveStatus::Unreadable) {
        liveStatus_ = LiveStatus::Unreadable;
        report(*this, LiveEvent::AccessLost, answer);
      }
      return answer;
    }
    newSize = *measured;
  }
  if (liveStatus_ == LiveStatus::Unreadable) {
    liveStatus_ = LiveStatus::Live;
    report(*this, LiveEvent::AccessRecovered, answer);
  }

  if (newSize > size_) {
    const TailSignatureCheck check = checkTailSignature();
    if (!check.known) {
      // The share is still reading the signature's bytes: verify the growth on a later look.
      pendingObservation_ = observation;
      return answer;
    }
    if (!check.equal) {
      ObserveResult rewritten = onTruncated(newSize);
      rewritten.changed = true;
      return rewritten;
    }
    answer.appended = newSize - size_;
    answer.changed = true;
    grow(newSize);
    return answer;
  }
  if (newSize < size_) {
    ObserveResult truncated = onTruncated(newSize);
    truncated.changed = true;
    return truncated;
  }
  return answer;
}

ObserveResult DocumentSession::grow(std::uint64_t newSize) {
  ObserveResult answer;
  const std::int64_t now = preciseNow();
  idleTrimmed_ = false;
  lastGrowthAt_ = now;
  growth_.add(size_, newSize, now);
  answer.appended = newSize - size_;
  appendedBytes_ += answer.appended;
  keepUnevaluatedBytes(size_, newSize);
  size_ = newSize;
  const std::uint64_t end = scanner_->seekBlock(size_);
  if (readGate_) readGate_->setKnownSize(size_);
  captureTailSignature();
  if (job_) {
    {
      std::lock_guard lock(job_->mutex);
      job_->dataEnd = end;
    }
    kickJob();
  }
  if (PerfCounterBlock* counters = openPerfCounters()) {
    perfCount(counters->followGrowths);
    perfCount(counters->followBytes, answer.appended);
    perfGauge(counters->followEnd, size_);
  }
  answer.changed = true;
  return answer;
}

ObserveResult DocumentSession::onTruncated(std::uint64_t newSize) {
  leaveTruncatedBytesToAlerts();
  blocks_->invalidate();
  if (readGate_) {
    readGate_->invalidate();
    readGate_->setKnownSize(newSize);
  }
  size_ = newSize;
  // A reset, not only a new end: a file rewritten to the same length or longer must lose every
  // remembered line too.
  scanner_->setBlock(encoding_, size_);
  growth_.clear();
  raiseGeneration();
  // The new content gets its own second choice of format when it began almost empty.
  fallbackRechecked_ = false;
  setSourceStatus(LiveEvent::Truncated);
  captureTailSignature();
  forgetMarkupState();
  // Whatever the file holds now was written after the truncation (copy and truncate): the alerts read it
  // from its start, as they read a replacement, unless it is too large to be new.
  const std::uint64_t alertStart =
      size_ <= options_.alertsFromStartLimit ? scanner_->dataStart() : liveAlertStart();
  restartIndex(alertStart, false);
  return {.changed = true, .restarted = true};
}

void DocumentSession::captureTailSignature() {
  signaturePending_ = false;
  tailSignature_.clear();
  const std::uint64_t length = sequential_ ? 0 : std::min<std::uint64_t>(kTailSignatureBytes, size_);
  if (length == 0) return;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  auto read = readSource().readAt(size_ - length, bytes);
  if (read && *read == length) {
    tailSignature_ = std::move(bytes);
    return;
  }
  if (!read && read.error().kind == ErrorKind::ShareBusy) signaturePending_ = true;
}

TailSignatureCheck DocumentSession::checkTailSignature() {
  if (tailSignature_.empty()) return {true, true};
  const std::uint64_t length = tailSignature_.size();
  std::vector<std::uint8_t> bytes(tailSignature_.size());
  auto read = readSource().readAt(size_ - length, bytes);
  if (!read) return {false, read.error().kind != ErrorKind::ShareBusy};
  return {*read == length && std::memcmp(bytes.data(), tailSignature_.data(), bytes.size()) == 0, true};
}

bool DocumentSession::reopenAfterOffline() {
  if (source_->size()) return true;
  auto reopened = FileSource::open(path_);
  if (!reopened) return false;
  auto identity = (*reopened)->identity();
  if (!identity) return false;
  if (!isEmptyIdentity(identity_) && !isEmptyIdentity(*identity) && !(identity_ == *identity)) return false;
  // The gate and the readers borrow the old source: they go before it does.
  readGate_.reset();
  scanner_.reset();
  blocks_.reset();
  source_ = std::move(*reopened);
  bindSource();
  if (job_) {
    auto duplicate = source_->duplicate();
    std::lock_guard lock(job_->mutex);
    job_->pendingSource = duplicate ? std::move(*duplicate) : nullptr;
    job_->sourceHandedOver = true;
    job_->changed = true;
  }
  return true;
}

ObserveResult DocumentSession::followReplacement() {
  auto replacement = openReplacement(*source_, identity_, path_);
  if (!replacement) return {.retry = true};
  leaveRenamedFileToAlerts();
  if (replacement->previous) replacedFiles_.push_back(std::move(*replacement->previous));
  readGate_.reset();
  scanner_.reset();
  blocks_.reset();
  source_ = std::move(replacement->source);
  identity_ = replacement->identity;
  renamedOriginal_.clear();
  size_ = replacement->size;
  liveState_->replacements.fetch_add(1, std::memory_order_acq_rel);
  raiseGeneration();
  bindSource();
  cacheFileTimes();
  detectFormat();
  scanner_->setBlock(encoding_, size_);
  // A new file that is almost empty (a rotation's usual start) gets its format chosen again later.
  fallbackRechecked_ = size_ >= scanner_->dataStart() + kRedetectAfterBytes;
  growth_.clear();
  liveStatus_ = LiveStatus::Live;
  setSourceStatus(LiveEvent::Replaced);
  captureTailSignature();
  forgetMarkupState();
  const std::uint64_t alertStart =
      size_ <= options_.alertsFromStartLimit ? scanner_->dataStart() : liveAlertStart();
  restartIndex(alertStart, true);
  return {.changed = true, .restarted = true};
}

ObserveResult DocumentSession::refresh(const std::optional<PathObservation>& observation) {
  ObserveResult answer = observe(sequential_ ? std::nullopt : observation);
  // An almost empty file read as plain text gets its format chosen again, once, when there is enough
  // of it to tell.
  if (!fallbackRechecked_ && detected_.source == FormatSource::Fallback && !gated_ &&
      liveStatus_ == LiveStatus::Live && size_ >= scanner_->dataStart() + kRedetectAfterBytes) {
    fallbackRechecked_ = true;
    if (reapplyFormat()) answer.changed = true;
  }
  if (readGate_) {
    readGate_->setKnownSize(size_);
    readGate_->setOffline(liveStatus_ == LiveStatus::Offline);
  }
  return answer;
}

}  // namespace qv
