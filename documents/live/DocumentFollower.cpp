#include "documents/live/DocumentFollower.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/diagnostics/PerfCounters.h"
#include "core/time/TimeValue.h"
#include "documents/live/CompareFileIdentity.h"
#include "sources/file/PathHelpers.h"
#include "sources/status/ReplacementFollow.h"

namespace qv {

namespace {

void report(IFollowedDocument& document, LiveEvent status, ObserveResult& answer) {
  document.setSourceStatus(status);
  answer.changed = true;
}

}  // namespace

DocumentFollower::DocumentFollower(IFollowedDocument& document, std::size_t growthSamples)
    : document_(document), growth_(growthSamples) {}

ObserveResult DocumentFollower::observe(const std::optional<PathObservation>& observation) {
  pendingObservation_.reset();
  ObserveResult answer;
  if (!document_.isOpen()) return answer;
  if (observation && !observation->exists && isNetworkError(observation->error)) {
    if (liveStatus_ != LiveStatus::Offline) {
      liveStatus_ = LiveStatus::Offline;
      report(document_, LiveEvent::NetworkUnavailable, answer);
    }
    return answer;
  }
  if (signaturePending_ && liveStatus_ != LiveStatus::Offline) captureTailSignature();
  if (liveStatus_ == LiveStatus::Offline && observation) return observeOffline(*observation);

  if (observation) {
    const bool wasMissing = liveStatus_ == LiveStatus::Missing;
    IdentityVerdict verdict = compareFileIdentity(document_.identity(), wasMissing, *observation, false);
    if (document_.followsOriginal() && (verdict == IdentityVerdict::Replaced || !observation->exists)) {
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
        report(document_, LiveEvent::Missing, answer);
        break;
      case IdentityVerdict::Returned:
        liveStatus_ = LiveStatus::Live;
        report(document_, LiveEvent::Restored, answer);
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
  if (document_.gated() || document_.sequential()) return false;
  auto now = document_.followedSource().currentPath();
  if (!now) return false;
  renamedOriginal_ = *now == document_.path() ? std::u16string() : std::move(*now);
  return true;
}

const std::u16string& DocumentFollower::watchPath() const {
  return renamedOriginal_.empty() ? document_.path() : renamedOriginal_;
}

std::uint8_t DocumentFollower::rotationFollowMode() const {
  return document_.followsOriginal() ? kFollowOriginalFile : kFollowPathname;
}

void DocumentFollower::setRotationFollowMode(std::uint8_t mode) {
  document_.setFollowsOriginal(mode == kFollowOriginalFile);
  // Back on the pathname, the watch looks at the path again, and its next look follows a new file there.
  if (!document_.followsOriginal()) renamedOriginal_.clear();
}

ObserveResult DocumentFollower::observeOffline(const PathObservation& observation) {
  ObserveResult answer;
  if (!observation.exists) {
    liveStatus_ = LiveStatus::Missing;
    report(document_, LiveEvent::Missing, answer);
    return answer;
  }
  // Coming back never switches files silently: another file under the path is a replacement.
  if (compareFileIdentity(document_.identity(), true, observation, document_.followsOriginal()) ==
      IdentityVerdict::Replaced) {
    return followReplacement();
  }
  if (!reopenAfterOffline()) {
    answer.changed = true;
    answer.retry = true;
    return answer;
  }
  liveStatus_ = LiveStatus::Live;
  report(document_, LiveEvent::NetworkBack, answer);
  return checkSize(observation, answer);
}

ObserveResult DocumentFollower::checkSize(const std::optional<PathObservation>& observation,
                                          ObserveResult answer) {
  std::uint64_t newSize = 0;
  if (document_.hasReadGate() && observation && observation->exists) {
    newSize = observation->size;  // a slow share is not asked again
  } else {
    auto measured = document_.followedSource().size();
    if (!measured) {
      if (liveStatus_ != LiveStatus::Unreadable) {
        liveStatus_ = LiveStatus::Unreadable;
        report(document_, LiveEvent::AccessLost, answer);
      }
      return answer;
    }
    newSize = *measured;
  }
  if (liveStatus_ == LiveStatus::Unreadable) {
    liveStatus_ = LiveStatus::Live;
    report(document_, LiveEvent::AccessRecovered, answer);
  }

  if (newSize > document_.size()) {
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
    answer.appended = newSize - document_.size();
    answer.changed = true;
    grow(newSize);
    return answer;
  }
  if (newSize < document_.size()) {
    ObserveResult truncated = onTruncated(newSize);
    truncated.changed = true;
    return truncated;
  }
  return answer;
}

ObserveResult DocumentFollower::grow(std::uint64_t newSize) {
  ObserveResult answer;
  const std::int64_t now = preciseNow();
  growth_.add(document_.size(), newSize, now);
  answer.appended = newSize - document_.size();
  appendedBytes_ += answer.appended;
  const std::uint64_t end = document_.growTo(newSize, now);
  captureTailSignature();
  document_.handGrowthToJob(end);
  if (PerfCounterBlock* counters = openPerfCounters()) {
    perfCount(counters->followGrowths);
    perfCount(counters->followBytes, answer.appended);
    perfGauge(counters->followEnd, document_.size());
  }
  answer.changed = true;
  return answer;
}

ObserveResult DocumentFollower::onTruncated(std::uint64_t newSize) {
  // A reset, not only a new end: a file rewritten to the same length or longer must lose every
  // remembered line too.
  document_.truncateTo(newSize);
  growth_.clear();
  captureTailSignature();
  // Whatever the file holds now was written after the truncation (copy and truncate): the alerts read it
  // from its start, as they read a replacement, unless it is too large to be new.
  document_.restartAfterFollowedChange(false);
  return {.changed = true, .restarted = true};
}

void DocumentFollower::captureTailSignature() {
  signaturePending_ = false;
  tailSignature_.clear();
  const std::uint64_t length =
      document_.sequential() ? 0 : std::min<std::uint64_t>(kTailSignatureBytes, document_.size());
  if (length == 0) return;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  auto read = document_.readSource().readAt(document_.size() - length, bytes);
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
  auto read = document_.readSource().readAt(document_.size() - length, bytes);
  if (!read) return {false, read.error().kind != ErrorKind::ShareBusy};
  return {*read == length && std::memcmp(bytes.data(), tailSignature_.data(), bytes.size()) == 0, true};
}

bool DocumentFollower::reopenAfterOffline() {
  if (document_.followedSource().size()) return true;
  auto reopened = FileSource::open(document_.path());
  if (!reopened) return false;
  auto identity = (*reopened)->identity();
  if (!identity) return false;
  if (!isEmptyIdentity(document_.identity()) && !isEmptyIdentity(*identity) &&
      !(document_.identity() == *identity))
    return false;
  document_.adoptReopenedSource(std::move(*reopened));
  return true;
}

ObserveResult DocumentFollower::followReplacement() {
  auto replacement = openReplacement(document_.followedSource(), document_.identity(), document_.path());
  if (!replacement) return {.retry = true};
  document_.leaveRenamedFileToAlerts();
  if (replacement->previous) replacedFiles_.push_back(std::move(*replacement->previous));
  document_.adoptReplacement(std::move(replacement->source), replacement->identity, replacement->size);
  renamedOriginal_.clear();
  growth_.clear();
  liveStatus_ = LiveStatus::Live;
  document_.setSourceStatus(LiveEvent::Replaced);
  captureTailSignature();
  document_.restartAfterFollowedChange(true);
  return {.changed = true, .restarted = true};
}

ObserveResult DocumentFollower::refresh(const std::optional<PathObservation>& observation) {
  ObserveResult answer = observe(document_.sequential() ? std::nullopt : observation);
  if (liveStatus_ == LiveStatus::Live && document_.recheckFallbackFormat()) answer.changed = true;
  document_.updateReadGate(liveStatus_ == LiveStatus::Offline);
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
