#include "search/filescan/FileScan.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/base/Format.h"
#include "core/regex/Regex.h"
#include "core/text/Utf.h"
#include "formats/families/AppLogHead.h"
#include "formats/families/LineRecognisers.h"
#include "search/filescan/LineMasks.h"
#include "search/filescan/LineRun.h"
#include "search/sequence/StepCollector.h"
#include "search/sequence/TimeWindowSet.h"
#include "sources/archive/ArchiveFailure.h"
#include "sources/archive/ArchiveStreamSource.h"
#include "sources/archive/BusyRead.h"
#include "sources/file/FileSource.h"

namespace qv::scan {

namespace {

constexpr std::u16string_view kFileChangedReason = u": the file changed while searching";
constexpr std::uint64_t kMinFinderBudget = 4'096;
constexpr std::uint64_t kStreamLead = 1'048'576;
constexpr std::uint64_t kSequentialReadBytes = 256 << 10;
constexpr std::size_t kNoLine = ~std::size_t{0};

bool isAsciiBytes(std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Most lines are ASCII: their high bits are gathered 64 bytes at a time, and the last 16 bytes of a
  // line of 16 or more are read once, overlapping what was read before them.
  const auto load = [&](std::size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at));
  };
  for (; i + 64 <= bytes.size(); i += 64) {
    const __m128i high =
        _mm_or_si128(_mm_or_si128(load(i), load(i + 16)), _mm_or_si128(load(i + 32), load(i + 48)));
    if (_mm_movemask_epi8(high) != 0) return false;
  }
  for (; i + 16 <= bytes.size(); i += 16) {
    if (_mm_movemask_epi8(load(i)) != 0) return false;
  }
  if (i < bytes.size() && bytes.size() >= 16) return _mm_movemask_epi8(load(bytes.size() - 16)) == 0;
#endif
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    if ((word & 0x8080808080808080ULL) != 0) return false;
  }
  for (; i < bytes.size(); ++i) {
    if (bytes[i] >= 0x80) return false;
  }
  return true;
}

// appLogAsciiLineContinues of a line that does not open with a blank, its most common answer
// first: a head starts a record, found with one call less on every line of a run.
bool asciiLineContinues(const FormatContext& format, std::string_view line) {
  if (!format.appLogLooseHeader && line[0] != '[' && lineHeaderComplete(line)) return false;
  return appLogAsciiLineContinues(format, line);
}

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
  plans_ = makeFieldParsePlans(predicate, *format_,
                               context.analysisNeedsFields ? context.analysis.get() : nullptr);
  // A correlation key may read any field: parse them all.
  if (context.sequenceStep && context.sequenceStep->needsFields()) plans_ = {};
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
    const unsigned threads = sliceThreads_ != 0 ? sliceThreads_ : FileScanSlices::availableThreads();
    slices_ = FileScanSlices::over(*this, context, threads, sliceBytes_);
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

// --- The find path ---------------------------------------------------------------------------------

ScanOutcome FileScan::scanBlock(ScanContext& context) {
  if (!finder_) {
    LineFinder::Params params;
    params.query = context.query;
    params.query.wrap = false;
    params.direction = SearchDirection::next;
    params.start = position_;
    params.encoding = scanner_.encoding();
    params.end = dataEnd_;
    params.lineLimit = lineLimit_;
    params.blockSize = kCacheBlockBytes;
    params.blocksKept = kCacheBlocks;
    params.format = format_;
    finder_ = std::make_unique<LineFinder>(*source_, params);
    if (finder_->prepare() == FinderState::failed) return fail(u": " + finder_->errorText());
    findAccounted_ = position_;
  }
  std::uint64_t spent = 0;
  for (;;) {
    if (spent >= kSliceBudget) return ScanOutcome::more;
    if (finder_->state() == FinderState::ready || finder_->state() == FinderState::waiting) {
      if (context.stopRequested()) return ScanOutcome::more;
      finder_->step(std::max(kMinFinderBudget, kSliceBudget - spent), context.stopFlag);
    }
    const FinderState state = finder_->state();
    const std::uint64_t reached =
        std::min(state == FinderState::found ? finder_->matchBegin() : finder_->position(), dataEnd_);
    if (reached > findAccounted_) {
      context.counters[Counter::bytesSearched] += reached - findAccounted_;
      spent += reached - findAccounted_;
      findAccounted_ = reached;
    }
    if (framing_.multiLine) {
      std::uint64_t records = 0;
      const Status counted = countRecordStarts(
          state == FinderState::exhausted ? dataEnd_ : std::min(reached, dataEnd_), records);
      context.counters[Counter::recordsSearched] += records;
      if (!counted) return failRead(counted.error());
    }
    const std::uint64_t lines = finder_->linesTested() - findLinesSeen_;
    if (lines > 0) {
      context.counters[Counter::linesSearched] += lines;
      // Where every line is a record, the lines passed are the records searched.
      if (!framing_.multiLine) context.counters[Counter::recordsSearched] += lines;
      context.regexLimit.noteTested(lines);
      findLinesSeen_ = finder_->linesTested();
    }
    switch (state) {
      case FinderState::found:
        // A hit whose line met a busy source is counted once and stored when the step comes again.
        if (!hitPending_) {
          ++context.counters[Counter::matches];
          hitPending_ = true;
          hitStored_ = !context.takeResultSlot();
        }
        if (!hitStored_) {
          if (auto ended = storeFoundHit(context, finder_->matchBegin(), finder_->matchEnd())) return *ended;
        }
        hitPending_ = false;
        spent += kMinLineCost;
        finder_->continueAfterMatch();
        break;
      case FinderState::exhausted:
        if (dataEnd_ > findAccounted_) context.counters[Counter::bytesSearched] += dataEnd_ - findAccounted_;
        findAccounted_ = dataEnd_;
        return ScanOutcome::done;
      case FinderState::cancelled:
        return ScanOutcome::more;
      case FinderState::waiting:
        resumeDelayMs = static_cast<std::uint64_t>(finder_->retryAfterMs());
        return ScanOutcome::wait;
      case FinderState::failed:
        if (!finder_->regexLimitHit()) {
          return fail(finder_->errorText().empty() ? std::u16string(kFileChangedReason)
                                                   : u": " + finder_->errorText());
        }
        ++context.counters[Counter::linesOverRegexLimit];
        if (context.regexLimit.noteOverLimit()) return ScanOutcome::tooExpensive;
        finder_->skipFailedLine();
        // The tally has counted the skipped line as tested already.
        findLinesSeen_ = finder_->linesTested();
        break;
      case FinderState::ready:
        break;
    }
  }
}

std::optional<ScanOutcome> FileScan::storeFoundHit(ScanContext& context, std::uint64_t begin,
                                                   std::uint64_t end) {
  auto lineStart = scanner_.lineStartOf(begin);
  if (!lineStart) return failRead(lineStart.error());
  auto extent = scanner_.lineAt(*lineStart);
  if (!extent) return failRead(extent.error());
  const std::uint64_t contentEnd = std::min(extent->contentEnd, dataEnd_);
  if (*lineStart != hitLineStart_) {
    if (auto read = scanner_.readBytes(*lineStart, contentEnd, lineBytes_); !read) {
      return failRead(read.error());
    }
    lineText_.clear();
    offsets_.clear();
    decodeLineBytes(scanner_.encoding(), lineBytes_, lineText_, &offsets_);
    offsetsOf_ = *lineStart;
    auto recordStart = recordStartBefore(*lineStart, lineText_);
    if (!recordStart) return failRead(recordStart.error());
    hitRecordStart_ = *recordStart;
    if (hitRecordStart_ == *lineStart) {
      hitTime_ = timeOfFirstLine(lineText_);
    } else {
      auto first = scanner_.lineAt(hitRecordStart_);
      if (!first) return failRead(first.error());
      std::vector<std::uint8_t> bytes;
      if (auto read = scanner_.readBytes(hitRecordStart_, first->contentEnd, bytes); !read) {
        return failRead(read.error());
      }
      std::u16string text;
      decodeLineBytes(scanner_.encoding(), bytes, text);
      hitTime_ = timeOfFirstLine(text);
    }
    hitLineStart_ = *lineStart;
  }
  const auto unitOf = [&](std::uint64_t byte) {
    const auto offset = static_cast<std::uint32_t>(byte - *lineStart);
    return static_cast<std::size_t>(std::lower_bound(offsets_.begin(), offsets_.end(), offset) -
                                    offsets_.begin());
  };
  Stored hit;
  hit.source = ledgerIndex_;
  hit.textId = context.sourceTable->addText(lineExcerpt(lineText_, unitOf(begin), false));
  hit.begin = begin;
  hit.end = end;
  hit.lineStart = *lineStart;
  hit.line = lineNumberOf(*lineStart);
  hit.recordStart = hitRecordStart_;
  hit.exact = true;
  hit.time = hitTime_;
  context.batch.push_back(hit);
  return std::nullopt;
}

// Steps back over the lines the format says continue a record, within the framing's limits.
Result<std::uint64_t> FileScan::recordStartBefore(std::uint64_t lineStart, std::u16string_view lineText) {
  if (!framing_.multiLine) return lineStart;
  std::uint64_t start = lineStart;
  std::u16string later(lineText);
  std::u16string earlier;
  std::vector<std::uint8_t> bytes;
  std::uint64_t lines = 1;
  std::uint64_t recordBytes = lineText.size();
  while (lines < framing_.maxLines && start > scanner_.dataStart()) {
    auto previous = scanner_.prevLineStart(start);
    if (!previous) return previous.error();
    if (*previous >= start) break;
    if (auto read = scanner_.readBytes(*previous, start, bytes); !read) return read.error();
    recordBytes += bytes.size();
    if (recordBytes > framing_.maxBytes) break;
    auto extent = scanner_.lineAt(*previous);
    if (!extent) return extent.error();
    bytes.resize(extent->contentEnd - *previous);
    earlier.clear();
    decodeLineBytes(scanner_.encoding(), bytes, earlier);
    if (!format_->continuesRecord(later, earlier)) break;
    start = *previous;
    later.swap(earlier);
    ++lines;
  }
  return start;
}

// --- The sequential path -------------------------------------------------------------------------------

// Keeps the bytes from `position_` on that the buffer holds and reads on after them, so that every byte
// is read once; a buffer full of one unfinished line grows to hold the line limit.
Status FileScan::fillBuffer() {
  const std::uint64_t heldEnd = bufferStart_ + bufferLength_;
  std::uint64_t kept = 0;
  if (position_ >= bufferStart_ && position_ < heldEnd) kept = heldEnd - position_;
  // The bytes kept move to where their file offset places them, so that the read after them is placed so.
  const std::uint8_t* const keptAt = kept > 0 ? bufferData_ + (position_ - bufferStart_) : nullptr;
  if (kept == buffer_.capacity()) {
    const std::uint64_t capacity =
        std::max<std::uint64_t>(buffer_.capacity(), lineLimit_ + 2) + kSequentialReadBytes;
    PageMatchedBuffer grown;
    grown.reserve(capacity);
    if (kept > 0) std::memcpy(grown.placeFor(position_), keptAt, kept);
    buffer_ = std::move(grown);
  } else if (kept > 0) {
    std::memmove(buffer_.placeFor(position_), keptAt, kept);
  }
  bufferData_ = buffer_.placeFor(position_);
  bufferStart_ = position_;
  const std::uint64_t want = std::min(buffer_.capacity() - kept, dataEnd_ - (position_ + kept));
  std::uint64_t got = 0;
  std::optional<Error> failed;
  while (got < want) {
    auto n = source_->readAt(position_ + kept + got, std::span(bufferData_ + kept + got, want - got));
    if (!n) {
      failed = n.error();
      break;
    }
    if (*n == 0) break;
    got += *n;
  }
  // What was read is held even when a read failed: a busy source is read on from there next time.
  bufferLength_ = kept + got;
  const std::span<const std::uint8_t> held(bufferData_, bufferLength_);
  if (lookahead_) lookahead_->reset(held);
  if (startLookahead_) startLookahead_->reset(held);
  lineMasks_.reset(bufferData_, bufferLength_);
  if (lineLookahead_) lineLookahead_->reset(held);
  if (failed) return *failed;
  if (got < want) return makeError(ErrorKind::FileChanged, "FileScan: short read");
  return ok();
}

Result<std::optional<LineExtent>> FileScan::bufferedLine() {
  // A line ends within the line limit and its terminator; a CR at the end of the bytes held needs the
  // byte after it as well.
  const std::uint64_t reach = std::min(lineLimit_ + 1, dataEnd_ - position_);
  for (;;) {
    const std::uint64_t heldEnd = bufferStart_ + bufferLength_;
    if (position_ >= bufferStart_ && position_ < heldEnd) {
      const std::uint64_t available = heldEnd - position_;
      const std::uint8_t* at = bufferData_ + (position_ - bufferStart_);
      const std::uint64_t look = std::min(reach, available);
      const std::size_t found = findByteTerminator(at, look);
      LineExtent line;
      line.start = position_;
      if (found < look) {
        line.contentEnd = position_ + found;
        line.nextStart = line.contentEnd + 1;
        if (at[found] == '\r' && line.nextStart < dataEnd_) {
          if (found + 1 >= available) {
            if (Status filled = fillBuffer(); !filled) return filled.error();
            continue;
          }
          if (at[found + 1] == '\n') ++line.nextStart;
        }
        return line;
      }
      // No end within the reach: the last line of the data, or a line cut at the limit.
      if (available >= reach) {
        if (dataEnd_ - position_ > lineLimit_) return std::optional<LineExtent>();
        line.contentEnd = line.nextStart = dataEnd_;
        return line;
      }
    }
    if (Status filled = fillBuffer(); !filled) return filled.error();
  }
}

ScanOutcome FileScan::sequentialStep(ScanContext& context) {
  std::uint64_t budget = kSliceBudget;
  while (position_ < dataEnd_) {
    if (streamOpen() && position_ + 2 * lineLimit_ >= dataEnd_) return ScanOutcome::more;
    if (context.stopRequested()) return ScanOutcome::more;
    // The rest of a line cut at the limit is cut where the line scanner cuts it.
    if (previousCut_) {
      const LineResult result = lineThroughScanner(context, budget);
      if (result.stop) return result.outcome;
      if (budget == 0) return ScanOutcome::more;
      continue;
    }
    // Runs of lines are taken whole: past those that lack a regular expression's literals, or framed on
    // their bytes for a field condition (the two never both apply).
    if ((skipsRuns_ && skipLinesWithoutPrefixes(context, budget)) ||
        (framesOnBytes_ && frameRunOnBytes(context, budget)) ||
        (framesRuledOutLines_ && frameRuledOutRun(context, budget))) {
      if (budget == 0) return ScanOutcome::more;
      continue;
    }
    auto located = bufferedLine();
    if (!located) return failRead(located.error());
    if (!*located) {
      const LineResult result = lineThroughScanner(context, budget);
      if (result.stop) return result.outcome;
      if (budget == 0) return ScanOutcome::more;
      continue;
    }
    const LineExtent line = **located;
    const std::uint64_t offset = position_ - bufferStart_;
    const std::uint8_t* at = bufferData_ + offset;
    const std::uint64_t length = line.nextStart - line.start;
    const std::span<const std::uint8_t> content(at, line.contentEnd - line.start);
    using Occurrence = NeedleLookahead::Occurrence;
    const Occurrence occurrence =
        byteFilter_ ? lookahead_->check(offset, offset + content.size()) : Occurrence::all;
    const bool rejected =
        byteFilter_ && (occurrence == Occurrence::needleMissing || byteFilter_->columnsReject(content));
    // A line without a regular expression's prefix is counted as the evaluation would count it: searched,
    // not matched, but not prefiltered either.
    if (framesOnBytes_ && !rejected && frameOnBytes(context, line, content, offset, budget)) {
      // Counted and framed.
    } else if (rejected || occurrence == Occurrence::prefixMissing) {
      ++context.counters[Counter::linesSearched];
      ++context.counters[Counter::recordsSearched];
      if (rejected) ++context.counters[Counter::linesPrefiltered];
      context.counters[Counter::bytesSearched] += length;
      context.regexLimit.noteTested();
      budget -= std::min(budget, std::max(length, kMinLineCost));
      position_ = line.nextStart;
    } else {
      lineBytes_.assign(content.begin(), content.end());
      if (startLookahead_)
        startNeedlesInLine_ = startLookahead_->check(offset, offset + content.size()) == Occurrence::all;
      lineRuledOut_ =
          lineLookahead_ && lineLookahead_->check(offset, offset + content.size()) != Occurrence::all;
      const LineResult result = nextRecord(context, line, budget);
      startNeedlesInLine_.reset();
      lineRuledOut_ = false;
      if (result.stop) return result.outcome;
    }
    if (budget == 0) return ScanOutcome::more;
  }
  return endOfScan(context);
}

bool FileScan::skipLinesWithoutPrefixes(ScanContext& context, std::uint64_t& budget) {
  if (position_ < bufferStart_ || position_ >= bufferStart_ + bufferLength_) return false;
  const std::size_t offset = position_ - bufferStart_;
  const std::size_t reach = lookahead_->reach(offset);
  LineRunLimits limits;
  limits.before = reach == NeedleLookahead::kNowhere ? reach : reach - offset;
  limits.maxContent = lineLimit_;
  limits.minCost = kMinLineCost;
  limits.budget = budget;
  const LineRun run = wholeLinesBefore(bufferData_ + offset, bufferLength_ - offset, limits);
  if (run.lines == 0) return false;
  // As the line-by-line test counts each: searched, neither matched nor prefiltered.
  context.counters[Counter::linesSearched] += run.lines;
  context.counters[Counter::recordsSearched] += run.lines;
  context.counters[Counter::bytesSearched] += run.bytes;
  context.regexLimit.noteTested(run.lines);
  budget -= std::min(budget, run.cost);
  position_ += run.bytes;
  return true;
}

FileScan::HeldBytes FileScan::heldBytes() const {
  HeldBytes held;
  held.data = bufferData_;
  held.length = bufferLength_;
  held.dataLength = dataEnd_ - bufferStart_;
  held.lineReach = lineLimit_ + 1;
  held.searchEnd = std::min(held.length, held.dataLength);
  return held;
}

// In the loops of the framed runs, once a line: a call there spills the walk's state around the mask
// loads.
[[gnu::always_inline]] inline std::optional<FileScan::HeldLine> FileScan::heldLineAt(const HeldBytes& held,
                                                                                     std::size_t offset) {
  const std::size_t limit = std::min(offset + held.lineReach, held.searchEnd);
  HeldLine line;
  const std::size_t end = lineMasks_.nextEnd(offset, line.ascii);
  if (end >= limit) return std::nullopt;
  line.length = end - offset;
  line.next = end + 1;
  if (held.data[end] == '\r' && line.next < held.dataLength) {
    // The CR's LF is not held yet: the line is not whole.
    if (line.next >= held.length) return std::nullopt;
    if (held.data[line.next] == '\n') ++line.next;
  }
  return line;
}

bool FileScan::frameRunOnBytes(ScanContext& context, std::uint64_t& budget) {
  // The lines frameOnBytes would frame without the record assembly, read straight from the buffer with
  // their counts kept here until the run ends: a line that may start a record to parse, one that is not
  // ASCII or not wholly in the buffer, the first line of the data and the rest of a cut line end the run.
  if (!havePrevious_ || previousCut_ || !startLookahead_ || byteFilter_ || streamOpen()) return false;
  if (position_ < bufferStart_ || position_ >= bufferStart_ + bufferLength_) return false;
  const HeldBytes held = heldBytes();
  const FormatContext& format = *format_;
  NeedleLookahead& lookahead = *startLookahead_;
  std::uint64_t lines = 0;
  std::uint64_t records = 0;
  std::size_t lastHead = kNoLine;
  std::size_t offset = position_ - bufferStart_;
  std::uint64_t left = budget;  // a local: a store through the reference could change any member
  // A line whose content ends before this offset lacks a start needle (see NeedleLookahead::reach): only
  // lines that reach it are checked.
  std::size_t needleReach = lookahead.reach(offset);
  while (left > 0 && offset < held.length) {
    const std::optional<HeldLine> line = heldLineAt(held, offset);
    if (!line) break;
    const std::uint8_t* data = held.data + offset;
    const std::size_t found = line->length;
    if (found != 0 && data[0] != ' ' && data[0] != '\t') {
      if (offset + found >= needleReach) {
        if (lookahead.check(offset, offset + found) == NeedleLookahead::Occurrence::all) break;
        needleReach = lookahead.reach(offset);
      }
      if (!line->ascii) break;
      if (!asciiLineContinues(format, {reinterpret_cast<const char*>(data), found})) {
        lastHead = offset;
        ++records;
      }
    }
    ++lines;
    left -= std::min<std::uint64_t>(left, std::max<std::uint64_t>(line->next - offset, kMinLineCost));
    offset = line->next;
  }
  budget = left;
  if (lines == 0) return false;
  // As frameOnBytes leaves a record it starts: ruled out, with nothing of it read.
  if (lastHead != kNoLine) startRuledOutRecord(bufferStart_ + lastHead);
  countFramedRun(context, lines, records, bufferStart_ + offset - position_, bufferStart_ + offset);
  return true;
}

bool FileScan::frameRuledOutRun(ScanContext& context, std::uint64_t& budget) {
  // Each line as the record assembly takes a line the lookahead rules out: counted, tested for nothing,
  // and framed by whether it continues its record. A line that holds the needles, one that is not ASCII
  // or not wholly in the buffer, the rest of a cut line and a stream's lines near its decoded end (which
  // the step leaves for later) end the run.
  if (!havePrevious_ || previousCut_) return false;
  if (position_ < bufferStart_ || position_ >= bufferStart_ + bufferLength_) return false;
  const HeldBytes held = heldBytes();
  const FormatContext& format = *format_;
  NeedleLookahead& lookahead = *lineLookahead_;
  // A stream's lines this near its decoded end are left for later.
  const std::size_t streamStop =
      streamOpen() ? dataEnd_ - std::min(dataEnd_, bufferStart_ + 2 * lineLimit_) : kNoLine;
  std::uint64_t lines = 0;
  std::uint64_t records = 0;
  std::size_t lastHead = kNoLine;
  std::size_t lastHeadLength = 0;
  std::size_t lastLine = 0;
  std::size_t lastLineLength = 0;
  std::size_t offset = position_ - bufferStart_;
  std::uint64_t left = budget;
  std::size_t needleReach = lookahead.reach(offset);
  while (left > 0 && offset < held.length) {
    if (offset >= streamStop) break;
    const std::optional<HeldLine> line = heldLineAt(held, offset);
    if (!line) break;
    const std::uint8_t* data = held.data + offset;
    const std::size_t found = line->length;
    // Lines that end before the needles' reach lack one; a line that reaches it is checked.
    if (offset + found >= needleReach) {
      if (lookahead.check(offset, offset + found) == NeedleLookahead::Occurrence::all) break;
      needleReach = lookahead.reach(offset);
    }
    if (!line->ascii) break;
    if (found != 0 && data[0] != ' ' && data[0] != '\t' &&
        !asciiLineContinues(format, {reinterpret_cast<const char*>(data), found})) {
      lastHead = offset;
      lastHeadLength = found;
      ++records;
    }
    lastLine = offset;
    lastLineLength = found;
    ++lines;
    left -= std::min<std::uint64_t>(left, std::max<std::uint64_t>(line->next - offset, kMinLineCost));
    offset = line->next;
  }
  budget = left;
  if (lines == 0) return false;
  const auto bytesAt = [&held](std::size_t start, std::size_t length) {
    return std::span<const std::uint8_t>(held.data + start, length);
  };
  if (lastHead != kNoLine) {
    // As the record assembly starts a record on a line ruled out: its first line kept for a later hit.
    recordStart_ = bufferStart_ + lastHead;
    firstIsCurrent_ = false;
    firstCut_ = false;
    wholeFirstLine_.reset();
    recordRuledOut_ = false;
    firstLineCopy_.clear();
    decodeLineBytes(scanner_.encoding(), bytesAt(lastHead, lastHeadLength), firstLineCopy_);
    lineHead_.complete = false;
    firstHead_ = lineHead_;
    recordTime_.reset();
    parsedValid_ = false;
    outsideWindows_ = false;
  }
  lineHead_.complete = false;
  previousText_.clear();
  decodeLineBytes(scanner_.encoding(), bytesAt(lastLine, lastLineLength), previousText_);
  countFramedRun(context, lines, records, bufferStart_ + offset - position_, bufferStart_ + offset);
  return true;
}

void FileScan::countFramedRun(ScanContext& context, std::uint64_t lines, std::uint64_t records,
                              std::uint64_t bytes, std::uint64_t end) {
  context.counters[Counter::recordsSearched] += records;
  context.counters[Counter::linesSearched] += lines;
  context.counters[Counter::bytesSearched] += bytes;
  context.regexLimit.noteTested(lines);
  position_ = end;
}

void FileScan::startRuledOutRecord(std::uint64_t start) {
  recordStart_ = start;
  firstIsCurrent_ = false;
  firstCut_ = false;
  wholeFirstLine_.reset();
  recordRuledOut_ = true;
  lineHead_.complete = false;
  firstHead_ = lineHead_;
  recordTime_.reset();
  parsedValid_ = false;
}

bool FileScan::frameOnBytes(ScanContext& context, const LineExtent& line,
                            std::span<const std::uint8_t> content, std::uint64_t offset,
                            std::uint64_t& budget) {
  // The first line of the data starts a record whatever it holds.
  if (!havePrevious_) return false;
  bool first = false;
  if (!content.empty() && content[0] != ' ' && content[0] != '\t') {
    // A line that holds the start needles may start a record that must be parsed.
    if (!startLookahead_ ||
        startLookahead_->check(offset, offset + content.size()) == NeedleLookahead::Occurrence::all) {
      return false;
    }
    if (isAsciiBytes(content)) {
      // Its bytes are its units: the head is read from them as from its text.
      first = !appLogAsciiLineContinues(*format_,
                                        {reinterpret_cast<const char*>(content.data()), content.size()});
    } else {
      lineText_.clear();
      decodeLineBytes(scanner_.encoding(), content, lineText_);
      first = !format_->continuesRecord(lineText_, {});
    }
  }
  // As the record assembly frames and tests the line: a continuation line of a record evaluates as the
  // record's first line did, and a record whose first line lacks the start needles evaluates false.
  if (first) {
    startRuledOutRecord(line.start);
    ++context.counters[Counter::recordsSearched];
  }
  ++context.counters[Counter::linesSearched];
  const std::uint64_t length = line.nextStart - line.start;
  context.counters[Counter::bytesSearched] += length;
  budget -= std::min(budget, std::max(length, kMinLineCost));
  position_ = line.nextStart;
  previousCut_ = false;
  context.regexLimit.noteTested();
  return true;
}

// --- The line path ----------------------------------------------------------------------------------------

FileScan::LineResult FileScan::lineThroughScanner(ScanContext& context, std::uint64_t& budget) {
  auto extent = previousCut_ ? scanner_.lineAt(position_) : wholeLineAt(position_);
  if (!extent) return {failRead(extent.error()), true};
  // A line that ends where it began cannot be read on: the data shrank under the scanner.
  if (extent->nextStart <= position_) return {fail(kFileChangedReason), true};
  const std::uint64_t contentEnd = std::min(extent->contentEnd, dataEnd_);
  if (auto read = scanner_.readBytes(position_, contentEnd, lineBytes_); !read) {
    if (auto wait = waitForBusy(read.error())) return {*wait, true};
    return {fail(kFileChangedReason), true};
  }
  return nextRecord(context, *extent, budget);
}

Result<LineExtent> FileScan::wholeLineAt(std::uint64_t start) {
  auto piece = scanner_.lineAt(start);
  if (!piece) return piece;
  LineExtent whole = *piece;
  while (whole.nextStart == whole.contentEnd && whole.nextStart < dataEnd_) {
    auto next = scanner_.lineAt(whole.nextStart);
    if (!next) return next.error();
    if (next->nextStart <= whole.nextStart || next->contentEnd - whole.start > LineFinder::kWholeLineBytes) {
      return piece;
    }
    whole.contentEnd = next->contentEnd;
    whole.nextStart = next->nextStart;
  }
  // A line whose end is still being decoded may go on: it is taken in pieces, as its later bytes will be.
  if (whole.nextStart != piece->nextStart && whole.nextStart == whole.contentEnd && streamOpen())
    return piece;
  return whole;
}

ScanOutcome FileScan::linePathStep(ScanContext& context) {
  std::uint64_t budget = kSliceBudget;
  while (position_ < dataEnd_) {
    if (streamOpen() && position_ + 2 * lineLimit_ >= dataEnd_) return ScanOutcome::more;
    if (context.stopRequested()) return ScanOutcome::more;
    if (!skipOutsideWindow(context, budget)) {
      const LineResult result = lineThroughScanner(context, budget);
      if (result.stop) return result.outcome;
    }
    if (budget == 0) return ScanOutcome::more;
  }
  return endOfScan(context);
}

namespace {

// Whether a stretch of the time index may hold records inside the window. An absent bound always
// agrees; a window without local bounds (a sequence search's) counts as met by local times.
bool stretchMeetsWindow(const TimeIndexBlock& block, const TimeWindow& window) {
  const bool byUtc = block.countUtc > 0 && (!window.fromUtc || block.maxUtc >= *window.fromUtc) &&
                     (!window.toUtc || block.minUtc < *window.toUtc);
  const bool noLocalBounds = !window.fromLocal && !window.toLocal;
  const bool byLocal =
      noLocalBounds || (block.countLocal > 0 && (!window.fromLocal || block.maxLocal >= *window.fromLocal) &&
                        (!window.toLocal || block.minLocal < *window.toLocal));
  return byUtc || byLocal;
}

// Whether a later sequence step's windows meet the stretch's UTC or local times.
bool stretchMeetsWindowSet(const TimeIndexBlock& block, const TimeWindowSet& windows) {
  return (block.countUtc > 0 && windows.meets(TimeKind::instant, block.minUtc, block.maxUtc)) ||
         (block.countLocal > 0 && windows.meets(TimeKind::local, block.minLocal, block.maxLocal));
}

}  // namespace

bool FileScan::skipOutsideWindow(ScanContext& context, std::uint64_t& budget) {
  if (!timeIndex_ || !context.hasTimeWindow || buildingStretch_ || position_ < nextIndexBoundary_)
    return false;
  const SparseTimeIndex::Lookup look = timeIndex_->lookup(timeKey_, position_);
  indexFrontier_ = look.coveredEnd;
  indexStride_ = look.stride;
  if (!look.block) {
    // Inside a stretch, or beyond what the index covers: ask again at the stretch's end.
    nextIndexBoundary_ = look.blockEnd ? *look.blockEnd : UINT64_MAX;
    return false;
  }
  nextIndexBoundary_ = look.block->end;
  if (look.block->end > dataEnd_) return false;
  if (stretchMeetsWindow(*look.block, context.timeWindow) &&
      (!context.timeWindows || stretchMeetsWindowSet(*look.block, *context.timeWindows))) {
    return false;
  }
  const std::uint64_t length = look.block->end - position_;
  context.counters[Counter::bytesOutsideWindow] += length;
  context.counters[Counter::bytesSearched] += length;
  context.counters[Counter::undatedRecords] += look.block->countOther;
  position_ = look.block->end;
  havePrevious_ = false;
  previousCut_ = false;
  budget -= std::min(budget, kMinLineCost);
  return true;
}

// At a record start: ends the stretch being built once it spans the index's granularity, and begins
// one at the index's frontier; then counts the record's time in it.
void FileScan::noteStretchRecord(const LineExtent& line) {
  if (buildingStretch_ && line.start >= stretch_.begin + indexStride_) {
    stretch_.end = line.start;
    const SparseTimeIndex::Appended appended = timeIndex_->append(timeKey_, stretch_);
    buildingStretch_ = false;
    indexFrontier_ = appended.coveredEnd;
    indexStride_ = appended.stride;
    nextIndexBoundary_ = indexFrontier_;
  }
  if (!buildingStretch_ && line.start == indexFrontier_) {
    stretch_ = TimeIndexBlock{};
    stretch_.begin = line.start;
    buildingStretch_ = true;
  }
  // The last line of the data without a terminator may still grow: it takes no part.
  const bool unterminated = line.nextStart == line.contentEnd && line.nextStart >= dataEnd_;
  if (buildingStretch_ && !unterminated) stretch_.addTime(recordTime());
}

ScanOutcome FileScan::endOfScan(ScanContext& context) {
  if (stream_) context.sourceTable->setSizeReached(ledgerIndex_, dataEnd_);
  if (!pending_.empty() && !flushPending(context)) return ScanOutcome::tooExpensive;
  // A matcher that failed on some lines leaves the source searched only in part: say so.
  return matcherFailed_ ? ScanOutcome::failed : ScanOutcome::done;
}

}  // namespace qv::scan
