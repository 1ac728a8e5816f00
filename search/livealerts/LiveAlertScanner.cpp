#include "search/livealerts/LiveAlertScanner.h"

#include <algorithm>

#include "core/time/TimeValue.h"
#include "documents/goto/LocalTimeToUtc.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/RecordTimeOf.h"
#include "search/livealerts/AlertScan.h"
#include "sources/lines/LineScanner.h"

namespace qv {

namespace {

std::optional<std::int64_t> liveLocalToUtc(std::int64_t localTicks) {
  return localTimeToUtcTicks(localTicks);
}

}  // namespace

LiveAlertScanner::LiveAlertScanner(std::vector<LiveAlertCondition> conditions,
                                   std::shared_ptr<const FormatContext> format, std::int64_t localNow)
    : conditions_(std::move(conditions)), localNow_(localNow) {
  compileFor(format);
}

void LiveAlertScanner::compileFor(const std::shared_ptr<const FormatContext>& format) {
  format_ = format;
  evaluator_ = makeLiveAlertEvaluator(conditions_, format_, localNow_, liveLocalToUtc);
  framing_ = format_ ? recordFramingLimits(*format_) : FramingLimits{};
  // Records assembled under the old format mean nothing to the new one.
  record_ = {};
}

bool LiveAlertScanner::needsRecord() const {
  if (evaluator_->needsFields || evaluator_->needsTime) return true;
  for (const auto& entry : evaluator_->entries) {
    if (entry.predicate->recordTextCount > 0) return true;
  }
  return false;
}

void LiveAlertScanner::prepare(std::int64_t localNow) {
  localNow_ = localNow;
  evaluator_->prepare(localNow, liveLocalToUtc);
}

void LiveAlertScanner::assemble(std::uint64_t generation, std::uint64_t start, std::uint64_t nextStart,
                                bool terminated) {
  RecordState& r = record_;
  bool continues = r.started && r.generation == generation && r.previousEnd == start &&
                   (r.previousUnterminated ||
                    (framing_.multiLine && format_ && format_->continuesRecord(lineText_, r.previousLine)));
  // A record at its line or byte limit ends there: the line begins the next one, marked cut.
  const bool cutHere = continues && (r.lines >= framing_.maxLines || r.bytes > framing_.maxBytes);
  if (cutHere) continues = false;
  if (continues) {
    // A piece of a cut line joins its line directly; a further line of the record after a line break.
    if (!r.previousUnterminated) r.text.push_back(u'\n');
  } else {
    r.text.clear();
    r.lines = 0;
    r.bytes = 0;
    r.matchedAlerts.clear();
    r.cut = cutHere;
    if (!cutHere) {
      r.wholeStart = start;
      r.wholeBytes = 0;
      r.untestedSaid = false;
    }
  }
  const std::size_t room = kRecordTextBudget - std::min(kRecordTextBudget, r.text.size());
  r.text.append(lineText_, 0, std::min(room, lineText_.size()));
  r.started = true;
  r.generation = generation;
  ++r.lines;
  const std::uint64_t bytesBefore = r.bytes;
  r.bytes += nextStart - start;
  r.wholeBytes += nextStart - start;
  // Past the framing's bytes the record's fields cannot be read: counted once, as it crosses them.
  if (!r.cut && bytesBefore <= framing_.maxBytes && r.bytes > framing_.maxBytes &&
      (evaluator_->needsFields || evaluator_->needsTime))
    ++stagedTooLarge_;
  r.previousLine = lineText_;
  r.previousEnd = nextStart;
  r.previousUnterminated = !terminated;
}

void LiveAlertScanner::noteUntested(const DocumentJob::AlertSliceInput& input, std::int64_t sliceTime,
                                    AlertScan& untested) {
  RecordState& r = record_;
  if (r.untestedSaid || r.wholeBytes <= framing_.maxBytes) return;
  r.untestedSaid = true;
  for (const auto& entry : evaluator_->entries) {
    if (entry.predicate->recordParseCount == 0 && entry.predicate->timeCount == 0) continue;
    // What its first piece's fields matched was tested as far as it could be.
    if (std::find(r.matchedAlerts.begin(), r.matchedAlerts.end(), entry.id) != r.matchedAlerts.end())
      continue;
    LiveAlertOccurrence occurrence;
    occurrence.documentId = input.documentId;
    occurrence.generation = input.generation;
    occurrence.identity = input.identity;
    occurrence.offset = r.wholeStart;
    occurrence.time = sliceTime;
    occurrence.untestedBytes = r.wholeBytes;
    untested.recordMatch(entry.id, std::move(occurrence));
  }
}

std::optional<std::uint64_t> LiveAlertScanner::evaluateSlice(const DocumentJob::AlertSliceInput& input) {
  if (input.format != format_) compileFor(input.format);
  LineScanner scanner(input.blocks, input.lineLimit);
  const std::uint64_t dataEnd = scanner.reset(input.encoding, input.dataEnd);
  const std::uint64_t dataStart = scanner.dataStart();
  const bool withRecord = needsRecord();
  const bool showSoh = format_ && formatHasDisplayText(format_->kind);
  const std::int64_t sliceTime = preciseNow();

  AlertScan found;
  AlertScan untested;
  stagedTooLarge_ = 0;
  std::uint64_t position = std::max(input.from, dataStart);
  std::uint64_t consumed = 0;
  std::uint64_t lines = 0;
  bool failed = false;
  while (position < dataEnd && consumed < DocumentJob::kAlertSliceBytes &&
         !input.stop.load(std::memory_order_acquire)) {
    auto extent = scanner.lineAt(position);
    if (!extent) {
      failed = true;
      break;
    }
    const bool terminated = extent->nextStart > extent->contentEnd;
    // A line still being written, or one whose "\r" may yet be followed by "\n", waits for more data.
    if (!terminated && extent->contentEnd >= dataEnd) break;
    if (terminated && extent->nextStart >= dataEnd &&
        extent->nextStart - extent->contentEnd == scanner.unitSize()) {
      auto unit = scanner.unitAt(extent->contentEnd);
      failed = !unit;
      if (!unit || *unit == u'\r') break;
    }
    if (!scanner.readBytes(extent->start, extent->contentEnd, lineBytes_)) {
      failed = true;
      break;
    }
    lineText_.clear();
    lineOffsets_.clear();
    decodeLineBytes(input.encoding, lineBytes_, lineText_, &lineOffsets_);

    LiveAlertLine line;
    line.text = lineText_;
    if (withRecord) {
      assemble(input.generation, extent->start, extent->nextStart, terminated);
      line.recordText = record_.text;
      // The rest of a cut record has no fields of its own to read. A long line arrives in pieces: its
      // fields are read from its first piece (a head's) and once it ends, not again at every piece,
      // which would read a record of megabytes hundreds of times.
      const bool fieldsDue = terminated || record_.lines == 1;
      if (format_ && !record_.cut && fieldsDue && (evaluator_->needsFields || evaluator_->needsTime)) {
        ParsedRecord& parsed = evaluator_->scratch[0];
        line.time = parseRecordWithTime(*format_, record_.text, parsed);
        line.parsed = &parsed;
      }
    }
    evaluator_->evaluate(line, [&](const LiveAlertHit& hit) {
      if (withRecord) {
        auto& matched = record_.matchedAlerts;
        if (std::find(matched.begin(), matched.end(), hit.alertId) != matched.end()) return;
        matched.push_back(hit.alertId);
      }
      const auto byteAt = [&](std::uint64_t unit) -> std::uint64_t {
        return unit < lineOffsets_.size() ? lineOffsets_[unit] : lineBytes_.size();
      };
      LiveAlertOccurrence occurrence;
      occurrence.documentId = input.documentId;
      occurrence.generation = input.generation;
      occurrence.identity = input.identity;
      occurrence.offset = extent->start + byteAt(hit.begin);
      occurrence.length = byteAt(hit.end) - byteAt(hit.begin);
      occurrence.time = sliceTime;
      occurrence.excerpt = lineExcerpt(lineText_, static_cast<std::size_t>(hit.begin), showSoh);
      found.recordMatch(hit.alertId, std::move(occurrence));
    });
    // A record's size is known once its last line ends: past the framing the next line begins another.
    if (withRecord && terminated && (evaluator_->needsFields || evaluator_->needsTime))
      noteUntested(input, sliceTime, untested);
    consumed += extent->nextStart - extent->start;
    position = extent->nextStart;
    ++lines;
  }
  stagedLines_ = lines;
  staged_ = found.takeMatches();
  for (LiveAlertMatch& match : untested.takeMatches()) {
    match.untested = true;
    staged_.push_back(std::move(match));
  }
  // A read error ends the slice; what was evaluated before it still counts.
  if (failed && position <= input.from) return std::nullopt;
  return position;
}

bool LiveAlertScanner::commitSlice(bool kept) {
  std::vector<LiveAlertMatch> slice = std::exchange(staged_, {});
  const std::uint64_t tooLarge = std::exchange(stagedTooLarge_, 0);
  if (kept) {
    linesEvaluated_.fetch_add(std::exchange(stagedLines_, 0), std::memory_order_relaxed);
    tooLarge_.fetch_add(tooLarge, std::memory_order_relaxed);
  }
  // A record counted as too large is news for the window even without a match.
  if (!kept || slice.empty()) return kept && tooLarge > 0;
  std::lock_guard lock(matchesMutex_);
  bool appended = false;
  for (auto& match : slice) {
    if (matches_.size() < kMaxMatches) {
      matches_.push_back(std::move(match));
      appended = true;
    } else {
      dropped_ += match.count;
    }
  }
  return appended;
}

std::vector<LiveAlertMatch> LiveAlertScanner::takeMatches() {
  std::lock_guard lock(matchesMutex_);
  return std::exchange(matches_, {});
}

std::uint64_t LiveAlertScanner::droppedMatches() const {
  std::lock_guard lock(matchesMutex_);
  return dropped_;
}

}  // namespace qv
