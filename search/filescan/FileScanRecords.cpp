// Record assembly and evaluation of the file scan: every line is decoded, framed into records, dated,
// tested by the query's matcher, the predicate or the time window alone, and turned into hits.

#include <algorithm>
#include <array>
#include <utility>

#include "core/regex/Regex.h"
#include "core/text/display/DisplayText.h"
#include "core/text/utf/Utf.h"
#include "formats/families/AppLogHead.h"
#include "formats/record/RecordTimeOf.h"
#include "search/analysis/SessionAnalysis.h"
#include "search/filescan/FileScan.h"
#include "search/scan/MaskedPredicate.h"
#include "search/sequence/TimeWindowSet.h"

namespace qv::scan {

FileScan::LineResult FileScan::nextRecord(ScanContext& context, const LineExtent& line,
                                          std::uint64_t& budget) {
  lineText_.clear();
  decodeLineBytes(scanner_.encoding(), lineBytes_, lineText_);
  const bool restOfCut = previousCut_;
  const bool cut = line.contentEnd == line.nextStart && line.nextStart < dataEnd_;
  bool first = true;
  lineHead_.complete = false;
  // A record whose first line lacks the start needles is not parsed, nor a line that lacks the line
  // needles tested: their heads are not wanted.
  const bool holdsStartNeedles = restOfCut || lineHoldsStartNeedles();
  const bool wantHead = holdsStartNeedles && !lineRuledOut_;
  if (restOfCut) {
    first = false;
  } else if (framing_.multiLine && havePrevious_) {
    first = wantHead && timeAndLevelHeads_
                ? !appLogLineContinuesTimeAndLevel(*format_, lineText_, lineHead_)
                : !format_->continuesRecord(lineText_, previousText_, wantHead ? &lineHead_ : nullptr);
  }
  if (first) {
    if (!pending_.empty() && !flushPending(context)) return {ScanOutcome::tooExpensive, true};
    recordStart_ = line.start;
    // Later lines of the record need its first line; a one-line record is read from the current one.
    firstIsCurrent_ = !(framing_.multiLine || cut || recordScope_);
    recordRuledOut_ = !holdsStartNeedles;
    // A record ruled out is never tested, so its first line is read again only for a time the
    // sequence windows or the time index want.
    const bool firstWanted = !recordRuledOut_ || context.timeWindows || (timeIndex_ && context.hasTimeWindow);
    if (!firstIsCurrent_ && firstWanted) firstLineCopy_ = lineText_;
    firstHead_ = lineHead_;
    recordTime_.reset();
    parsedValid_ = false;
    firstCut_ = cut;
    wholeFirstLine_.reset();
    ++context.counters[Counter::recordsSearched];
    if (timeIndex_ && context.hasTimeWindow) noteStretchRecord(line);
    outsideWindows_ = context.timeWindows && !context.timeWindows->contains(recordTime());
    if (outsideWindows_) ++context.sequence.recordsOutsideWindows;
  }
  // An AI client's search judges each line with what its record masks (a record held back is judged
  // when it is complete).
  if (context.hitGuard && !recordScope_) {
    if (first) guarded_.startRecord();
    guarded_.addLine(*context.hitGuard, lineText_, restOfCut, framing_.maxBytes);
  }
  if (!restOfCut) ++context.counters[Counter::linesSearched];
  const std::uint64_t length = line.nextStart - line.start;
  context.counters[Counter::bytesSearched] += length;
  budget -= std::min(budget, std::max(length, kMinLineCost));
  position_ = line.nextStart;
  previousCut_ = cut;

  const LineView view{line.start, std::min(line.contentEnd, dataEnd_), lineText_, lineBytes_};
  if (outsideWindows_) {
    // A later sequence step reads only near the items of the step before.
  } else if (lineRuledOut_) {
    // What the evaluation would give: false, with the line tested.
    context.regexLimit.noteTested();
  } else if (context.predicate) {
    const bool going =
        recordScope_ ? addPending(context, first, restOfCut, line) : compoundLine(context, first, view);
    if (!going) return {ScanOutcome::tooExpensive, true};
  } else {
    bool test = true;
    if (context.hasTimeWindow) {
      const TimePlace place = testTimeWindow(context.timeWindow, recordTime());
      if (place == TimePlace::undated && first) ++context.counters[Counter::undatedRecords];
      test = place == TimePlace::inside;
    }
    TextMatcher* matcher = fieldMatcher_ ? fieldMatcher_.get()
                           : useMatcher_ ? context.matcher.get()
                                         : nullptr;
    if (test && matcher) {
      if (!simpleQuery(context, *matcher, view)) return {ScanOutcome::tooExpensive, true};
    } else if (test && first) {
      ++context.counters[Counter::matches];
      offerToAnalysis(context, view);
      if (context.takeResultSlot()) storeHit(context, view, false, 0, 0);
    }
  }
  if (framing_.multiLine) previousText_.swap(lineText_);
  havePrevious_ = true;
  return {};
}

bool FileScan::simpleQuery(ScanContext& context, TextMatcher& matcher, const LineView& line) {
  const std::uint64_t length = line.text.size();
  std::uint64_t from = 0;
  bool offered = false;
  for (;;) {
    auto match = matcher.find(line.text, from);
    if (!match) {
      if (match.error().kind == ErrorKind::LimitExceeded) {
        ++context.counters[Counter::linesOverRegexLimit];
      } else {
        matcherFailed_ = true;
        const Error& error = match.error();
        message =
            name_ + u": " + (regexFailureCode(error) != 0 ? asciiToUtf16(error.context) : errorText(error));
      }
      return !context.regexLimit.noteOverLimit();
    }
    if (!match->found) break;
    if (context.hitGuard && guarded_.hides(*context.hitGuard, match->begin, match->end)) {
      from = std::max(match->end, match->begin + 1);
      if (from > length) break;
      continue;
    }
    ++context.counters[Counter::matches];
    if (!offered) {
      offerToAnalysis(context, line);
      offered = true;
    }
    if (context.takeResultSlot()) storeHit(context, line, true, match->begin, match->end);
    // An empty match moves on by one unit; past the end of the line there is nothing left to find.
    from = std::max(match->end, match->begin + 1);
    if (from > length) break;
  }
  context.regexLimit.noteTested();
  return true;
}

bool FileScan::compoundLine(ScanContext& context, bool firstLine, const LineView& line) {
  if (recordRuledOut_) {
    // What the evaluation would give: false, with the line tested.
    context.regexLimit.noteTested();
    return true;
  }
  const CompiledPredicate& predicate = *context.predicate;
  const std::array<std::u16string_view, 1> texts{line.text};
  PredicateCandidate candidate;
  candidate.texts = texts;
  candidate.record = recordScope_ ? &recordCache_ : nullptr;
  candidate.parse = [this, &context] { return parsedFirstLine(context); };
  if (predicate.timeCount > 0 || predicate.hasWindow) candidate.time = recordTime();
  candidate.sources = sourceBits_;
  const PredicateDecision decision = predicate.evaluate(candidate);
  if (decision.undated && firstLine) ++context.counters[Counter::undatedRecords];
  if (decision.truth == Truth::Unknown) {
    if (decision.recordIncomplete) {
      undecided_ = true;
      return true;
    }
    ++context.counters[Counter::linesOverRegexLimit];
    return !context.regexLimit.noteOverLimit();
  }
  context.regexLimit.noteTested();
  if (decision.truth != Truth::True) return true;
  // A record matched by its record-level parts gives one hit, on its first line.
  bool hit = firstLine;
  if (!firstLine && predicate.lineTextCount > 0)
    hit = predicate.evaluate(candidate, true).truth != Truth::True;
  if (!hit) return true;
  bool exact = false;
  std::uint64_t beginUnit = 0;
  std::uint64_t endUnit = 0;
  if (decision.fieldMatched && firstLine) {
    exact = true;
    beginUnit = decision.fieldBegin;
    endUnit = decision.fieldEnd;
  } else if (decision.lineMatched && firstLine && decision.matchEnd <= line.text.size()) {
    exact = true;
    beginUnit = decision.matchBegin;
    endUnit = decision.matchEnd;
  }
  if (context.hitGuard) {
    // The masked record first: it sets recordMasked_, and the order of a call's arguments is the
    // compiler's to choose.
    PredicateRecordCache* record = maskedRecord(context);
    const SearchHitGuard::Ranges& ranges = recordScope_ ? guarded_.groupRanges(*context.hitGuard, groupLine_)
                                                        : guarded_.ranges(*context.hitGuard);
    if (!predicateMatchesMasked(ranges, predicate, candidate, line.text, record, recordMasked_)) return true;
  }
  if (context.sequenceStep) return collectCandidate(context, line, exact, beginUnit, endUnit);
  ++context.counters[Counter::matches];
  offerToAnalysis(context, line);
  if (context.takeResultSlot()) storeHit(context, line, exact, beginUnit, endUnit);
  return true;
}

bool FileScan::addPending(ScanContext& context, bool firstLine, bool restOfLine, const LineExtent& line) {
  if (firstLine) cutRecord_ = false;
  if (pending_.empty()) cutGroup_ = cutRecord_;
  PendingLine entry;
  entry.start = line.start;
  entry.contentEnd = std::min(line.contentEnd, dataEnd_);
  entry.first = firstLine || (pending_.empty() && cutGroup_);
  entry.opensRecord = firstLine;
  entry.restOfLine = restOfLine;
  entry.text = lineText_;
  entry.bytes = lineBytes_;
  if (!pending_.empty() && lastPendingTerminated_) joined_ += u'\n';
  joined_ += lineText_;
  lastPendingTerminated_ = line.nextStart > line.contentEnd;
  pendingBytes_ += lineBytes_.size();
  pending_.push_back(std::move(entry));
  if (pending_.size() >= framing_.maxLines || pendingBytes_ > framing_.maxBytes) {
    // Later lines of the same record form a new group, also marked cut.
    cutRecord_ = true;
    cutGroup_ = true;
    return flushPending(context);
  }
  return true;
}

PredicateRecordCache* FileScan::maskedRecord(ScanContext& context) {
  if (!recordScope_) return nullptr;
  if (!maskedRecordKnown_) {
    maskedRecordKnown_ = true;
    SearchHitGuard::Ranges ranges;
    context.hitGuard->maskedRanges(joined_, ranges);
    guarded_.adoptHeldRanges(joined_, ranges);
    recordMasked_ = maskTextRanges(joined_, ranges, maskedJoined_);
    maskedRecord_.reset(recordMasked_ ? std::u16string_view(maskedJoined_) : joined_, cutGroup_);
  }
  return &maskedRecord_;
}

bool FileScan::flushPending(ScanContext& context) {
  recordCache_.reset(joined_, cutGroup_);
  maskedRecordKnown_ = false;
  recordMasked_ = false;
  undecided_ = false;
  bool going = true;
  if (context.hitGuard) {
    // The group's lines all go in first, so that what is held of the record is masked once for them.
    guarded_.startGroup();
    for (const PendingLine& line : pending_) {
      if (line.opensRecord) guarded_.startRecord();
      guarded_.addLine(*context.hitGuard, line.text, line.restOfLine, framing_.maxBytes);
    }
  }
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    const PendingLine& line = pending_[i];
    groupLine_ = i;
    if (!compoundLine(context, line.first, {line.start, line.contentEnd, line.text, line.bytes})) {
      going = false;
      break;
    }
  }
  if (undecided_) ++context.counters[Counter::recordsCutUndecided];
  pending_.clear();
  joined_.clear();
  pendingBytes_ = 0;
  lastPendingTerminated_ = false;
  undecided_ = false;
  recordCache_.reset({}, false);
  maskedRecord_.reset({}, false);
  maskedRecordKnown_ = false;
  recordMasked_ = false;
  return going;
}

void FileScan::storeHit(ScanContext& context, const LineView& line, bool exact, std::uint64_t beginUnit,
                        std::uint64_t endUnit) {
  Stored hit;
  hit.source = ledgerIndex_;
  hit.lineStart = line.start;
  hit.line = lineNumberOf(line.start);
  hit.recordStart = recordStart_;
  hit.time = recordTime();
  hit.exact = exact;
  std::u16string excerpt;
  if (exact) {
    hit.begin = byteOfUnit(line, beginUnit);
    hit.end = byteOfUnit(line, endUnit);
    excerpt = lineExcerpt(
        line.text, static_cast<std::size_t>(std::min<std::uint64_t>(beginUnit, line.text.size())), false);
  } else {
    hit.begin = line.start;
    hit.end = line.contentEnd;
    oneLineClip(line.text, kExcerptClip, excerpt);
  }
  hit.textId = context.sourceTable->addText(std::move(excerpt));
  context.batch.push_back(hit);
}

void FileScan::offerToAnalysis(ScanContext& context, const LineView& line) {
  SessionAnalysis* analysis = context.analysis.get();
  if (!analysis || !analysis->isNew(ledgerIndex_, line.start, 0)) return;
  const ParsedRecord* record = context.analysisNeedsFields ? parsedFirstLine(context) : nullptr;
  const RecordTime time = analysis->needsTime() ? recordTime() : RecordTime{};
  const std::optional<std::uint64_t> row = analysis->add(record, line.text, time);
  if (!row) return;
  AnalysisSample sample;
  sample.hit.source = ledgerIndex_;
  sample.hit.begin = line.start;
  sample.hit.end = line.contentEnd;
  sample.hit.lineStart = line.start;
  sample.hit.recordStart = recordStart_;
  sample.hit.time = recordTime();
  sample.text = cutToLength(line.text, kAnalysisSampleTextMax);
  analysis->keepSample(*row, std::move(sample));
}

std::uint64_t FileScan::byteOfUnit(const LineView& line, std::uint64_t unit) {
  if (unit >= line.text.size()) return line.contentEnd;
  if (scanner_.encoding().kind == EncodingKind::Utf8 && line.text.size() == line.bytes.size()) {
    return line.start + unit;  // pure ASCII
  }
  if (offsetsOf_ != line.start) {
    offsets_.clear();
    std::u16string scratch;
    decodeLineBytes(scanner_.encoding(), line.bytes, scratch, &offsets_);
    offsetsOf_ = line.start;
  }
  return unit < offsets_.size() ? line.start + offsets_[unit] : line.contentEnd;
}

bool FileScan::lineHoldsStartNeedles() const {
  if (startNeedlesInLine_) return *startNeedlesInLine_;
  return std::all_of(startNeedles_.needles.begin(), startNeedles_.needles.end(),
                     [this](const Needle& needle) { return needle.find(lineBytes_).has_value(); });
}

std::u16string_view FileScan::firstLineText() const {
  return firstIsCurrent_ ? std::u16string_view(lineText_) : std::u16string_view(firstLineCopy_);
}

RecordTime FileScan::recordTime() {
  if (!recordTime_)
    recordTime_ = timeOfFirstLine(firstLineText(), firstHead_.complete ? &firstHead_ : nullptr);
  return *recordTime_;
}

RecordTime FileScan::timeOfFirstLine(std::u16string_view text, const LineHead* knownHead) {
  if (format_->kind == kFormatText) return {};
  if (format_->kind == kFormatAppLog) {
    // The head the framing read is of the text as it is: a final CR dropped makes another text.
    if (!text.empty() && text.back() == u'\r') {
      text.remove_suffix(1);
      knownHead = nullptr;
    }
    const LineHead head = knownHead ? *knownHead : format_->lineHead(text);
    if (!head.hasTimestamp || head.timestamp.empty()) return {};
    return format_->readTime(text.substr(head.timestamp.begin, head.timestamp.end - head.timestamp.begin));
  }
  format_->parseLineSelected(text, timeRecord_, plans_.timed);
  return recordTimeOf(*format_, timeRecord_);
}

const ParsedRecord* FileScan::parsedFirstLine(ScanContext& context) {
  if (!parsedValid_) {
    const std::u16string_view text = fieldLineText(context);
    // Conditions that read head fields alone need neither the message nor the parse when the head is
    // known: a lookup by their names finds the same fields as in the whole record.
    if (!(plans_.headFields != 0 && firstHead_.complete && headFieldsOnly(text))) {
      format_->parseLineSelected(text, parsed_, plans_.conditions,
                                 firstHead_.complete && !firstHead_.timeAndLevelOnly ? &firstHead_ : nullptr);
    }
    parsedValid_ = true;
  }
  return &parsed_;
}

std::u16string_view FileScan::fieldLineText(ScanContext& context) {
  if (!firstCut_) return firstLineText();
  if (wholeFirstLine_) return *wholeFirstLine_;
  // The line limit keeps the lines shown and searched short; a record's fields are read as far as its
  // format's framing allows.
  if (!recordLineScanner_) {
    recordLineScanner_ = std::make_unique<LineScanner>(cache_, framing_.maxBytes);
    recordLineScanner_->reset(scanner_.encoding(), dataEnd_);
  } else if (recordLineScanner_->dataEnd() != dataEnd_) {
    recordLineScanner_->setDataEnd(dataEnd_);
  }
  auto extent = recordLineScanner_->lineAt(recordStart_);
  std::vector<std::uint8_t> bytes;
  const bool whole =
      extent &&
      (extent->contentEnd < extent->nextStart || (extent->nextStart >= dataEnd_ && !streamOpen())) &&
      extent->contentEnd - recordStart_ <= framing_.maxBytes &&
      recordLineScanner_->readBytes(recordStart_, extent->contentEnd, bytes);
  if (!whole) {
    ++context.counters[Counter::recordsTooLargeForFields];
    return firstLineText();
  }
  wholeFirstLine_.emplace();
  decodeLineBytes(scanner_.encoding(), bytes, *wholeFirstLine_);
  return *wholeFirstLine_;
}

bool FileScan::headFieldsOnly(std::u16string_view text) {
  parsed_.clear();
  parsed_.kind = format_->kind;
  if (!addWantedHeadFields(text, firstHead_, plans_.headFields, parsed_)) return false;
  // As the application log's parse leaves a record it read.
  parsed_.parsed = true;
  return true;
}

}  // namespace qv::scan
