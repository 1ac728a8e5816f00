/*
 * Serves the decoded bytes of one archive entry, or of a whole compressed stream, at any offset,
 * although decoding only runs forward. Decoded bytes go into a window and are described by a queue
 * of steps; a read takes steps until it has what it wants, and only taken steps move knownEnd_. An
 * optional helper thread fills the queue ahead of the readers, otherwise the reading thread
 * decodes itself. One mutex guards the shared state, and the helper lets go of it only while it
 * decodes. A read behind the window reopens the archive and decodes again from the entry's start.
 * A recorded failure is kept, and later reads return it.
 */
#include "sources/archive/ArchiveStreamSource.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <exception>
#include <system_error>

#include "core/base/SaturatingAdd.h"
#include "core/system/NamedThread.h"
#include "sources/archive/ArchiveDiagnostics.h"

namespace qv {

namespace {

constexpr int kStreamRegularFile = 0100000;

// The read buffer may still hold a container entry's first bytes when its header is reached.
constexpr std::uint64_t kEntryStartAllowance = ArchiveReader::kBufferBytes;

// A tar under a filter: its entries share one compressed stream.
bool isFilteredTar(ArchiveKind kind) {
  return kind == ArchiveKind::TarGz || kind == ArchiveKind::TarZst || kind == ArchiveKind::TarXz ||
         kind == ArchiveKind::TarBz2 || kind == ArchiveKind::TarLz4;
}

}  // namespace

ArchiveStreamSource::ArchiveStreamSource(std::u16string path, ArchiveReadOptions options)
    : slot_(options.pool), path_(std::move(path)), options_(std::move(options)) {}

// The flag is set under the mutex so that the helper cannot miss it between its test and its wait.
// The lock ends before the join, because the helper needs the mutex to leave its wait; a step it
// is decoding is finished first.
ArchiveStreamSource::~ArchiveStreamSource() {
  if (!helper_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    helperEnding_ = true;
  }
  helperWake_.notify_all();
  helper_.join();
}

Result<std::unique_ptr<ArchiveStreamSource>> ArchiveStreamSource::open(std::u16string path,
                                                                       ArchiveReadOptions options,
                                                                       ArchiveFailure* failure) {
  ArchiveKind kind = archiveKindOfName(fileNamePart(path));
  if (kind == ArchiveKind::None) {
    return archiveFailureError(failure, ArchiveFailure::Unsupported, "not a supported archive name");
  }
  if (isContainerKind(kind) && options.entry.empty()) {
    // The caller's arguments are at fault here, not the archive, so the error's kind becomes
    // InvalidArgument.
    Error error = archiveFailureError(failure, ArchiveFailure::NotThere, "a container needs an entry");
    error.kind = ErrorKind::InvalidArgument;
    return error;
  }
  if (isCompressedStreamKind(kind) && !options.entry.empty()) {
    Error error = archiveFailureError(failure, ArchiveFailure::NotThere, "a stream has no entries");
    error.kind = ErrorKind::InvalidArgument;
    return error;
  }
  std::unique_ptr<ArchiveStreamSource> source(new ArchiveStreamSource(std::move(path), std::move(options)));
  // Tested before the file is opened, so a full pool costs no file access.
  if (!source->slot_.taken()) {
    return archiveFailureError(failure, ArchiveFailure::ReadersBusy, kArchiveReadersBusy);
  }
  source->kind_ = kind;
  source->targetEntry_ = source->options_.entry;
  // Declared after source, so on the error return it is unlocked before the source and its mutex
  // are destroyed.
  std::lock_guard lock(source->mutex_);
  if (auto opened = source->reopen(); !opened) {
    if (failure != nullptr) *failure = source->failure_;
    return opened.error();
  }
  if (failure != nullptr) *failure = ArchiveFailure::None;
  return source;
}

Status ArchiveStreamSource::fail(ArchiveFailure failure, const char* context, ErrorKind kind) {
  failure_ = failure;
  failedAt_ = knownEnd_;
  return makeError(kind, context);
}

Status ArchiveStreamSource::failFromLibrary(const char* context) {
  failure_ = libraryFailure();
  failedAt_ = knownEnd_;
  return makeError(archiveFailureErrorKind(failure_), context);
}

// archiveDecoderError reads and clears flags of the calling thread, so this must run once, on the
// thread whose library call failed. That may be the helper, without the lock.
ArchiveFailure ArchiveStreamSource::libraryFailure() {
  const ArchiveFailure failure = archiveDecoderError(*reader_);
  writeArchiveDiagnostic(u"archive: " + path_ + u": " + reader_->errorText());
  return failure;
}

// Only failure_ is kept, so the kind is derived from it again and the context of the first error
// is not repeated.
Error ArchiveStreamSource::keptFailure() const {
  return makeError(archiveFailureErrorKind(failure_), "archive source");
}

// Clears what belongs to the current entry; decodedTotal_, restartCount_ and entrySize_ stay. The
// helper must be paused, since it writes entryDecoded_ and the window's block outside the lock.
void ArchiveStreamSource::resetEntry() {
  window_.clear();
  steps_.clear();
  // Keeps the helper idle, even when reopening fails and leaves no reader; seekEntry clears it on
  // success alone.
  decoderDone_ = true;  // until the entry is found
  wantedEnd_ = 0;
  entryDecoded_ = 0;
  knownEnd_ = 0;
  lastRead_.reset();
  atEnd_ = false;
}

Status ArchiveStreamSource::reopen() {
  reader_.reset();
  resetEntry();
  archiveBytesRead_ = 0;
  FileIdentity seen;
  auto reader = openArchiveReader(path_, kind_, options_.cancelFlag, &seen, &failure_);
  if (!reader) return reader.error();
  reader_ = std::move(*reader);
  // The first open records the identity. rewind raises restartCount_ before it calls here, so each
  // later open is compared with that record.
  if (restartCount_ == 0) {
    identity_ = seen;
  } else if (seen != identity_) {
    // The file under the path is another archive now: none of its bytes may be served as this one's.
    return fail(ArchiveFailure::Changed, "archive replaced", ErrorKind::FileChanged);
  }
  return seekEntry(0);
}

// Walks headers forward to the first entry named targetEntry_, so of two entries with the same
// name the earlier one after the current position is taken. firstIndex is the archive-wide index
// of the next header, which makes the header limit count from the archive's start.
Status ArchiveStreamSource::seekEntry(std::uint64_t firstIndex) {
  std::uint64_t index = firstIndex;
  archive_entry* entry = nullptr;
  for (;;) {
    if (cancelRequested()) return fail(ArchiveFailure::Cancelled, "archive open", ErrorKind::Cancelled);
    int result = reader_->nextHeader(&entry);
    archiveBytesRead_ = reader_->bytesDelivered();
    if (result == ARCHIVE_EOF) return fail(ArchiveFailure::NotThere, "archive entry", ErrorKind::NotFound);
    // A header with a mere warning is still used; ARCHIVE_FAILED and ARCHIVE_FATAL lie below
    // ARCHIVE_WARN and end the walk.
    if (result < ARCHIVE_WARN) return failFromLibrary("archive header");
    if (isCompressedStreamKind(kind_)) {
      if (reader_->filterCode() != expectedFilterCode(kind_)) {
        return fail(ArchiveFailure::Unsupported, "not the compression its name says", ErrorKind::Unsupported);
      }
      break;
    }
    // With maxHeaders 3, the indexes 0, 1 and 2 pass and a fourth header fails, before its name is
    // converted.
    if (index + 1 > options_.limits.maxHeaders) {
      return fail(ArchiveFailure::SafetyLimit, "archive entries", ErrorKind::LimitExceeded);
    }
    auto name = archiveEntryName(entry, options_.limits.maxNameLength);
    if (name && *name == targetEntry_) {
      entryIndex_ = index;
      entryStreamStart_ = isFilteredTar(kind_) ? reader_->headerStreamOffset() : 0;
      break;
    }
    ++index;
  }
  if (archive_entry_is_encrypted(entry)) {
    return fail(ArchiveFailure::Encrypted, "archive entry encrypted", ErrorKind::Unsupported);
  }
  if (isContainerKind(kind_)) {
    if (archive_entry_filetype(entry) != kStreamRegularFile) {
      return fail(ArchiveFailure::NotThere, "archive entry is not a file", ErrorKind::NotFound);
    }
    if (archive_entry_size_is_set(entry)) entrySize_ = static_cast<std::uint64_t>(archive_entry_size(entry));
  }
  // The base for the entry's own expansion ratio: what the file gave up to here went into headers
  // and earlier entries.
  deliveredAtEntryStart_ = reader_->bytesDelivered();
  failure_ = ArchiveFailure::None;
  decoderDone_ = false;
  return ok();
}

// Makes one readData call and describes its outcome as steps: cut pieces of data, a step of 0
// bytes for the end, or a failure. It may run without the lock, so results go to the caller's
// vector and not to steps_.
void ArchiveStreamSource::decodeSteps(std::span<std::uint8_t> place, std::vector<DecodedStep>& steps) {
  const auto failWith = [&steps, this](ArchiveFailure failure, const char* context, ErrorKind kind) {
    DecodedStep step;
    step.failure = failure;
    step.error = makeError(kind, context);
    step.delivered = reader_->bytesDelivered();
    steps.push_back(std::move(step));
  };
  if (cancelRequested()) return failWith(ArchiveFailure::Cancelled, "archive read", ErrorKind::Cancelled);
  const std::int64_t got = reader_->readData(place.data(), place.size());
  if (got < 0) {
    const ArchiveFailure failure = libraryFailure();
    return failWith(failure, "archive_read_data", archiveFailureErrorKind(failure));
  }
  const std::uint64_t delivered = reader_->bytesDelivered();
  if (got == 0) {
    DecodedStep end;
    end.delivered = delivered;
    steps.push_back(std::move(end));
    return;
  }
  // The allowance for an entry's first bytes would let a bomb in a tar under a filter pass the ratio; the
  // ratio of the whole stream up to here holds it to the limit as a compressed log is held.
  const std::uint64_t streamConsumed = std::max<std::uint64_t>(delivered, 1);
  std::uint64_t consumed = delivered;
  // Example: 1,000,000 bytes delivered, 700,000 of them before the entry, gives 300,000, plus the
  // allowance of 262,144 makes 562,144 bytes. A member counted exactly needs no allowance.
  if (isContainerKind(kind_)) {
    consumed -= deliveredAtEntryStart_;
    if (!reader_->countsMemberBytesExactly()) consumed += kEntryStartAllowance;
  }
  // Avoids a division by zero when no byte is counted for the entry yet.
  consumed = std::max<std::uint64_t>(consumed, 1);
  for (auto left = static_cast<std::uint64_t>(got); left > 0;) {
    DecodedStep step;
    // Cuts at multiples of kDecodeStep within the entry, however much one call returned, so the
    // limits below are tested at the same offsets whether the decoder gives large or small pieces.
    step.bytes = std::min(left, kDecodeStep - entryDecoded_ % kDecodeStep);
    step.delivered = delivered;
    left -= step.bytes;
    entryDecoded_ += step.bytes;
    if (entryDecoded_ > options_.limits.maxEntrySize) {
      step.failure = ArchiveFailure::SafetyLimit;
      // The first ratio is the entry's own, the second that of the stream. An entry starting 900
      // MB into a tar stream, with 100 MB decoded from 2 MB delivered, has a stream ratio of 500.
      // Both divisions round down, so a ratio must exceed the limit by a whole unit to fail.
      step.error = makeError(ErrorKind::LimitExceeded, "archive uncompressed size");
    } else if (entryDecoded_ > kRatioFreeBytes &&
               (entryDecoded_ / consumed > options_.limits.maxExpansionRatio ||
                (entryStreamStart_ + entryDecoded_) / streamConsumed > options_.limits.maxExpansionRatio)) {
      step.failure = ArchiveFailure::SafetyLimit;
      step.error = makeError(ErrorKind::LimitExceeded, "archive expansion ratio");
    }
    const bool failed = step.failure != ArchiveFailure::None;
    steps.push_back(std::move(step));
    if (failed) return;
  }
}

// Decodes once and queues the steps. The lock is held on entry and again on return or throw. If
// decoding throws, nothing is committed or queued.
void ArchiveStreamSource::produce(std::unique_lock<std::mutex>& lock, bool byHelper) {
  std::span<std::uint8_t> place = window_.reserve(kDecodeStep);
  // A library call that fails drops what it decoded: it is asked for one step at a time.
  if (!reader_->givesBytesBeforeFailure()) place = place.first(std::min(place.size(), kDecodeStep));
  // The helper decodes outside the lock: readers copy only committed bytes, and nothing drops the
  // block being filled.
  if (byHelper) lock.unlock();
  std::vector<DecodedStep> decoded;
  try {
    decodeSteps(place, decoded);
  } catch (...) {
    if (byHelper) lock.lock();
    throw;
  }
  if (byHelper) lock.lock();
  for (DecodedStep& step : decoded) {
    window_.commit(step.bytes);
    if (step.bytes == 0 || step.failure != ArchiveFailure::None) decoderDone_ = true;
    steps_.push_back(std::move(step));
  }
}

// Example: with wantedEnd_ 100, knownEnd_ 10 and aheadBytes_ 20, asked is 30 and the limit 50, so
// the limit is at most twice aheadBytes_ past what was taken. With nothing asked for it is 30.
std::uint64_t ArchiveStreamSource::decodeLimit() const {
  // Ahead of what was asked for, and never far ahead of what was taken in, so that the window stays
  // bounded whatever a reader asks for.
  const std::uint64_t asked = std::min(wantedEnd_, saturatingAdd<std::uint64_t>(knownEnd_, aheadBytes_));
  return saturatingAdd<std::uint64_t>(std::max(asked, knownEnd_), aheadBytes_);
}

bool ArchiveStreamSource::helperHasWork() const {
  return helperMayRun_ && !decoderDone_ && window_.end() < decodeLimit();
}

void ArchiveStreamSource::helperLoop() {
  std::unique_lock lock(mutex_);
  helperStarted_ = true;
  for (;;) {
    helperWaiting_ = true;
    helperWake_.wait(lock, [this] { return helperEnding_ || helperHasWork(); });
    helperWaiting_ = false;
    if (helperEnding_) return;
    // Set before produce unlocks, so pauseHelper sees a decode in progress and waits for it.
    helperBusy_ = true;
    try {
      produce(lock, true);
    } catch (...) {
      // Thrown where the step is taken in, as if it had been decoded there.
      DecodedStep step;
      step.thrown = std::current_exception();
      steps_.push_back(std::move(step));
      decoderDone_ = true;
    }
    helperBusy_ = false;
    stepReady_.notify_all();
  }
}

// On return the helper is not decoding and starts nothing new, so the caller may replace reader_
// and clear the window. The wait gives up the lock meanwhile.
void ArchiveStreamSource::pauseHelper(std::unique_lock<std::mutex>& lock) {
  helperMayRun_ = false;
  stepReady_.wait(lock, [this] { return !helperBusy_; });
}

void ArchiveStreamSource::resumeHelper() {
  if (!helper_.joinable()) return;
  helperMayRun_ = true;
  helperWake_.notify_one();
}

void ArchiveStreamSource::askFor(std::uint64_t end) {
  if (end <= wantedEnd_) return;
  wantedEnd_ = end;
  wakeHelper(false);
}

void ArchiveStreamSource::wakeHelper(bool always) {
  // A helper woken for less than a block would only take one step and wait again.
  if (helperWaiting_ && (always || window_.end() + DecodedBlockWindow::kBlockBytes <= decodeLimit())) {
    helperWake_.notify_one();
  }
}

// Takes one step from the queue into the reader's view, decoding it first if there is none. Its
// failure is recorded here and not when it was decoded, so bytes queued before a failure are still
// served.
Status ArchiveStreamSource::takeStep(std::unique_lock<std::mutex>& lock) {
  if (steps_.empty()) {
    // A new helper thread may wait a while for a core: until it first runs, the reader decodes its
    // steps itself (under the lock, so that the helper cannot decode beside it) rather than wait too.
    if (helper_.joinable() && helperStarted_) {
      wakeHelper(true);
      // Cannot wait forever on an idle helper: with the queue empty the window ends at knownEnd_,
      // and decodeLimit lies at least a block beyond it. Callers do not come here after an end or
      // a kept failure.
      stepReady_.wait(lock, [this] { return !steps_.empty(); });
    } else {
      produce(lock, false);
    }
  }
  // Steps decoded in one go with an earlier one are not handed out once the cancel flag is set.
  if (cancelRequested()) {
    failure_ = ArchiveFailure::Cancelled;
    return makeError(ErrorKind::Cancelled, "archive read");
  }
  DecodedStep step = std::move(steps_.front());
  steps_.pop_front();
  if (step.thrown) {
    decoderDone_ = false;  // the next read tries again, as it would have here
    std::rethrow_exception(step.thrown);
  }
  knownEnd_ += step.bytes;
  decodedTotal_ += step.bytes;
  archiveBytesRead_ = step.delivered;
  wakeHelper(false);
  if (step.failure != ArchiveFailure::None) {
    failure_ = step.failure;
    // knownEnd_ already includes the failing step's bytes, so this is where that step began.
    failedAt_ = knownEnd_ - step.bytes;
    return step.error;
  }
  if (step.bytes == 0) atEnd_ = true;
  return ok();
}

// Drops old bytes but keeps windowKeep behind both knownEnd_ and the last read, and at most four
// times windowKeep in all. With keep 10, last read 12 and knownEnd_ 25, the cut is 2; at knownEnd_
// 50 the cap moves it to 10.
void ArchiveStreamSource::compact() {
  const std::uint64_t keep = options_.limits.windowKeep;
  if (knownEnd_ <= keep) return;
  std::uint64_t cut = knownEnd_ - keep;
  if (lastRead_) cut = std::min(cut, *lastRead_ > keep ? *lastRead_ - keep : 0);
  if (knownEnd_ > 4 * keep) cut = std::max(cut, knownEnd_ - 4 * keep);
  window_.dropBefore(std::min(cut, knownEnd_ - keep));
}

Status ArchiveStreamSource::rewind(std::unique_lock<std::mutex>& lock) {
  ++restartCount_;
  pauseHelper(lock);
  Status reopened = reopen();
  // Done after a failed reopen too: decoderDone_ is then still set, so the helper stays idle.
  resumeHelper();
  return reopened;
}

Result<std::uint64_t> ArchiveStreamSource::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
  std::unique_lock lock(mutex_);
  if (failure_ != ArchiveFailure::None) return keptFailure();
  // The rewind comes before askFor and lastRead_, because resetEntry clears both wantedEnd_ and
  // lastRead_.
  if (offset < window_.base()) {
    if (auto reopened = rewind(lock); !reopened) return reopened.error();
  }
  const std::uint64_t wanted = saturatingAdd<std::uint64_t>(offset, buffer.size());
  askFor(wanted);
  // The window may drop what lies well behind this read while it decodes toward it.
  lastRead_ = offset;
  while (!atEnd_ && knownEnd_ < wanted) {
    if (auto step = takeStep(lock); !step) return step.error();
    compact();
  }
  // The end was reached before the offset: a read past the end gives 0 bytes, not an error.
  if (offset >= knownEnd_) return std::uint64_t{0};
  // Bounded by knownEnd_, since the window may already hold bytes whose steps, and any failure,
  // are not taken yet.
  const std::size_t count = window_.copyOut(offset, knownEnd_, buffer);
  compact();
  return std::uint64_t{count};
}

Result<std::uint64_t> ArchiveStreamSource::decodeTo(std::uint64_t target) {
  std::unique_lock lock(mutex_);
  if (failure_ != ArchiveFailure::None) return keptFailure();
  askFor(target);
  while (!atEnd_ && knownEnd_ < target) {
    if (auto step = takeStep(lock); !step) return step.error();
    compact();
  }
  return knownEnd_;
}

Status ArchiveStreamSource::restart() {
  std::unique_lock lock(mutex_);
  if (failure_ != ArchiveFailure::None) return keptFailure();
  return rewind(lock);
}

// Goes on in the open reader without decoding again from the archive's start, so it finds only
// entries after the current one. A name that is not found leaves NotThere as the kept failure, and
// the source cannot be used for further reads.
Status ArchiveStreamSource::advanceToEntry(std::u16string name) {
  std::unique_lock lock(mutex_);
  if (!isContainerKind(kind_) || !reader_ || failure_ != ArchiveFailure::None || name.empty()) {
    return makeError(ErrorKind::InvalidArgument, "archive advance");
  }
  pauseHelper(lock);
  resetEntry();
  targetEntry_ = std::move(name);
  entrySize_.reset();
  Status found = seekEntry(entryIndex_ + 1);
  resumeHelper();
  return found;
}

// A later call only changes the distance for the running helper. The distance is at least one
// block, which takeStep relies on when it waits.
void ArchiveStreamSource::decodeAhead(std::uint64_t aheadBytes) {
  std::lock_guard lock(mutex_);
  aheadBytes_ = std::max<std::uint64_t>(aheadBytes, DecodedBlockWindow::kBlockBytes);
  if (helper_.joinable()) return;
  helperMayRun_ = true;
  try {
    helper_ = sys::startNamedThread("archive-reader", [this] { helperLoop(); });
  } catch (const std::system_error&) {
    // Without a helper the readers decode each step themselves, as before.
    helperMayRun_ = false;
  }
}

// Counts bytes again when they are decoded again after a restart, and runs on across entries.
std::uint64_t ArchiveStreamSource::decodedTotal() const {
  std::lock_guard lock(mutex_);
  return decodedTotal_;
}

std::uint32_t ArchiveStreamSource::restartCount() const {
  std::lock_guard lock(mutex_);
  return restartCount_;
}

// From the oldest byte still held to the end of what was taken; bytes the helper decoded ahead are
// left out.
std::pair<std::uint64_t, std::uint64_t> ArchiveStreamSource::decodedWindow() const {
  std::lock_guard lock(mutex_);
  return {window_.base(), knownEnd_};
}

bool ArchiveStreamSource::atEnd() const {
  std::lock_guard lock(mutex_);
  return atEnd_;
}

ArchiveFailure ArchiveStreamSource::failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

std::uint64_t ArchiveStreamSource::failedAt() const {
  std::lock_guard lock(mutex_);
  return failedAt_;
}

// The count as of the last step taken or header read, so it can lag behind a helper that is
// decoding ahead.
std::uint64_t ArchiveStreamSource::archiveBytesRead() const {
  std::lock_guard lock(mutex_);
  return archiveBytesRead_;
}

std::uint64_t ArchiveStreamSource::entryIndex() const {
  std::lock_guard lock(mutex_);
  return entryIndex_;
}

}  // namespace qv
