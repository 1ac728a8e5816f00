#include "documents/live/DocumentFollower.h"

#include <algorithm>
#include <cstring>
#include <utility>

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

DocumentFollower::DocumentFollower(DocumentSession& session, std::size_t growthSamples)
    : session_(session), growth_(growthSamples) {}

ObserveResult DocumentFollower::observe(const std::optional<PathObservation>& observation) {
  pendingObservation_.reset();
  ObserveResult answer;
  if (!session_.opened_) return answer;
  if (observation && !observation->exists && isNetworkError(observation->error)) {
    if (liveStatus_ != LiveStatus::Offline) {
      liveStatus_ = LiveStatus::Offline;
      report(session_, LiveEvent::NetworkUnavailable, answer);
    }
    return answer;
  }
  if (signaturePending_ && liveStatus_ != LiveStatus::Offline) captureTailSignature();
  if (liveStatus_ == LiveStatus::Offline && observation) return observeOffline(*observation);

  if (observation) {
    const bool wasMissing = liveStatus_ == LiveStatus::Missing;
    IdentityVerdict verdict = compareFileIdentity(session_.identity_, wasMissing, *observation, false);
    if (session_.options_.followOriginal && (verdict == IdentityVerdict::Replaced || !observation->exists)) {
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
        report(session_, LiveEvent::Missing, answer);
        break;
      case IdentityVerdict::Returned:
        liveStatus_ = LiveStatus::Live;
        report(session_, LiveEvent::Restored, answer);
        break;
      case IdentityVerdict::Replaced:
        return followReplacement();
      case IdentityVerdict::Unchanged:
        break;
    }
  }
  return checkSize(observation, answer);
}

bool DocumentFollower::followRenamedOriginal() {
  // Asking a slow share where the file went could block the window.
  if (session_.gated_ || session_.sequential_) return false;
  auto now = session_.source_->currentPath();
  if (!now) return false;
  renamedOriginal_ = *now == session_.path_ ? std::u16string() : std::move(*now);
  return true;
}

const std::u16string& DocumentFollower::watchPath() const {
  return renamedOriginal_.empty() ? session_.path() : renamedOriginal_;
}

std::uint8_t DocumentFollower::rotationFollowMode() const {
  return session_.options_.followOriginal ? kFollowOriginalFile : kFollowPathname;
}

void DocumentFollower::setRotationFollowMode(std::uint8_t mode) {
  session_.options_.followOriginal = mode == kFollowOriginalFile;
  // Back on the pathname, the watch looks at the path again, and its next look follows a new file there.
  if (!session_.options_.followOriginal) renamedOriginal_.clear();
}

ObserveResult DocumentFollower::observeOffline(const PathObservation& observation) {
  ObserveResult answer;
  if (!observation.exists) {
    liveStatus_ = LiveStatus::Missing;
    report(session_, LiveEvent::Missing, answer);
    return answer;
  }
  // Coming back never switches files silently: another file under the path is a replacement.
  if (compareFileIdentity(session_.identity_, true, observation, session_.options_.followOriginal) ==
      IdentityVerdict::Replaced) {
    return followReplacement();
  }
  if (!reopenAfterOffline()) {
    answer.changed = true;
    answer.retry = true;
    return answer;
  }
  liveStatus_ = LiveStatus::Live;
  report(session_, LiveEvent::NetworkBack, answer);
  return checkSize(observation, answer);
}

ObserveResult DocumentFollower::checkSize(const std::optional<PathObservation>& observation,
                                          ObserveResult answer) {
  std::uint64_t newSize = 0;
  if (session_.readGate_ && observation && observation->exists) {
    newSize = observation->size;  // a slow share is not asked again
  } else {
    auto measured = session_.source_->size();
    if (!measured) {
      if (liveStatus_ != LiveStatus::Unreadable) {
        liveStatus_ = LiveStatus::Unreadable;
        report(session_, LiveEvent::AccessLost, answer);
      }
      return answer;
    }
    newSize = *measured;
  }
  if (liveStatus_ == LiveStatus::Unreadable) {
    liveStatus_ = LiveStatus::Live;
    report(session_, LiveEvent::AccessRecovered, answer);
  }

  if (newSize > session_.size_) {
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
    answer.appended = newSize - session_.size_;
    answer.changed = true;
    grow(newSize);
    return answer;
  }
  if (newSize < session_.size_) {
    ObserveResult truncated = onTruncated(newSize);
    truncated.changed = true;
    return truncated;
  }
  return answer;
}

ObserveResult DocumentFollower::grow(std::uint64_t newSize) {
  ObserveResult answer;
  const std::int64_t now = preciseNow();
  session_.idleTrimmed_ = false;
  session_.lastGrowthAt_ = now;
  growth_.add(session_.size_, newSize, now);
  answer.appended = newSize - session_.size_;
  appendedBytes_ += answer.appended;
  session_.keepUnevaluatedBytes(session_.size_, newSize);
  session_.size_ = newSize;
  const std::uint64_t end = session_.scanner_->seekBlock(session_.size_);
  if (session_.readGate_) session_.readGate_->setKnownSize(session_.size_);
  captureTailSignature();
  if (session_.job_) {
    {
      std::lock_guard lock(session_.job_->mutex);
      session_.job_->dataEnd = end;
    }
    session_.kickJob();
  }
  if (PerfCounterBlock* counters = perfCounters()) {
    perfCount(counters->followGrowths);
    perfCount(counters->followBytes, answer.appended);
    perfGauge(counters->followEnd, session_.size_);
  }
  answer.changed = true;
  return answer;
}

ObserveResult DocumentFollower::onTruncated(std::uint64_t newSize) {
  session_.leaveTruncatedBytesToAlerts();
  session_.blocks_->invalidate();
  if (session_.readGate_) {
    session_.readGate_->invalidate();
    session_.readGate_->setKnownSize(newSize);
  }
  session_.size_ = newSize;
  // A reset, not only a new end: a file rewritten to the same length or longer must lose every
  // remembered line too.
  session_.scanner_->setBlock(session_.encoding_, session_.size_);
  growth_.clear();
  session_.raiseGeneration();
  // The new content gets its own second choice of format when it began almost empty.
  session_.fallbackRechecked_ = false;
  session_.setSourceStatus(LiveEvent::Truncated);
  captureTailSignature();
  session_.forgetMarkupState();
  // Whatever the file holds now was written after the truncation (copy and truncate): the alerts read it
  // from its start, as they read a replacement, unless it is too large to be new.
  const std::uint64_t alertStart = session_.size_ <= session_.options_.alertsFromStartLimit
                                       ? session_.scanner_->dataStart()
                                       : session_.liveAlertStart();
  session_.restartIndex(alertStart, false);
  return {.changed = true, .restarted = true};
}

void DocumentFollower::captureTailSignature() {
  signaturePending_ = false;
  tailSignature_.clear();
  const std::uint64_t length =
      session_.sequential_ ? 0 : std::min<std::uint64_t>(kTailSignatureBytes, session_.size_);
  if (length == 0) return;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  auto read = session_.readSource().readAt(session_.size_ - length, bytes);
  if (read && *read == length) {
    tailSignature_ = std::move(bytes);
    return;
  }
  if (!read && read.error().kind == ErrorKind::ShareBusy) signaturePending_ = true;
}

TailSignatureCheck DocumentFollower::checkTailSignature() {
  if (tailSignature_.empty()) return {true, true};
  const std::uint64_t length = tailSignature_.size();
  std::vector<std::uint8_t> bytes(tailSignature_.size());
  auto read = session_.readSource().readAt(session_.size_ - length, bytes);
  if (!read) return {false, read.error().kind != ErrorKind::ShareBusy};
  return {*read == length && std::memcmp(bytes.data(), tailSignature_.data(), bytes.size()) == 0, true};
}

bool DocumentFollower::reopenAfterOffline() {
  if (session_.source_->size()) return true;
  auto reopened = FileSource::open(session_.path_);
  if (!reopened) return false;
  auto identity = (*reopened)->identity();
  if (!identity) return false;
  if (!isEmptyIdentity(session_.identity_) && !isEmptyIdentity(*identity) &&
      !(session_.identity_ == *identity))
    return false;
  // The gate and the readers borrow the old source: they go before it does.
  session_.readGate_.reset();
  session_.scanner_.reset();
  session_.blocks_.reset();
  session_.source_ = std::move(*reopened);
  session_.bindSource();
  if (session_.job_) {
    auto duplicate = session_.source_->duplicate();
    std::lock_guard lock(session_.job_->mutex);
    session_.job_->pendingSource = duplicate ? std::move(*duplicate) : nullptr;
    session_.job_->sourceHandedOver = true;
    session_.job_->changed = true;
  }
  return true;
}

ObserveResult DocumentFollower::followReplacement() {
  auto replacement = openReplacement(*session_.source_, session_.identity_, session_.path_);
  if (!replacement) return {.retry = true};
  session_.leaveRenamedFileToAlerts();
  if (replacement->previous) replacedFiles_.push_back(std::move(*replacement->previous));
  session_.readGate_.reset();
  session_.scanner_.reset();
  session_.blocks_.reset();
  session_.source_ = std::move(replacement->source);
  session_.identity_ = replacement->identity;
  renamedOriginal_.clear();
  session_.size_ = replacement->size;
  session_.liveState_->replacements.fetch_add(1, std::memory_order_acq_rel);
  session_.raiseGeneration();
  session_.bindSource();
  session_.cacheFileTimes();
  session_.detectFormat();
  session_.scanner_->setBlock(session_.encoding_, session_.size_);
  // A new file that is almost empty (a rotation's usual start) gets its format chosen again later.
  session_.fallbackRechecked_ =
      session_.size_ >= session_.scanner_->dataStart() + DocumentSession::kRedetectAfterBytes;
  growth_.clear();
  liveStatus_ = LiveStatus::Live;
  session_.setSourceStatus(LiveEvent::Replaced);
  captureTailSignature();
  session_.forgetMarkupState();
  const std::uint64_t alertStart = session_.size_ <= session_.options_.alertsFromStartLimit
                                       ? session_.scanner_->dataStart()
                                       : session_.liveAlertStart();
  session_.restartIndex(alertStart, true);
  return {.changed = true, .restarted = true};
}

ObserveResult DocumentFollower::refresh(const std::optional<PathObservation>& observation) {
  ObserveResult answer = observe(session_.sequential_ ? std::nullopt : observation);
  // An almost empty file read as plain text gets its format chosen again, once, when there is enough
  // of it to tell.
  if (!session_.fallbackRechecked_ && session_.detected_.source == FormatSource::Fallback &&
      !session_.gated_ && liveStatus_ == LiveStatus::Live &&
      session_.size_ >= session_.scanner_->dataStart() + DocumentSession::kRedetectAfterBytes) {
    session_.fallbackRechecked_ = true;
    if (session_.reapplyFormat()) answer.changed = true;
  }
  if (session_.readGate_) {
    session_.readGate_->setKnownSize(session_.size_);
    session_.readGate_->setOffline(liveStatus_ == LiveStatus::Offline);
  }
  return answer;
}

std::vector<ReplacedFile> DocumentFollower::takeReplacedFiles() {
  return std::exchange(replacedFiles_, {});
}

void DocumentFollower::clear() {
  replacedFiles_.clear();
  tailSignature_.clear();
  growth_.clear();
}

}  // namespace qv
