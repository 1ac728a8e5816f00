#include "sources/archive/ArchiveEntrySource.h"

#include <algorithm>
#include <tuple>

#include "core/base/SaturatingAdd.h"
#include "core/system/UsableCores.h"
#include "core/time/SteadyClock.h"
#include "sources/archive/IdleArchiveStreams.h"

namespace qv {

namespace {

bool lastingFailure(ArchiveFailure failure) {
  return failure != ArchiveFailure::None && failure != ArchiveFailure::Cancelled &&
         failure != ArchiveFailure::ReadersBusy;
}

void raise(std::atomic<std::uint64_t>& value, std::uint64_t to) {
  std::uint64_t current = value.load();
  while (current < to && !value.compare_exchange_weak(current, to)) {
  }
}

// The failures that come from the entry's bytes themselves: every pass stops at the same place.
bool stopsForGood(ArchiveFailure failure) {
  return failure == ArchiveFailure::Damaged || failure == ArchiveFailure::SafetyLimit;
}

Error unreadable() {
  return makeError(ErrorKind::InvalidData, "archive entry unreadable");
}

}  // namespace

ArchiveEntrySource::ArchiveEntrySource(std::shared_ptr<Shared> shared)
    : FileSource(UniqueHandle{}, false), shared_(std::move(shared)) {
  IdleArchiveStreams::add(this);
}

ArchiveEntrySource::~ArchiveEntrySource() {
  IdleArchiveStreams::remove(this);
  std::lock_guard lock(mutex_);
  dropStream();
}

void ArchiveEntrySource::dropStream() {
  stream_.reset();
  holdsStream_.store(false);
}

bool ArchiveEntrySource::releaseIfIdleSince(std::int64_t idleBefore) {
  std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock() || !stream_ || lastUse_.load() > idleBefore) return false;
  bookkeep();
  dropStream();
  return true;
}

std::unique_ptr<ArchiveEntrySource> makeArchiveEntrySource(const CompressedMemberRef& member,
                                                           const ArchiveLimits& limits) {
  auto shared = std::make_shared<ArchiveEntrySource::Shared>();
  shared->member = member;
  shared->limits = limits;
  shared->identity = member.identity;
  if (auto file = FileSource::open(member.archivePath)) {
    if (auto created = (*file)->creationTime()) shared->creationTime = *created;
    if (auto written = (*file)->lastWriteTime()) shared->lastWriteTime = *written;
  }
  return std::make_unique<ArchiveEntrySource>(std::move(shared));
}

Status ArchiveEntrySource::ensureStream() {
  if (stream_) return ok();
  if (shared_->closed.load()) return makeError(ErrorKind::Cancelled, "archive entry closed");
  {
    std::lock_guard state(shared_->stateMutex);
    if (shared_->failure != ArchiveFailure::None && !shared_->stopped) return unreadable();
  }
  ArchiveReadOptions options;
  options.entry = shared_->member.entry;
  options.limits = shared_->limits;
  // Shares the block's ownership, so the flag outlives every stream that reads it.
  options.cancelFlag = ArchiveCancelFlag(shared_, &shared_->closed);
  options.pool = ArchivePool::Tab;
  ArchiveFailure failure = ArchiveFailure::None;
  lastUse_.store(steadyNowNs());
  auto opened = ArchiveStreamSource::open(shared_->member.archivePath, options, &failure);
  // Every place taken: a tab reader idle for a while gives its place up, else this one waits its turn.
  if (!opened && failure == ArchiveFailure::ReadersBusy && IdleArchiveStreams::freeOne(this)) {
    opened = ArchiveStreamSource::open(shared_->member.archivePath, std::move(options), &failure);
  }
  if (!opened) {
    if (lastingFailure(failure)) {
      std::lock_guard state(shared_->stateMutex);
      endAt(failure, shared_->decodedHigh.load());
    }
    return opened.error();
  }
  {
    std::lock_guard identityLock(shared_->identityMutex);
    const FileIdentity& seen = (*opened)->identity();
    if (isIdentityKnown(shared_->identity) && isIdentityKnown(seen) && seen != shared_->identity) {
      std::lock_guard state(shared_->stateMutex);
      shared_->failure = ArchiveFailure::None;
      endAt(ArchiveFailure::Changed, shared_->decodedHigh.load());
      shared_->stopped = false;  // no later pass may serve another archive's bytes as this entry's
      return makeError(ErrorKind::FileChanged, "archive replaced");
    }
    shared_->identity = seen;
  }
  if (auto claimed = (*opened)->entrySize()) {
    std::lock_guard state(shared_->stateMutex);
    if (!shared_->headerSizeKnown) {
      shared_->headerSize = *claimed;
      shared_->headerSizeKnown = true;
    }
  }
  stream_ = std::move(*opened);
  // On one core the helper would only take turns with the reader.
  if (sys::usableCores() > 1) stream_->decodeAhead(kDecodeAheadBytes);
  holdsStream_.store(true);
  seenDecoded_ = 0;
  seenRestarts_ = 0;
  shared_->streamOpens.fetch_add(1);
  return ok();
}

void ArchiveEntrySource::bookkeep(bool countRestarts) {
  if (!stream_) return;
  std::uint64_t decoded = stream_->decodedTotal();
  shared_->decodedTotal.fetch_add(decoded - seenDecoded_);
  seenDecoded_ = decoded;
  std::uint32_t restarts = stream_->restartCount();
  if (countRestarts) shared_->restarts.fetch_add(restarts - seenRestarts_);
  seenRestarts_ = restarts;
  auto [base, end] = stream_->decodedWindow();
  raise(shared_->decodedHigh, end);
  ArchiveFailure failure = stream_->failure();
  {
    std::lock_guard state(shared_->stateMutex);
    if (stream_->atEnd() && failure == ArchiveFailure::None && !shared_->complete) {
      shared_->completeSize = end;
      shared_->complete = true;
    }
    // A pass begun again from the start may fail short of what an earlier pass showed: the entry ends
    // at the furthest it was read, not where this pass stood, so that nothing shown seems truncated.
    if (lastingFailure(failure))
      endAt(failure, stopsForGood(failure) ? stream_->failedAt() : shared_->decodedHigh.load());
  }
  lastUse_.store(steadyNowNs());
  // A stream that failed is of no further use; dropping it frees its pool place, and the block's
  // failure answers every later read.
  if (failure != ArchiveFailure::None) dropStream();
}

Status ArchiveEntrySource::decodeForward(std::uint64_t target) {
  if (const std::optional<std::uint64_t> end = stoppedEnd()) target = std::min(target, *end);
  auto reached = stream_->decodeTo(target);
  bookkeep();
  if (!reached) return reached.error();
  return ok();
}

void ArchiveEntrySource::endAt(ArchiveFailure failure, std::uint64_t end) {
  if (shared_->failure != ArchiveFailure::None) return;
  shared_->failure = failure;
  if (shared_->complete) return;
  // No pass is tried again after a lasting failure: the entry ends where reading stopped, so that the
  // tab says why instead of waiting for more. Only the entry's own bytes fail again at the same place,
  // so only then may a new pass serve what came before.
  shared_->stopped = stopsForGood(failure);
  shared_->complete = true;
  shared_->completeSize = end;
}

std::optional<std::uint64_t> ArchiveEntrySource::stoppedEnd() const {
  std::lock_guard state(shared_->stateMutex);
  if (!shared_->stopped) return std::nullopt;
  return shared_->completeSize;
}

Result<std::uint64_t> ArchiveEntrySource::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
  std::lock_guard lock(mutex_);
  const bool stoppedBefore = stoppedEnd().has_value();
  auto read = readOnce(offset, buffer);
  // The read that met the stop is served as the ones after it are: up to where decoding stopped.
  if (!read && !stoppedBefore && stoppedEnd()) return readOnce(offset, buffer);
  return read;
}

Result<std::uint64_t> ArchiveEntrySource::readOnce(std::uint64_t offset, std::span<std::uint8_t> buffer) {
  // Past where decoding stopped there is nothing; before it, a new pass serves the bytes again.
  if (const std::optional<std::uint64_t> end = stoppedEnd()) {
    if (offset >= *end) return std::uint64_t{0};
    buffer = buffer.first(static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), *end - offset)));
  }
  if (auto ready = ensureStream(); !ready) return ready.error();
  if (decodeLimit_ == 0 || buffer.empty()) {
    auto read = stream_->readAt(offset, buffer);
    bookkeep();
    return read;
  }
  auto [base, end] = stream_->decodedWindow();
  if (offset < base) {
    auto restarted = stream_->restart();
    bookkeep();
    if (!restarted) return restarted.error();
    std::tie(base, end) = stream_->decodedWindow();
  }
  if (!stream_->atEnd()) {
    std::uint64_t wanted = offset + buffer.size();
    std::uint64_t reach = end + decodeLimit_;
    if (wanted > reach) {
      if (auto forward = decodeForward(reach); !forward) return forward.error();
      if (!stream_) return unreadable();
      std::tie(base, end) = stream_->decodedWindow();
      if (!stream_->atEnd() && end < wanted) {
        return makeError(ErrorKind::ShareBusy, kArchiveDecodingAhead);
      }
    }
  }
  auto read = stream_->readAt(offset, buffer);
  bookkeep();
  return read;
}

Result<std::unique_ptr<FileSource>> ArchiveEntrySource::duplicate() {
  return std::unique_ptr<FileSource>(new ArchiveEntrySource(shared_));
}

Result<std::uint64_t> ArchiveEntrySource::size() {
  std::lock_guard state(shared_->stateMutex);
  if (shared_->complete) return shared_->completeSize;
  // Until the end has been decoded the size grows like a growing log's.
  return shared_->decodedHigh.load();
}

bool ArchiveEntrySource::isComplete() const {
  std::lock_guard state(shared_->stateMutex);
  return shared_->complete;
}

std::optional<std::uint64_t> ArchiveEntrySource::headerSize() const {
  std::lock_guard state(shared_->stateMutex);
  if (!shared_->headerSizeKnown) return std::nullopt;
  return shared_->headerSize;
}

Result<FileIdentity> ArchiveEntrySource::identity() {
  std::lock_guard lock(shared_->identityMutex);
  return shared_->identity;
}

Result<std::u16string> ArchiveEntrySource::currentPath() {
  return shared_->member.archivePath;
}

Result<std::int64_t> ArchiveEntrySource::creationTime() {
  return shared_->creationTime;
}

Result<std::int64_t> ArchiveEntrySource::lastWriteTime() {
  return shared_->lastWriteTime;
}

Result<std::uint64_t> ArchiveEntrySource::advance(std::uint64_t maxBytes) {
  if (!isComplete()) {
    std::lock_guard lock(mutex_);
    if (auto ready = ensureStream(); !ready) return ready.error();
    auto [base, end] = stream_->decodedWindow();
    const std::uint64_t target = saturatingAdd<std::uint64_t>(end, maxBytes);
    // A stop is the entry's end, not a failure of this step.
    if (auto forward = decodeForward(target); !forward && !stoppedEnd()) return forward.error();
  }
  return size();
}

void ArchiveEntrySource::releaseStream() {
  std::lock_guard lock(mutex_);
  dropStream();
}

void ArchiveEntrySource::setDecodeLimit(std::uint64_t bytes) {
  std::lock_guard lock(mutex_);
  decodeLimit_ = bytes;
}

ArchiveFailure ArchiveEntrySource::readStopped() const {
  std::lock_guard state(shared_->stateMutex);
  return shared_->failure;
}

void ArchiveEntrySource::cancel() {
  shared_->closed.store(true);
}

Status ArchiveEntrySource::prepare(ArchiveFailure* failure) {
  std::lock_guard lock(mutex_);
  Status result = ensureStream();
  if (result) result = decodeForward(1);
  if (result) {
    if (failure != nullptr) *failure = ArchiveFailure::None;
    return result;
  }
  if (failure != nullptr) {
    if (result.error().kind == ErrorKind::ShareBusy) {
      *failure = ArchiveFailure::ReadersBusy;
    } else if (result.error().kind == ErrorKind::Cancelled) {
      *failure = ArchiveFailure::Cancelled;
    } else {
      std::lock_guard state(shared_->stateMutex);
      *failure = shared_->failure;
    }
  }
  return result;
}

}  // namespace qv
