/*
 * Holds one open document: its source, the block cache and scanner that read it, its format and
 * the background job that indexes its lines. open binds the source, detects encoding and format
 * from a sample, then creates the job; later changes of format or encoding go through detectFormat
 * and are handed to that job under its mutex. Raised generation and format revision numbers tell
 * jobs that their work is out of date. For network files and archive entries the scanner reads
 * through a gate where one could be made. teardown undoes all this in an order set by who borrows
 * from whom.
 */
#include "documents/session/DocumentSession.h"

#include <algorithm>

#include "core/diagnostics/PerfCounters.h"
#include "core/tasks/TaskExecutor.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeValue.h"
#include "formats/profile/FormatContext.h"
#include "sources/file/PathHelpers.h"
#include "sources/probe/SourceSample.h"
#include "sources/status/LineEndings.h"

namespace qv {

namespace {

// The readers of a session that has no source yet read nothing.
class NoBytes final : public ByteSource {
 public:
  Result<std::uint64_t> readAt(std::uint64_t, std::span<std::uint8_t>) override { return std::uint64_t{0}; }
};

NoBytes& noBytes() {
  static NoBytes instance;
  return instance;
}

// A format selection packs the kind into bits 0 to 15, the explicit flag into bit 16 and the extra
// byte into bits 24 to 31; 0x10026 is kind 0x26 with the flag set.
constexpr std::uint64_t kExplicitBit = 16;
constexpr std::uint64_t kExtraShift = 24;
constexpr std::uint32_t kCustomViewAs = 0x10026;

}  // namespace

// follow_ is built from options_, so options_ must stay declared before it. The readers are made
// at once over noBytes, so scanner_ exists before open.
DocumentSession::DocumentSession(std::uint32_t id, std::u16string path, DocumentOptions options)
    : id_(id),
      path_(std::move(path)),
      options_(std::move(options)),
      liveState_(std::make_shared<DocumentLiveState>()),
      follow_(*this, options_.growthSamples),
      timeLookups_([this] { return timedDocument(); }) {
  makeReaders();
}

DocumentSession::~DocumentSession() {
  teardown();
}

std::uint64_t DocumentSession::scannerLineLength() const {
  // The cap applies to maxLineLength; below it the result is raised to lineLimit, so a
  // maxLineLength of 1000 with a lineLimit of 16384 gives 16384.
  if (options_.maxLineLength > kMaxScannerLine) return kMaxScannerLine;
  return std::max(options_.maxLineLength, options_.lineLimit);
}

void DocumentSession::makeReaders() {
  // The scanner borrows the block reader, which borrows the source: drop them in that order.
  scanner_.reset();
  blocks_ = std::make_unique<BlockCache>(source_ ? &readSource() : static_cast<ByteSource*>(&noBytes()),
                                         options_.blockSize, options_.blockCount);
  scanner_ = std::make_unique<LineScanner>(*blocks_, scannerLineLength());
  scanner_->reset(encoding_, size_);
}

std::u16string DocumentSession::currentRealPath() const {
  if (!source_ || sequential_) return {};
  auto path = source_->currentPath();
  return path ? std::move(*path) : std::u16string();
}

// Whether size_ already covers all that an archive entry decodes to. Extraction still running
// gives false, and so does a finished entry of 5000 bytes while size_ is 4096. An extraction that
// stopped on a failure is judged by its size in the same way, and a size that cannot be read
// counts as whole.
bool DocumentSession::decodedWhole() const {
  if (!source_ || !sequential_) return true;
  if (!source_->isComplete() && source_->readStopped() == ArchiveFailure::None) return false;
  const Result<std::uint64_t> decoded = source_->size();
  return !decoded || *decoded <= size_;
}

// A failed return can leave source_ bound, so openVirtual and createDocumentSession call teardown
// before passing the error on.
Status DocumentSession::open(std::unique_ptr<FileSource> source, TaskExecutor* executor,
                             ChangeCallback onChanged) {
  if (!source) return makeError(ErrorKind::InvalidArgument, "DocumentSession::open: no source");
  readGate_.reset();
  source_ = std::move(source);
  sequential_ = source_->isArchiveEntry();
  // An entry still being extracted is decoded far enough for its sample before it is measured.
  if (sequential_ && !source_->isComplete()) (void)source_->advance(kOnDemandSampleLimit);

  auto identity = source_->identity();
  if (!identity) return identity.error();
  auto size = source_->size();
  if (!size) return size.error();
  identity_ = *identity;
  openedFile_ = {identity_, {}, false};
  if (!sequential_) {
    openedFile_.realPath = currentRealPath();
    auto named = canonicalPath(path_);
    openedFile_.throughLink = named && named->isReparsePoint;
  }
  size_ = *size;
  executor_ = executor;
  onChanged_ = std::move(onChanged);
  // gated_ must be set before bindSource and cacheFileTimes, which test it; the cached times must
  // in turn be there before detectFormat, which asks fileTimes for the last write.
  gated_ = !sequential_ && classifyPathLocation(path_) == PathLocation::Network;

  bindSource();
  cacheFileTimes();
  detectFormat();
  // bindSource made the scanner with the encoding held before detection, so it is reset with the
  // detected one; dataStart is read only after that.
  scanner_->reset(encoding_, size_);
  // Only a file that was almost empty when its format was chosen gets a second choice later.
  fallbackRechecked_ = size_ >= scanner_->dataStart() + kRedetectAfterBytes;

  // Equal times mean no growth yet, which is how fileTimes tells whether lastGrowthAt_ may stand
  // for the last write.
  openedAt_ = preciseNow();
  lastGrowthAt_ = openedAt_;
  follow_.captureTailSignature();

  job_ = std::make_shared<Job>(id_, onChanged_);
  opened_ = true;
  restartIndex(liveAlertStart(), true);
  return ok();
}

Result<std::unique_ptr<DocumentSession>> DocumentSession::openVirtual(std::uint32_t id,
                                                                      std::unique_ptr<FileSource> source,
                                                                      DocumentOptions options,
                                                                      TaskExecutor* executor,
                                                                      ChangeCallback onChanged) {
  if (!source || !source->isArchiveEntry() || !options.archiveMember) {
    return makeError(ErrorKind::InvalidArgument, "DocumentSession::openVirtual");
  }
  // Read before `options` is moved into the session.
  std::u16string displayPath = options.archiveMember->displayPath();
  auto session = std::make_unique<DocumentSession>(id, std::move(displayPath), std::move(options));
  if (auto opened = session->open(std::move(source), executor, std::move(onChanged)); !opened) {
    session->teardown();
    return opened.error();
  }
  return session;
}

Result<std::unique_ptr<DocumentSession>> createDocumentSession(std::uint32_t id, std::u16string_view path,
                                                               DocumentOptions options,
                                                               TaskExecutor* executor,
                                                               DocumentSession::ChangeCallback onChanged) {
  std::u16string full = fullPathName(path);
  auto source = FileSource::open(full);
  if (!source) return source.error();
  auto session = std::make_unique<DocumentSession>(id, std::move(full), std::move(options));
  if (auto opened = session->open(std::move(*source), executor, std::move(onChanged)); !opened) {
    session->teardown();
    return opened.error();
  }
  return session;
}

void DocumentSession::teardown() {
  // A null liveState_ marks a finished teardown, so the destructor may run it again after a failed
  // open. `closed` is stored first, so that stillCurrent already refuses commits while the rest is
  // taken down.
  if (!liveState_) return;
  liveState_->closed.store(1, std::memory_order_release);
  if (source_ && sequential_) source_->cancel();
  if (job_) {
    job_->stop->store(true, std::memory_order_release);
    // A step still running keeps the job alive but must no longer reach the window.
    std::lock_guard lock(job_->mutex);
    job_->notify = nullptr;
    job_->pendingSource.reset();
  }
  stopBackgroundJobs();
  rotationKeep_.releaseHeld();
  // timedDocument gives out source_ as a plain pointer, so the lookups are torn down while the
  // source still exists.
  timeLookups_.teardown();
  onChanged_ = nullptr;
  columnJob_.reset();
  scratch_ = {};
  job_.reset();
  markupCache_ = {};
  rowLayouts_.clear();
  columnCache_ = {};
  rateMeter_.reset();
  follow_.clear();
  rotationKeep_.releaseHeld();
  detected_ = {};
  liveState_.reset();
  format_.reset();
  // Borrowers go before what they borrow: the scanner uses the blocks, the blocks read through the
  // gate, and the gate holds a pointer to the source.
  scanner_.reset();
  blocks_.reset();
  readGate_.reset();
  source_.reset();
  opened_ = false;
}

// Puts a gate before the source of a network file or archive entry, built from the source and a
// duplicate of it. Without an executor, or when duplicating fails, readGate_ stays null and
// readSource falls back to the source itself. makeReaders comes last because it asks readSource
// what to read.
void DocumentSession::bindSource() {
  readGate_.reset();
  if ((gated_ || sequential_) && executor_ && source_) {
    if (auto duplicate = source_->duplicate()) {
      if (sequential_) (*duplicate)->setDecodeLimit(kArchiveDecodeLimit);
      // The gate's callback captures copies, not `this`, so it does not depend on the session's
      // lifetime.
      ChangeCallback callback = onChanged_;
      const std::uint32_t id = id_;
      readGate_ =
          std::make_unique<AsyncReadGate>(source_.get(), std::move(*duplicate), executor_, [callback, id] {
            if (callback) callback(id);
          });
      readGate_->setKnownSize(size_);
      readGate_->setOffline(follow_.liveStatus() == LiveStatus::Offline);
      readGate_->setAlwaysGate(sequential_);
    }
  }
  makeReaders();
}

ByteSource& DocumentSession::readSource() {
  if (readGate_) return *readGate_;
  if (source_) return *source_;
  return noBytes();
}

Result<std::unique_ptr<FileSource>> DocumentSession::duplicateSource() {
  if (!source_) return Error{ErrorKind::NotFound, 0, "DocumentSession::duplicateSource: no source"};
  auto duplicate = source_->duplicate();
  if (duplicate && sequential_) (*duplicate)->setDecodeLimit(kArchiveDecodeLimit);
  return duplicate;
}

void DocumentSession::cacheFileTimes() {
  if (!gated_ || !source_) return;
  creationTime_.reset();
  lastWriteTime_.reset();
  if (auto t = source_->creationTime(); t && *t != 0) creationTime_ = *t;
  if (auto t = source_->lastWriteTime(); t && *t != 0) lastWriteTime_ = *t;
}

FileTimes DocumentSession::fileTimes() {
  FileTimes times;
  if (gated_) {
    // A slow share is not asked again: growth seen since opening stands for the last write.
    times.creation = creationTime_;
    // Opened at 100 with no growth, the cached last write is given; after growth at 250, the
    // answer is 250.
    times.lastWrite = lastGrowthAt_ > openedAt_ ? std::optional<std::int64_t>(lastGrowthAt_) : lastWriteTime_;
    return times;
  }
  if (!source_) return times;
  if (auto t = source_->creationTime(); t && *t != 0) times.creation = *t;
  if (auto t = source_->lastWriteTime(); t && *t != 0) times.lastWrite = *t;
  return times;
}

TimedDocument DocumentSession::timedDocument() const {
  TimedDocument document;
  document.documentId = id_;
  document.notify = onChanged_;
  document.liveState = liveState_;
  document.source = source_.get();
  document.executor = executor_;
  document.generation = generation_;
  document.formatRevision = formatRevision_;
  document.format = format_;
  document.encoding = encoding_;
  document.lineLimit = options_.lineLimit;
  document.timeIndexLimit = options_.timeIndexLimit;
  document.dataStart = scanner_ ? scanner_->dataStart() : 0;
  document.dataEnd = scanner_ ? scanner_->dataEnd() : 0;
  return document;
}

std::u16string DocumentSession::fileName() const {
  const auto slash = path_.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path_ : path_.substr(slash + 1);
}

std::uint64_t DocumentSession::memoryUse() const {
  std::uint64_t bytes = blocks_ ? blocks_->heldBytes() : 0;
  bytes += follow_.growth().memoryBytes();
  bytes += lineIndexState().memoryBytes;
  return bytes;
}

void DocumentSession::raiseGeneration() {
  ++generation_;
  // Layouts were measured over bytes that may now mean something else.
  rowLayouts_.clear();
  // Published for the jobs: stillCurrent now fails for work begun under the old number.
  if (liveState_) liveState_->generation.store(generation_, std::memory_order_release);
}

void DocumentSession::raiseFormatRevision() {
  ++formatRevision_;
  if (liveState_) liveState_->formatRevision.store(formatRevision_, std::memory_order_release);
}

void DocumentSession::forgetMarkupState() {
  markupCache_ = {};
}

// Replaces encoding_, detected_ and format_ but leaves the scanner, the job and the generation
// alone: a caller that accepts a new encoding must reset the scanner, and one that keeps the old
// encoding must put it back, as setFormat does.
void DocumentSession::detectFormat() {
  if (!source_) return;
  // Read from the source itself, not through the gate: the sample is what the document is shown with.
  const SourceSample sample = readSourceSample(*source_, sampleSizeFor(size_, sequential_));
  const EncodingSample decoded =
      detectEncoding(sample.view(), static_cast<EncodingChoice>(options_.encoding));
  FormatContextOptions contextOptions{options_.customDelimiter, options_.customHeader,
                                      options_.customPattern};
  // Times without a year are placed before the file's last write.
  if (auto written = fileTimes().lastWrite) contextOptions.referenceTime = *written;
  detected_ = resolveDocumentFormat(options_, path_, decoded.head, decoded.tail);
  encoding_ = decoded.encoding;
  format_ = makeDocumentFormatContext(detected_, decoded.head, contextOptions);
  lineEndings_ = std::u16string(lineEndingLabelOf(decoded.head, decoded.tail));
  raiseFormatRevision();
}

std::u16string DocumentSession::formatIdText() const {
  return qv::formatIdText(detected_.format);
}

std::uint32_t DocumentSession::formatSelection() const {
  // Kind 5, explicit, with extra 2 gives 0x02010005; setFormat takes the same three parts out
  // again.
  return static_cast<std::uint32_t>(options_.formatKind) |
         (options_.formatExplicit ? 1u << kExplicitBit : 0u) |
         (static_cast<std::uint32_t>(options_.formatExtra) << kExtraShift);
}

void DocumentSession::giveFormatToJob() {
  if (!job_) return;
  std::lock_guard lock(job_->mutex);
  job_->format = format_;
}

void DocumentSession::setFormat(std::uint32_t selection) {
  options_.formatKind = static_cast<FormatKind>(selection & 0xFFFF);
  options_.formatExplicit = ((selection >> kExplicitBit) & 0xFF) != 0;
  options_.formatExtra = static_cast<std::uint8_t>(selection >> kExtraShift);
  if (!options_.formatExplicit) viewAsOverridesConfiguration_ = false;
  // Changing the format never changes the encoding.
  const TextEncoding remembered = encoding_;
  detectFormat();
  // With the encoding put back, line offsets and the index still hold, so neither the scanner nor
  // the generation is touched.
  encoding_ = remembered;
  forgetMarkupState();
  giveFormatToJob();
  kickJob();
}

void DocumentSession::useCustomFormat(std::u16string profileKey) {
  // Stored first, because setFormat resolves the format at once.
  options_.customFormatName = std::move(profileKey);
  setFormat(kCustomViewAs);
}

void DocumentSession::setViewAsFormat(FormatKind kind) {
  setFormat(static_cast<std::uint32_t>(kind) | 1u << kExplicitBit);
}

void DocumentSession::setAutomaticFormat() {
  // A requested format left in place would still count as a choice by hand in sessionFormatChoice.
  // The mask turns 0x02010005 into 0x02000005: kind and extra stay, the flag goes.
  options_.requestedFormat.reset();
  setFormat(formatSelection() & ~(0xFFu << kExplicitBit));
}

void DocumentSession::onCustomFormatsChanged(std::shared_ptr<CustomFormatStore> store) {
  options_.customFormats = std::move(store);
  // An explicit choice that is not a custom format does not depend on the store and is left alone.
  if (!options_.formatExplicit || detected_.format.kind == kFormatCustom) setFormat(formatSelection());
}

bool DocumentSession::reapplyFormat() {
  const FormatReference before = formatReference();
  const bool wasExplicit = options_.formatExplicit;
  setFormat(formatSelection());
  if (wasExplicit && options_.formatExplicit) viewAsOverridesConfiguration_ = true;
  return !sameFormat(before, formatReference());
}

bool DocumentSession::reapplyFolderConfig() {
  if (!opened_ || !options_.folderConfiguration) return false;
  return reapplyFormat();
}

bool DocumentSession::setCustomPattern(std::u16string pattern) {
  if (pattern == options_.customPattern) return false;
  options_.customPattern = std::move(pattern);
  // The pattern is kept even where false is returned; it takes effect at the next detection.
  if (!opened_ || detected_.format.kind != kFormatPattern) return false;
  setFormat(formatSelection());
  return true;
}

void DocumentSession::setEncoding(std::uint8_t encoding) {
  options_.encoding = encoding;
  const TextEncoding before = scanner_->encoding();
  const auto chosenFormat = format_;
  const DetectedFormat chosenChoice = detected_;
  detectFormat();
  // Under an explicit choice a new encoding must not change the format, so context and choice are
  // put back. The revision is raised again because detectFormat raised it for the context now
  // dropped.
  if (options_.formatExplicit) {
    format_ = chosenFormat;
    detected_ = chosenChoice;
    raiseFormatRevision();
  }
  giveFormatToJob();
  if (encoding_ == before) return;
  // From here the same bytes may split into different lines. The scanner is reset first since
  // liveAlertStart reads through it, and the generation is raised before restartIndex copies it to
  // the job; false keeps the job's source, as the file is the same.
  scanner_->reset(encoding_, size_);
  raiseGeneration();
  reportLiveEvent(static_cast<std::uint8_t>(LiveEvent::FormatChanged));
  forgetMarkupState();
  restartIndex(liveAlertStart(), false);
}

std::uint64_t DocumentSession::tailStartFor(std::uint64_t start, std::uint64_t end) {
  // Needs `end` at or after `start`, as restartIndex ensures, or the unsigned difference would
  // wrap. Past the limit the tail begins at the last line, looked up from one unit before the end
  // so that a final terminator does not lead to the empty line after it. A failed lookup falls
  // back to the start.
  if (end - start <= kTailFromStartLimit || sequential_) return start;
  auto last = scanner_->lineStartOf(end - scanner_->unitSize());
  return last ? *last : start;
}

void DocumentSession::restartIndex(std::uint64_t alertPosition, bool newSource) {
  rateMeter_.reset();
  if (!job_) return;
  const std::uint64_t start = scanner_->dataStart();
  const std::uint64_t end = std::max(scanner_->dataEnd(), start);
  const std::uint64_t tailStart = tailStartFor(start, end);
  // The duplicate and the tail start are worked out before the lock, so file access does not hold
  // up a step waiting for the mutex.
  std::unique_ptr<FileSource> duplicate;
  if (newSource && source_) {
    if (auto made = source_->duplicate()) duplicate = std::move(*made);
  }
  {
    std::lock_guard lock(job_->mutex);
    job_->generation = generation_;
    if (newSource) {
      job_->pendingSource = std::move(duplicate);
      job_->sourceHandedOver = true;
    }
    job_->encoding = encoding_;
    job_->format = format_;
    job_->dataEnd = end;
    job_->lineLimit = options_.lineLimit;
    job_->identity = identity_;
    job_->tailStart = tailStart;
    // A file whose end is past fullIndexLimit, 17179869184 by default, has its head indexed only
    // after requestFullIndex.
    job_->headWanted = options_.fullIndexLimit >= end || fullIndexRequested_;
    job_->head = SparseLineIndex(end < Job::kLargeHeadFrom ? Job::kStride : Job::kLargeHeadStride);
    job_->head.reset(start);
    job_->tail = SparseLineIndex(Job::kStride);
    job_->tail.reset(tailStart);
    job_->alertPosition = alertPosition;
    job_->changed = true;
  }
  if (PerfCounterBlock* counters = openPerfCounters()) {
    perfGauge(counters->followEnd, end);
    perfGauge(counters->indexGauges[0], tailStart);
  }
  kickJob();
}

void DocumentSession::kickJob() {
  Job::kick(job_, executor_);
}

std::optional<std::uint64_t> DocumentSession::lineNumberAt(std::uint64_t position) {
  if (!job_ || position > scanner_->dataEnd()) return std::nullopt;
  LineCheckpoint checkpoint;
  std::uint64_t linesBefore = 0;
  {
    // The checkpoint is copied out under the lock; the counting below reads the file and runs
    // without it.
    std::lock_guard lock(job_->mutex);
    if (job_->generation != generation_) return std::nullopt;
    const SparseLineIndex* index = &job_->head;
    if (position < job_->tailStart) {
      const std::uint64_t headScanned = job_->head.state().position;
      if (headScanned <= position && headScanned < job_->tailStart) return std::nullopt;
    } else {
      // From tailStart on both parts are needed: the head scanned up to tailStart, for the lines
      // before it, and the tail scanned up to the position.
      if (job_->head.state().position < job_->tailStart || job_->tail.state().position < position) {
        return std::nullopt;
      }
      index = &job_->tail;
      // Where the tail begins at the data's start there is no head to add.
      linesBefore = job_->tailStart > job_->head.base() ? job_->head.settledCount() : 0;
    }
    auto found = index->checkpointBefore(position);
    if (!found) return std::nullopt;
    checkpoint = *found;
  }
  // A position on the LF of a CR LF belongs to the line that pair ends.
  std::uint64_t countTo = position;
  const std::uint64_t unit = scanner_->unitSize();
  if (position >= checkpoint.position + unit && position < scanner_->dataEnd()) {
    auto before = scanner_->unitAt(position - unit);
    auto at = scanner_->unitAt(position);
    // For the text abc CR LF from offset 0, position 4 is the LF, so countTo becomes 3 and the
    // line number stays 1.
    if (before && at && *before == u'\r' && *at == u'\n') countTo -= unit;
  }
  auto counted = countTerminators(*blocks_, encoding_, checkpoint.position, countTo, scanner_->dataEnd());
  if (!counted) return std::nullopt;
  return *counted + checkpoint.count + linesBefore + 1;
}

std::uint64_t DocumentSession::liveAlertStart() {
  const std::uint64_t start = scanner_->dataStart();
  const std::uint64_t end = scanner_->dataEnd();
  if (sequential_) return end;
  if (end <= start) return start;
  // A last line without its terminator is still being written: it is evaluated once complete.
  auto inside = scanner_->continuesLine(end);
  if (!inside || !*inside) return end;
  // With data ending at 1000 and an unfinished line from 960, alerts start at 960; a failed lookup
  // starts them at the end.
  auto lineStart = scanner_->lineStartOf(end - scanner_->unitSize());
  return lineStart ? *lineStart : end;
}

void DocumentSession::requestFullIndex() {
  if (fullIndexRequested_ || !job_) return;
  // Stays set, so later restarts of the index want the head as well.
  fullIndexRequested_ = true;
  {
    std::lock_guard lock(job_->mutex);
    job_->headWanted = true;
  }
  kickJob();
}

void DocumentSession::setLiveAlerts(Job::AlertSlice slice, Job::AlertCommit commit) {
  if (!job_) return;
  const bool wanted = static_cast<bool>(slice);
  // Replacing running alerts keeps the job's position. Turning them on moves it forward, never
  // back: from 500 to 1200 when that is where liveAlertStart lies, so complete lines from before
  // are left out. It is worked out before the lock because it may read the file.
  const std::uint64_t start = hasLiveAlerts_ ? 0 : liveAlertStart();
  {
    std::lock_guard lock(job_->mutex);
    job_->alertSlice = std::move(slice);
    job_->alertCommit = std::move(commit);
    if (!wanted) {
      job_->leftFiles.clear();
      ++job_->leftFilesEpoch;
    }
    if (!hasLiveAlerts_) {
      job_->alertPosition = std::max(job_->alertPosition, start);
      if (wanted) {
        alertStartPosition_ = job_->alertPosition;
        alertStartTime_ = preciseNow();
      }
    }
  }
  hasLiveAlerts_ = wanted;
  if (!wanted) rotationKeep_.forgetKept();
  kickJob();
}

void DocumentSession::setLiveAlerts(std::shared_ptr<DocumentAlertEvaluator> evaluator) {
  if (!evaluator) return setLiveAlerts(Job::AlertSlice{});
  // Made before the other lambda moves `evaluator` away; both share it, so it lives as long as
  // either.
  Job::AlertCommit commit = [evaluator](bool kept) { return evaluator->commitSlice(kept); };
  setLiveAlerts(Job::AlertSlice([evaluator = std::move(evaluator)](const Job::AlertSliceInput& input) {
                  prepareEvaluator(*evaluator, preciseNow());
                  return evaluator->evaluateSlice(input);
                }),
                std::move(commit));
}

void DocumentSession::prepareEvaluator(DocumentAlertEvaluator& evaluator, std::int64_t utcNow) {
  evaluator.prepare(fileTimeToLocal(utcNow).value_or(utcNow));
}

LineIndexState DocumentSession::lineIndexState() const {
  if (!job_) return {};
  std::lock_guard lock(job_->mutex);
  return job_->indexState();
}

bool DocumentSession::takeChanges() {
  bool changed = readGate_ && readGate_->takeResultReady();
  // The operator evaluates its right side even when `changed` is already true, so no pending
  // result is left untaken.
  changed |= takeColumnJobResult();
  // A time job that has just finished changes the time span shown.
  changed |= timeLookups_.takeChanges();
  if (!job_) return changed;
  // Lowered before job_->changed is read, so a change made after the read finds the flag down.
  job_->notifyPending.store(false, std::memory_order_release);
  std::lock_guard lock(job_->mutex);
  changed |= job_->changed;
  job_->changed = false;
  return changed;
}

void DocumentSession::idleTrim(std::int64_t now) {
  if (!job_ || idleTrimmed_ || now - lastGrowthAt_ <= kIdleTrimTicks) return;
  idleTrimmed_ = true;
  // Set before the kick, so that a step started by it can see the request.
  job_->trimRequested.store(true, std::memory_order_release);
  kickJob();
}

bool DocumentSession::checkReadStall(std::int64_t now) {
  if (!readGate_) return false;
  const AsyncReadGate::ReadActivity activity = readGate_->readActivity();
  // A stall needs a waiting read with no activity for at least kReadStallTicks; one already marked
  // is not reported again.
  if (!activity.waiting || activity.stalled || now - activity.lastActivity < kReadStallTicks) return false;
  if (!readGate_->markStalled()) return false;
  kickJob();
  return true;
}

bool DocumentSession::readStalled() const {
  return readGate_ && readGate_->readActivity().stalled;
}

std::optional<std::int64_t> DocumentSession::lastReadActivity() const {
  // Empty means that reads are not gated, not that no read took place.
  if (!readGate_) return std::nullopt;
  return readGate_->readActivity().lastActivity;
}

void DocumentSession::setSourceStatus(LiveEvent status) {
  status_.set(status, path_);
}

}  // namespace qv
