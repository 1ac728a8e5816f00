#include "search/filescan/FileScan.h"

#include <memory>
#include <utility>

#include "formats/families/AppLogHead.h"
#include "search/sequence/StepCollector.h"
#include "sources/archive/ArchiveFailure.h"
#include "sources/archive/ArchiveStreamSource.h"
#include "sources/archive/BusyRead.h"
#include "sources/file/FileSource.h"

namespace qv::scan {

namespace {

constexpr std::uint64_t kStreamLead = 1'048'576;

}  // namespace

FileScan::FileScan(std::unique_ptr<ByteSource> source, const TextEncoding& encoding, std::uint64_t dataEnd,
                   std::uint64_t lineLimit, std::shared_ptr<const FormatContext> format,
                   std::shared_ptr<const DocumentLiveState> docState, std::uint64_t formatGenerationAtStart,
                   std::int32_t ledgerIndex, std::u16string name, SharedSparseTimeIndex timeIndex,
                   const TimeKey& timeKey)
    : source_(numberedSource(std::move(source), encoding, docState, timeIndex)),
      cache_(source_.get(), kCacheBlockBytes, kCacheBlocks),
      scanner_(cache_, lineLimit),
      format_(std::move(format)),
      docState_(std::move(docState)),
      formatGenerationAtStart_(formatGenerationAtStart),
      ledgerIndex_(ledgerIndex),
      name_(std::move(name)),
      timeIndex_(std::move(timeIndex)),
      timeKey_(timeKey) {
  if (!format_) format_ = std::make_shared<FormatContext>();
  framing_ = recordFramingLimits(*format_);
  lineLimit_ = scanner_.maxLineLength();
  dataEnd_ = scanner_.reset(encoding, dataEnd);
  position_ = scanner_.dataStart();
  if (docState_) reloadsAtStart_ = docState_->replacements.load(std::memory_order_acquire);
  numbering_ = dynamic_cast<LineNumbering*>(source_.get());
}

std::unique_ptr<ByteSource> FileScan::numberedSource(std::unique_ptr<ByteSource> source,
                                                     const TextEncoding& encoding,
                                                     const std::shared_ptr<const DocumentLiveState>& docState,
                                                     const SharedSparseTimeIndex& timeIndex) {
  // An open document numbers its lines itself, and its time index skips stretches a count would read.
  if (docState || timeIndex) return source;
  return std::make_unique<LineNumbering>(std::move(source), linebreaks::unitOrderOf(encoding));
}

ByteSource& FileScan::plainSource() {
  return numbering_ != nullptr ? numbering_->inner() : *source_;
}

std::uint64_t FileScan::lineNumberOf(std::uint64_t lineStart) {
  if (numbering_ == nullptr) return 0;
  numberHeldTo(lineStart);
  const std::optional<std::uint64_t> line = numbering_->lineAt(lineStart);
  return line ? *line + lineBase_ : 0;
}

std::unique_ptr<FileScan> FileScan::overStream(std::unique_ptr<ArchiveStreamSource> stream,
                                               const TextEncoding& encoding, std::uint64_t lineLimit,
                                               std::shared_ptr<const FormatContext> format,
                                               std::int32_t ledgerIndex, std::u16string name) {
  ArchiveStreamSource* raw = stream.get();
  // A caller may have decoded the head (or all) of the stream already to probe it; a stream that is
  // already at its end is never decoded again, so its known bytes are the data from the start.
  const std::uint64_t known = raw->decodedWindow().second;
  auto scan = std::make_unique<FileScan>(std::move(stream), encoding, known, lineLimit, std::move(format),
                                         nullptr, 0, ledgerIndex, std::move(name));
  scan->stream_ = raw;
  return scan;
}

std::unique_ptr<ArchiveStreamSource> FileScan::releaseStream() {
  if (stream_ == nullptr) return nullptr;
  stream_ = nullptr;
  std::unique_ptr<ByteSource> source =
      numbering_ != nullptr ? static_cast<LineNumbering*>(source_.get())->releaseInner() : std::move(source_);
  numbering_ = nullptr;
  source_.reset();
  return std::unique_ptr<ArchiveStreamSource>(static_cast<ArchiveStreamSource*>(source.release()));
}

ScanOutcome FileScan::fail(std::u16string_view reason) {
  message = name_ + std::u16string(reason);
  return ScanOutcome::failed;
}

std::optional<ScanOutcome> FileScan::waitForBusy(const Error& error) {
  const BusyRead busy = busyReadOf(error);
  if (!busy.retry) return std::nullopt;
  resumeDelayMs = static_cast<std::uint64_t>(busy.afterMs);
  return ScanOutcome::wait;
}

ScanOutcome FileScan::failRead(const Error& error) {
  if (auto wait = waitForBusy(error)) return *wait;
  if (error.kind == ErrorKind::FileChanged) return fail(kFileChangedReason);
  return fail(u": " + std::u16string(errorKindText(error.kind)));
}

bool FileScan::streamOpen() const {
  return (stream_ != nullptr && !stream_->atEnd()) || entry_ != nullptr;
}

std::optional<ScanOutcome> FileScan::followEntry(ScanContext& context) {
  // Decoding is asked for only up to a lead ahead of the scan: a window decoded further ahead would drop
  // the bytes the scan has still to read, and reading them would begin the entry again.
  const std::uint64_t wanted = position_ + 4 * (lineLimit_ + kStreamLead);
  Result<std::uint64_t> available = entry_->size();
  if (available && *available < wanted && !entry_->isComplete())
    available = entry_->advance(wanted - *available);
  if (!available) {
    const ArchiveFailure failure = entry_->readStopped();
    message = name_ + u": " +
              archiveErrorText(failure == ArchiveFailure::None ? ArchiveFailure::Unreadable : failure);
    return ScanOutcome::failed;
  }
  if (entry_->isComplete()) {
    // Its end is known: the scan reads to it as to a file's, and a stop short of it is said.
    if (const ArchiveFailure stop = entry_->readStopped(); stop != ArchiveFailure::None)
      stopReason_ = archiveErrorText(stop);
    entry_ = nullptr;
  }
  dataEnd_ = scanner_.setDataEnd(*available);
  context.sourceTable->setSizeReached(ledgerIndex_, dataEnd_);
  return std::nullopt;
}

std::optional<ScanOutcome> FileScan::watchSource(ScanContext& context) {
  if (docState_) {
    if (docState_->isClosed()) return fail(u" was closed during the search");
    if (docState_->formatRevision.load(std::memory_order_acquire) != formatGenerationAtStart_ &&
        docState_->replacements.load(std::memory_order_acquire) == reloadsAtStart_) {
      return fail(u": its format changed during the search");
    }
  }
  if (entry_ != nullptr) return followEntry(context);
  if (streamOpen()) {
    auto available = stream_->decodeTo(position_ + 4 * (lineLimit_ + kStreamLead));
    if (!available) {
      const ArchiveFailure failure = stream_->failure();
      message = name_ + u": " +
                archiveErrorText(failure == ArchiveFailure::None ? ArchiveFailure::Unreadable : failure);
      return failure == ArchiveFailure::Cancelled ? ScanOutcome::more : ScanOutcome::failed;
    }
    dataEnd_ = scanner_.setDataEnd(*available);
    context.sourceTable->setSizeReached(ledgerIndex_, dataEnd_);
  }
  return std::nullopt;
}

void FileScan::firstStep(ScanContext& context) {
  started_ = true;
  const CompiledPredicate* predicate = context.predicate.get();
  // An empty query matches everywhere; the scan then treats every record as a match instead.
  useMatcher_ = context.matcher != nullptr && !context.query.text.empty();
  recordScope_ = predicate && predicate->recordTextCount > 0;
  sequential_ = context.prefilterAllowed && scanner_.encoding().kind == EncodingKind::Utf8 &&
                !(timeIndex_ && context.hasTimeWindow);
  // A regular expression with a literal prefix takes the sequential path with the prefix as its byte
  // filter, as the same expression in a predicate does: lines without the prefix are never decoded.
  std::shared_ptr<const RecordByteFilter> queryFilter;
  if (sequential_ && useMatcher_ && !predicate && !context.sequenceStep && !context.hasTimeWindow &&
      !framing_.multiLine)
    queryFilter = makeQueryByteFilter(context.query);
  // The find path skips the record assembly that offers matches to an analysis.
  // A guarded search looks at each match in its line, which the find path does not decode.
  findPath_ = !followsDecoding() && !context.hasTimeWindow && useMatcher_ && !predicate &&
              !context.analysis && !queryFilter && !context.hitGuard;
  if (findPath_) return;
  // The sequential path hands the numbering the bytes it has read, and the counts of the runs of lines
  // it takes whole; a stream's bytes may be gone from its window before they are handed over.
  numbersHeld_ = sequential_ && numbering_ != nullptr && !followsDecoding();
  if (numbersHeld_) numbering_->countByReader();
  plans_ = makeFieldParsePlans(predicate, *format_,
                               context.analysisNeedsFields ? context.analysis.get() : nullptr);
  // A correlation key may read any field: parse them all.
  if (context.sequenceStep && context.sequenceStep->needsFields()) plans_ = {};
  timeAndLevelHeads_ = format_->kind == kFormatAppLog && plans_.headFields != 0 &&
                       (plans_.headFields & ~kTimeAndLevelHeadFields) == 0;
  if (timeIndex_ && context.hasTimeWindow) {
    const SparseTimeIndex::Lookup look = timeIndex_->lookup(timeKey_, position_);
    indexFrontier_ = look.coveredEnd;
    indexStride_ = look.stride;
  }
  if (sequential_ && predicate && !context.sequenceStep && !context.hasTimeWindow && !framing_.multiLine &&
      !recordScope_) {
    byteFilter_ = predicate->byteFilter(*format_);
  } else if (queryFilter) {
    byteFilter_ = std::move(queryFilter);
  }
  if (byteFilter_) lookahead_.emplace(*byteFilter_);
  if (predicate && scanner_.encoding().kind == EncodingKind::Utf8)
    startNeedles_.needles = recordStartNeedles(*predicate, *format_);
  if (sequential_ && !startNeedles_.needles.empty()) startLookahead_.emplace(startNeedles_);
  // Lines framed on their bytes are never decoded: a guarded search reads every line of a record, whose
  // masking may carry from one line to the next.
  framesOnBytes_ = sequential_ && predicate && format_->kind == kFormatAppLog && !context.hitGuard &&
                   onlyFieldConditions(*predicate) && !context.sequenceStep && !context.analysis &&
                   !context.hasTimeWindow && !context.timeWindows;
  // Lines without a prefix are only counted: runs of them need not be framed one by one. A stream's
  // lines near its decoded end may still grow, and are left to the line-by-line test.
  skipsRuns_ = byteFilter_ && byteFilter_->needles.empty() && byteFilter_->columnTests.empty() &&
               !byteFilter_->regexPrefixes.empty() && !framesOnBytes_ && !followsDecoding();
  // A simple query counts undated records of a time window on every line: those lines are tested.
  if (sequential_ && predicate && framing_.multiLine && !recordScope_ && !context.sequenceStep &&
      !context.timeWindows) {
    lineNeedles_.needles = lineNeedles(*predicate);
  } else if (sequential_ && !predicate && useMatcher_ && !context.hasTimeWindow) {
    lineNeedles_.needles = lineNeedles(context.query);
  }
  if (!lineNeedles_.needles.empty()) lineLookahead_.emplace(lineNeedles_);
  framesRuledOutLines_ = sequential_ && lineLookahead_ && !predicate && useMatcher_ && !byteFilter_ &&
                         !context.hitGuard && framing_.multiLine && format_->kind == kFormatAppLog &&
                         !context.query.fieldCondition && !context.hasTimeWindow && !context.timeWindows &&
                         !context.sequenceStep && !context.analysis;
  // Small enough to stay in the processor's cache between the read's copy and the search; a line that
  // does not fit makes it grow. A file whose data is known in full needs no more than its size.
  std::uint64_t bufferBytes = kSequentialReadBytes;
  if (!followsDecoding()) bufferBytes = std::min(bufferBytes, dataEnd_ - position_);
  if (sequential_) {
    buffer_.reserve(bufferBytes);
  }
}

ScanOutcome FileScan::step(ScanContext& context) {
  const ScanOutcome outcome = stepOnce(context);
  // All that could be read was searched, and the rest never will be: the source ends incomplete.
  if (outcome == ScanOutcome::done && !stopReason_.empty()) return fail(u": " + stopReason_);
  return outcome;
}

ScanOutcome FileScan::stepOnce(ScanContext& context) {
  if (auto ended = watchSource(context)) return *ended;
  if (!started_) {
    firstStep(context);
    slices_ = FileScanSlices::over(*this, context, sliceThreads_, sliceBytes_);
  }
  if (slices_) return slices_->step(context);
  if (findPath_) return scanBlock(context);
  if (context.query.fieldCondition && !context.predicate && !fieldMatcher_) {
    auto made = makeTextMatcher(context.query, format_);
    if (!made) return fail(u": the field condition cannot be read for this format");
    fieldMatcher_ = std::move(*made);
  }
  return sequential_ ? sequentialStep(context) : linePathStep(context);
}

ScanOutcome FileScan::endOfScan(ScanContext& context) {
  numberHeldTo(position_);
  if (stream_) context.sourceTable->setSizeReached(ledgerIndex_, dataEnd_);
  if (!pending_.empty() && !flushPending(context)) return ScanOutcome::tooExpensive;
  // A matcher that failed on some lines leaves the source searched only in part: say so.
  return matcherFailed_ ? ScanOutcome::failed : ScanOutcome::done;
}

}  // namespace qv::scan