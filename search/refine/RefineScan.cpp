/*
 * Checks the stored hits of a parent search against a new matcher or predicate by reading their
 * lines again. Each step walks groups of neighbouring hits on one line or event, so hits on the
 * same line must be adjacent in the parent's list. What a group needs is read before the group is
 * counted: a busy source makes the step wait with the position unchanged, and the tests that
 * follow reuse the held line, record and parsed first line. Those caches belong to one source and
 * offset at a time, and closing a source must drop them. Hits that cannot be checked are counted
 * apart, and a source that cannot be used leaves a message that makes the final outcome a failure.
 */
#include "search/refine/RefineScan.h"

#include <algorithm>
#include <array>
#include <utility>

#include "search/predicates/CompiledPredicate.h"
#include "search/scan/MaskedPredicate.h"
#include "sources/archive/BusyRead.h"

namespace qv::scan {

namespace {

// Both texts follow a source's name directly, hence the leading blank.
constexpr std::u16string_view kFileChangedSinceParent = u" changed or closed since the parent search";
constexpr std::u16string_view kEventTabChangedSinceParent =
    u" was reloaded or closed since the parent search";

}  // namespace

RefineScan::RefineScan(std::vector<Stored> parentHits, std::vector<RefineSource> sources,
                       std::shared_ptr<IRefineReopener> reopener, std::uint32_t sourcesMask)
    : parent_(std::move(parentHits)), reopener_(std::move(reopener)), sourcesMask_(sourcesMask) {
  // Sized once and in the given order: hits name their source by index, and lineHeld_ points into
  // this vector, so it must not grow or be reordered later.
  sources_.resize(sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    SourceState& state = sources_[i];
    state.record = std::move(sources[i]);
    if (state.record.bound && !state.record.eventTab) {
      RefineReader reader = std::move(*state.record.bound);
      state.record.bound.reset();
      adopt(state, std::move(reader));
    }
  }
}

void RefineScan::adopt(SourceState& state, RefineReader reader) {
  state.adopt(std::move(reader), kBlockBytes, kBlocksKept);
  // Must follow the state's own adopt, which sets the format the limits are taken from.
  state.framing = recordFramingLimits(*state.format);
}

// The held line is known by the state's address and the records by its index, and both stay the
// same when the source is opened again. Without these resets a reopened source could be answered
// with text from its earlier opening. Clearing `tried` lets a later hit open it anew.
void RefineScan::close(SourceState& state) {
  if (lineHeld_ == &state) lineHeld_ = nullptr;
  const auto index = static_cast<std::int32_t>(&state - sources_.data());
  if (recordSource_ == index) recordSource_ = -1;
  if (parsedSource_ == index) parsedSource_ = -1;
  state.close();
  state.fieldMatcher.reset();
  state.fieldMatcherTried = false;
  state.tried = false;
}

// False only means that the caller has to wait. True does not promise an open source: one that
// cannot be reopened also gives true, and `opened` tells the two apart.
bool RefineScan::openSource(ScanContext& context, std::size_t index) {
  SourceState& state = sources_[index];
  if (state.opened || state.record.eventTab || state.record.documentId != 0 || state.tried) return true;
  if (!state.record.rereadable || !reopener_) {
    state.tried = true;
    return true;
  }
  // One disk source open at a time.
  if (openDisk_ >= 0 && static_cast<std::size_t>(openDisk_) != index) {
    close(sources_[static_cast<std::size_t>(openDisk_)]);
    openDisk_ = -1;
  }
  // Set before the attempt so that a source that fails to open is not tried again for each of its
  // hits. A request to wait takes it back, as that attempt decided nothing.
  state.tried = true;
  bool wait = false;
  auto reader = reopener_->reopen(index, context.stopFlag, wait);
  if (wait) {
    state.tried = false;
    waitRequested_ = true;
    return false;
  }
  if (!reader) return true;
  adopt(state, std::move(*reader));
  openDisk_ = static_cast<std::int32_t>(index);
  return true;
}

bool RefineScan::isEventSource(std::int32_t index) const {
  return index >= 0 && static_cast<std::size_t>(index) < sources_.size() &&
         sources_[static_cast<std::size_t>(index)].record.eventTab;
}

// A source that cannot be checked again counts the hit as unchecked; the first such source names the
// problem.
bool RefineScan::sourceUsable(ScanContext& context, std::size_t index) {
  if (index < sources_.size()) {
    // The answer can be ignored because step has already waited for this source; by now it is open
    // or has been given up.
    openSource(context, index);
    if (sources_[index].opened) return true;
  }
  ++context.counters[Counter::parentResultsUnchecked];
  uncheckedThisStep_ = true;
  if (message.empty()) {
    if (index < sources_.size()) message = sources_[index].record.name;
    message += kFileChangedSinceParent;
  }
  return false;
}

Result<bool> RefineScan::readLine(SourceState& state, std::uint64_t lineStart) {
  if (lineHeld_ == &state && lineStart_ == lineStart) return true;
  // The buffers are about to be overwritten, so the old line is let go first. If the read fails,
  // no line is held and the next call reads again instead of trusting half-filled buffers.
  lineHeld_ = nullptr;
  std::uint64_t contentEnd = 0;
  auto read = state.readLineOrBusy(lineStart, lineBytes_, lineText_, &offsets_, contentEnd);
  if (!read || !*read) return read;
  lineHeld_ = &state;
  lineStart_ = lineStart;
  lineContentEnd_ = contentEnd;
  return true;
}

// Does the group's reads ahead of its tests and gives the pause in milliseconds when one of them
// is busy. A source that is not open, or a line that is gone, gives none: lineOfHit meets the same
// condition later and does the counting.
std::optional<std::uint64_t> RefineScan::busyReadingHit(const ScanContext& context, const Stored& hit) {
  const auto index = static_cast<std::size_t>(hit.source);
  if (hit.source < 0 || index >= sources_.size() || !sources_[index].opened) return std::nullopt;
  SourceState& state = sources_[index];
  std::optional<Error> busy;
  if (auto line = readLine(state, hit.lineStart); !line) {
    busy = line.error();
  } else if (*line && context.predicate) {
    // The whole record and its first line are read only if the predicate has conditions that use
    // them, which spares a plain line test the extra reads.
    if (context.predicate->recordTextCount > 0) {
      if (Status read = readRecord(state, index, hit.recordStart); !read) busy = read.error();
    }
    if (!busy && context.predicate->recordParseCount > 0) {
      if (Status read = readRecordStart(state, index, hit.recordStart); !read) busy = read.error();
    }
  }
  if (!busy) return std::nullopt;
  return static_cast<std::uint64_t>(busyReadOf(*busy).afterMs);
}

std::uint64_t RefineScan::byteOf(std::uint64_t unit) const {
  // A match may end one past the last unit, which has no offset of its own. For a line at 1000
  // with offsets 0, 1, 3 and content end 1006, unit 2 gives 1003 and unit 3 gives 1006.
  return unit < offsets_.size() ? lineStart_ + offsets_[unit] : lineContentEnd_;
}

ScanOutcome RefineScan::step(ScanContext& context) {
  uncheckedThisStep_ = false;
  for (std::uint64_t groups = 0; groups < kGroupsPerStep && next_ < parent_.size(); ++groups) {
    // next_ has not moved, so a later step takes this group up from its beginning.
    if (context.stopRequested()) return ScanOutcome::more;
    const Stored& first = parent_[next_];
    const bool event = isEventSource(first.source);
    std::uint64_t end = next_ + 1;
    while (end < parent_.size() && parent_[end].source == first.source &&
           (event ? parent_[end].eventId == first.eventId : parent_[end].lineStart == first.lineStart)) {
      ++end;
    }
    const auto index = static_cast<std::size_t>(std::max(first.source, 0));
    if (!event && first.source >= 0 && index < sources_.size() && sources_[index].record.documentId == 0 &&
        sources_[index].record.rereadable && !openSource(context, index)) {
      resumeDelayMs = kWaitMs;
      waitRequested_ = false;
      return ScanOutcome::wait;
    }
    // The window is tested here only without a predicate; a predicate gets the hit's time through
    // its candidate. An undated hit is counted as such below but not kept.
    const bool windowed = !context.predicate && context.hasTimeWindow;
    const TimePlace place = windowed ? testTimeWindow(context.timeWindow, first.time) : TimePlace::inside;
    const bool keep = place == TimePlace::inside;
    // A group is counted once: its line is read first, and a busy source makes the step wait for it.
    if (!event && (context.predicate || (keep && context.matcher))) {
      if (const std::optional<std::uint64_t> pause = busyReadingHit(context, first)) {
        resumeDelayMs = *pause;
        return ScanOutcome::wait;
      }
    }
    ++context.counters[Counter::recordsSearched];
    bool going = true;
    if (context.predicate) {
      going = event ? refineEvent(context) : refineLineCompound(context, first);
    } else {
      if (windowed && place == TimePlace::undated) ++context.counters[Counter::undatedRecords];
      if (keep && context.matcher) {
        going = event ? refineEvent(context) : refineLineText(context, first);
      } else if (keep) {
        // The count goes up whether or not a result slot is left, so it can exceed the number of
        // hits stored.
        ++context.counters[Counter::matches];
        if (context.takeResultSlot()) context.batch.push_back(first);
      }
    }
    // Moved only after the tests, because refineEvent looks up its hit at next_, but before the
    // return below, so that the expensive group is not tested again.
    next_ = end;
    if (!going) return ScanOutcome::tooExpensive;
  }
  if (next_ < parent_.size()) return ScanOutcome::more;
  return !message.empty() || uncheckedThisStep_ ? ScanOutcome::failed : ScanOutcome::done;
}

// On null the callers go on with the next group, because one unreadable line must not end the
// scan.
RefineScan::SourceState* RefineScan::lineOfHit(ScanContext& context, const Stored& hit) {
  const auto index = static_cast<std::size_t>(std::max(hit.source, 0));
  if (hit.source < 0 || !sourceUsable(context, index)) return nullptr;
  SourceState& state = sources_[index];
  // A line that can no longer be found or read is counted without a message.
  if (auto line = readLine(state, hit.lineStart); !line || !*line) {
    ++context.counters[Counter::parentResultsUnchecked];
    uncheckedThisStep_ = true;
    return nullptr;
  }
  ++context.counters[Counter::linesSearched];
  return &state;
}

const SearchHitGuard::Ranges& RefineScan::guardHitLine(const ScanContext& context, SourceState& state,
                                                       const Stored& hit) {
  const SearchHitGuard& guard = *context.hitGuard;
  const auto index = static_cast<std::size_t>(hit.source);
  // The record's lines go in once, from the record as read, for every hit on it.
  const bool read = static_cast<bool>(readRecord(state, index, hit.recordStart));
  // recordReads_ goes up with each record read, so equal numbers mean that guarded_ already holds
  // this record's lines. A second hit on the same record skips the loop.
  if (read && guardedReads_ != recordReads_) {
    guardedReads_ = recordReads_;
    guarded_.startRecord();
    for (std::size_t i = 0; i < recordLines_.size(); ++i) {
      const RecordLine& line = recordLines_[i];
      guarded_.addLine(guard, std::u16string_view(recordText_).substr(line.begin, line.length), false,
                       state.framing.maxBytes);
    }
  }
  if (read && guardedReads_ == recordReads_) {
    // readRecord appends lines at rising offsets, which is the order this binary search needs.
    const auto at =
        std::lower_bound(recordLines_.begin(), recordLines_.end(), hit.lineStart,
                         [](const RecordLine& line, std::uint64_t start) { return line.start < start; });
    // The texts must agree as well as the offsets. The record is read in the scanner's pieces,
    // while lineText_ is joined whole: with a piece limit of 16384 bytes, a line of 20000 has only
    // its first piece in this entry, and ranges for that would not cover the line.
    if (at != recordLines_.end() && at->start == hit.lineStart &&
        std::u16string_view(recordText_).substr(at->begin, at->length) == lineText_)
      return guarded_.groupRanges(guard, static_cast<std::size_t>(at - recordLines_.begin()));
  }
  // A line the record as read does not hold (past its limits): its lines before are read again.
  guardedReads_ = 0;
  // This call refills guarded_ with other lines, so the number is cleared first; otherwise the
  // next hit would take them for the record's.
  return guardHitLineByReading(context, state, hit);
}

const SearchHitGuard::Ranges& RefineScan::guardHitLineByReading(const ScanContext& context,
                                                                SourceState& state, const Stored& hit) {
  const SearchHitGuard& guard = *context.hitGuard;
  const std::size_t limit = state.framing.maxBytes;
  guarded_.startRecord();
  std::vector<std::uint8_t> bytes;
  std::uint64_t position = hit.recordStart;
  // When the hit is on the record's first line, the loop does not run and only the line itself is
  // added.
  for (std::uint64_t lines = 0; position < hit.lineStart; ++lines) {
    auto extent = state.scanner->lineAt(position);
    const bool read = extent && lines < state.framing.maxLines &&
                      state.scanner->readBytes(position, std::min(extent->contentEnd, state.dataEnd), bytes);
    if (!read || extent->nextStart <= position) {
      // The lines before cannot be read again: nothing of the line counts.
      guarded_.maskWhole();
      break;
    }
    guardLine_.clear();
    decodeLineBytes(state.scanner->encoding(), bytes, guardLine_);
    guarded_.addLine(guard, guardLine_, false, limit);
    position = extent->nextStart;
  }
  guarded_.addLine(guard, lineText_, false, limit);
  return guarded_.ranges(guard);
}

// False asks step to stop the scan as too expensive, and comes only from the regex limit; a line
// without a match gives true.
bool RefineScan::refineLineText(ScanContext& context, const Stored& hit) {
  SourceState* found = lineOfHit(context, hit);
  if (!found) return true;
  SourceState& state = *found;
  TextMatcher* matcher = context.matcher.get();
  if (context.query.fieldCondition) {
    // The matcher for a field condition depends on the source's format, so it is made once per
    // opening. If that fails, the context's own matcher stays in use and no second attempt is
    // made.
    if (!state.fieldMatcherTried) {
      state.fieldMatcherTried = true;
      if (auto made = makeTextMatcher(context.query, state.format)) state.fieldMatcher = std::move(*made);
    }
    if (state.fieldMatcher) matcher = state.fieldMatcher.get();
  }
  const SearchHitGuard::Ranges* guarded = context.hitGuard ? &guardHitLine(context, state, hit) : nullptr;
  std::uint64_t from = 0;
  for (;;) {
    auto match = matcher->find(lineText_, from);
    if (!match) {
      ++context.counters[Counter::linesOverRegexLimit];
      return !context.regexLimit.noteOverLimit();
    }
    if (!match->found) break;
    // Such a match is neither counted nor stored, but the search goes on behind it, so a later
    // match on the same line can still be reported.
    if (guarded != nullptr && SearchHitGuard::touches(*guarded, match->begin, match->end)) {
      from = std::max(match->end, match->begin + 1);
      if (from > lineText_.size()) break;
      continue;
    }
    ++context.counters[Counter::matches];
    if (context.takeResultSlot()) {
      Stored copy = hit;
      copy.begin = byteOf(match->begin);
      copy.end = byteOf(match->end);
      copy.exact = true;
      context.batch.push_back(copy);
    }
    // An empty match moves on by one unit; past the end of the line there is nothing left to find.
    from = std::max(match->end, match->begin + 1);
    if (from > lineText_.size()) break;
  }
  context.regexLimit.noteTested();
  return true;
}

// Collects the record's lines from its start, joined in recordText_, with each line's place in
// recordLines_. Only a busy read is an error; any other failed read ends the record with the lines
// read so far.
Status RefineScan::readRecord(SourceState& state, std::size_t index, std::uint64_t recordStart) {
  if (recordSource_ == static_cast<std::int32_t>(index) && recordStartRead_ == recordStart) return ok();
  recordSource_ = static_cast<std::int32_t>(index);
  recordStartRead_ = recordStart;
  recordText_.clear();
  recordLines_.clear();
  ++recordReads_;
  recordCut_ = false;
  std::vector<std::uint8_t> bytes;
  std::u16string previous;
  std::u16string text;
  std::uint64_t position = recordStart;
  std::uint64_t lines = 0;
  std::uint64_t size = 0;
  bool terminated = false;
  while (position < state.dataEnd) {
    auto extent = state.scanner->lineAt(position);
    const Status read =
        extent ? state.scanner->readBytes(position, std::min(extent->contentEnd, state.dataEnd), bytes)
               : Status(extent.error());
    if (!read) {
      if (!isBusyRead(read.error())) break;
      // The key was set before reading, so it has to be dropped here, or the next call would take
      // the partial text for the finished record.
      recordSource_ = -1;
      return read.error();
    }
    text.clear();
    decodeLineBytes(state.scanner->encoding(), bytes, text);
    if (lines > 0 && !(state.framing.multiLine && state.format->continuesRecord(text, previous))) break;
    // The line that would pass a limit is left out entirely. With a maximum of 1000 bytes, 900
    // already read and 200 more to come, the record stays at 900 and is marked as cut.
    if (lines >= state.framing.maxLines || size + bytes.size() > state.framing.maxBytes) {
      recordCut_ = true;
      break;
    }
    // A line break is added only where the piece before had a terminator, so the pieces of one
    // long line join without a false break.
    if (lines > 0 && terminated) recordText_ += u'\n';
    recordLines_.push_back({position, recordText_.size(), text.size()});
    recordText_ += text;
    terminated = extent->nextStart > extent->contentEnd;
    size += bytes.size();
    ++lines;
    previous.swap(text);
    if (extent->nextStart <= position) break;
    position = extent->nextStart;
  }
  return ok();
}

Status RefineScan::readRecordStart(SourceState& state, std::size_t index, std::uint64_t recordStart) {
  if (parsedSource_ == static_cast<std::int32_t>(index) && parsedStart_ == recordStart) return ok();
  parsedText_.clear();
  std::vector<std::uint8_t> bytes;
  auto extent = state.scanner->lineAt(recordStart);
  const Status read =
      extent ? state.scanner->readBytes(recordStart, std::min(extent->contentEnd, state.dataEnd), bytes)
             : Status(extent.error());
  if (!read && isBusyRead(read.error())) {
    parsedSource_ = -1;
    return read.error();
  }
  // A failed read is remembered too, so further hits on this record do not repeat it.
  parsedSource_ = static_cast<std::int32_t>(index);
  parsedStart_ = recordStart;
  parsedRead_ = static_cast<bool>(read);
  parsedDone_ = false;
  if (parsedRead_) decodeLineBytes(state.scanner->encoding(), bytes, parsedText_);
  return ok();
}

const ParsedRecord* RefineScan::parsedRecordStart(SourceState& state, std::size_t index,
                                                  std::uint64_t recordStart) {
  // Read before the group was counted; a busy source now is a record that cannot be parsed.
  if (!readRecordStart(state, index, recordStart)) return nullptr;
  if (!parsedDone_) {
    parsedDone_ = true;
    // A parse that reports failure but still leaves fields is accepted. The result is kept, so
    // several hits on one record parse it once.
    parsedOk_ = parsedRead_ && (state.format->parseLine(parsedText_, parsed_) || !parsed_.fields.empty());
  }
  return parsedOk_ ? &parsed_ : nullptr;
}

bool RefineScan::refineLineCompound(ScanContext& context, const Stored& hit) {
  SourceState* found = lineOfHit(context, hit);
  if (!found) return true;
  SourceState& state = *found;
  const auto index = static_cast<std::size_t>(hit.source);
  const CompiledPredicate& predicate = *context.predicate;
  const std::array<std::u16string_view, 1> texts{lineText_};
  PredicateRecordCache record;
  PredicateCandidate candidate;
  candidate.texts = texts;
  if (predicate.recordTextCount > 0) {
    // Read before the group was counted: a busy source now leaves the record to the line.
    if (!readRecord(state, index, hit.recordStart)) recordText_.clear();
    // A record that cannot be read is stood for by the line.
    if (recordText_.empty() && !lineText_.empty()) {
      // The empty record text may also come from a busy read or a first line over the byte limit;
      // the hit's line then stands in, marked as not partial.
      record.reset(lineText_, false);
    } else {
      record.reset(recordText_, recordCut_);
    }
    candidate.record = &record;
  }
  // Passed as a callback, so the record start is parsed only if the evaluation asks for it.
  candidate.parse = [this, &state, index, &hit] { return parsedRecordStart(state, index, hit.recordStart); };
  candidate.time = hit.time;
  candidate.sources = sourcesMask_;
  const PredicateDecision decision = predicate.evaluate(candidate);
  // An undecided result from an incomplete record is counted and passed over. Any other counts
  // against the regex limit, which may end the scan.
  if (decision.truth == Truth::Unknown) {
    if (decision.recordIncomplete) {
      ++context.counters[Counter::recordsCutUndecided];
      return true;
    }
    ++context.counters[Counter::linesOverRegexLimit];
    return !context.regexLimit.noteOverLimit();
  }
  context.regexLimit.noteTested();
  if (decision.truth != Truth::True) return true;
  if (context.hitGuard) {
    const SearchHitGuard::Ranges& lineRanges = guardHitLine(context, state, hit);
    PredicateRecordCache maskedRecord;
    bool recordMasked = false;
    std::u16string maskedText;
    if (candidate.record != nullptr) {
      // The record's masking is kept for the other hits on it.
      const bool asRead =
          record.text.data() == recordText_.data() && record.text.size() == recordText_.size();
      // Ranges are kept under the read number only if they were worked out on recordText_ itself.
      // For a line standing in, the number is 0, so they are not reused for the next hit.
      if (!asRead || maskedRecordReads_ != recordReads_) {
        context.hitGuard->maskedRanges(record.text, maskedRecordRanges_);
        maskedRecordReads_ = asRead ? recordReads_ : 0;
      }
      recordMasked = maskTextRanges(record.text, maskedRecordRanges_, maskedText);
      maskedRecord.reset(recordMasked ? std::u16string_view(maskedText) : record.text, record.partial);
    }
    // The predicate was true on the full text; it must also hold with the guarded ranges masked,
    // or the hit is dropped uncounted.
    if (!predicateMatchesMasked(lineRanges, predicate, candidate, lineText_,
                                candidate.record != nullptr ? &maskedRecord : nullptr, recordMasked))
      return true;
  }
  // A record that matches as a whole is reported once.
  const bool sameRecord = lastReportedSource_ == hit.source && lastReportedRecord_ == hit.recordStart;
  // If two inexact hits lie on different lines of one record and the predicate has no line texts,
  // the first is reported and the second dropped. Only the last reported record is remembered, so
  // this relies on a record's hits following one another.
  if (sameRecord && !hit.exact &&
      (predicate.lineTextCount == 0 || predicate.evaluate(candidate, true).truth == Truth::True)) {
    return true;
  }
  ++context.counters[Counter::matches];
  lastReportedSource_ = hit.source;
  lastReportedRecord_ = hit.recordStart;
  if (context.takeResultSlot()) {
    Stored copy = hit;
    // Without a match on the line itself, the copy keeps the parent hit's span and exactness.
    if (decision.lineMatched) {
      copy.begin = byteOf(decision.matchBegin);
      copy.end = byteOf(decision.matchEnd);
      copy.exact = true;
    }
    context.batch.push_back(copy);
  }
  return true;
}

// The event-log tabs' state is bound by the event-log search; a refine scan without it cannot check
// an event hit again.
bool RefineScan::refineEvent(ScanContext& context) {
  ++context.counters[Counter::parentResultsUnchecked];
  uncheckedThisStep_ = true;
  const Stored& hit = parent_[next_];
  // Only the first problem is named; later ones just add to the count.
  if (message.empty()) {
    message = sources_[static_cast<std::size_t>(hit.source)].record.name;
    message += kEventTabChangedSinceParent;
  }
  return true;
}

}  // namespace qv::scan
