// The trigger line decided again, condition by condition, to explain why the alert fired.

#include "core/base/Format.h"
#include "core/time/LocalTime.h"
#include "documents/goto/LocalTimeToUtc.h"
#include "formats/record/ParsedRecord.h"
#include "incidents/capture/OccurrenceCapture.h"
#include "search/definition/SearchDefinition.h"
#include "search/predicates/CompiledPredicate.h"

namespace qv {
namespace {

// Decides the alert's condition a second time on the trigger line and fills the incident's trace
// with a result, a reason and a matched range for each condition. explainTriggerLine finds the
// line in its record, fixes relative times, compiles the tree, and matches verdicts to trace
// conditions by their index. What cannot be established is added to the trace as a gap, so a
// failure leaves an explanation and does not stop the capture. Only occurrence_.trace is changed.
constexpr std::u16string_view kLineUnreadable =
    u"the trigger line could not be read again - which conditions held is not known";
constexpr std::u16string_view kRecordUnreadable =
    u"the trigger record could not be read again - the whole-record conditions are decided on the trigger "
    u"line "
    u"only";

// Any truth value other than True and False becomes unknown, so an undecided condition is not
// shown as failed.
TraceResult traceResultOf(Truth truth) {
  switch (truth) {
    case Truth::True:
      return TraceResult::trueResult;
    case Truth::False:
      return TraceResult::falseResult;
    default:
      return TraceResult::unknown;
  }
}

}  // namespace

void OccurrenceCapture::explainTriggerLine(RecordFileReader& reader, std::uint64_t recordBegin) {
  if (!occurrence_.trace || !conditionTree_) return;
  AlertEvaluationTrace& trace = *occurrence_.trace;
  const OccurrenceTrigger& trigger = occurrence_.trigger;

  // 1. The line that holds the match, inside the record that begins at recordBegin.
  auto span = reader.recordAt(recordBegin);
  // A failed read is carried into place as its error, so the one test below covers a missing
  // record, a failed search and a match that is not there.
  auto place = span ? reader.matchInRecord(recordBegin, trigger.matchBegin, trigger.matchBegin)
                    : Result<std::optional<MatchRange>>(span.error());
  if (!span || !place || !*place) {
    trace.addGap(kLineUnreadable);
    return;
  }
  const std::u16string& recordText = span->text;
  const std::size_t at = (*place)->begin;
  // Position 0 is handled apart because at - 1 would wrap round. If no line break is found, npos +
  // 1 gives 0, the start of the record. For "a\nbcd" with the match at 3, the line starts at 2 and
  // ends at 5, giving "bcd".
  const std::size_t lineStart = at == 0 ? 0 : recordText.rfind(u'\n', at - 1) + 1;
  const std::size_t lineEnd = std::min(recordText.find(u'\n', at), recordText.size());
  const std::u16string_view line = std::u16string_view(recordText).substr(lineStart, lineEnd - lineStart);

  // 2. Relative times are placed against the trigger as the alert placed them.
  PredicateNode tree = *conditionTree_;
  if (tree.hasRelativeTime()) {
    const auto local = environment_.toLocalTime ? environment_.toLocalTime(occurrence_.triggered)
                                                : fileTimeToLocal(occurrence_.triggered);
    SearchDefinition definition;
    definition.predicate = std::move(tree);
    tree = resolveRelativeTimes(std::move(definition), local.value_or(occurrence_.triggered)).predicate;
  }

  // 3. Compiled once per incident.
  auto compiled = CompiledPredicate::compile(
      tree, [](std::int64_t localTicks) { return localTimeToUtcTicks(localTicks); });
  if (!compiled) {
    trace.addGap(u"the condition could not be evaluated again: " + compiled.problem());
    return;
  }

  // 4. Whole-record conditions see the record as far as the reader's bound.
  PredicateRecordCache recordCache;
  bool recordRead = false;
  // The record is prepared only when some condition needs it whole. Without a format,
  // candidate.record stays unset and the gap says that just the line was used.
  if (compiled->recordTextCount > 0) {
    trace.recordEvaluation = true;
    if (reader.format()) {
      recordRead = true;
      trace.evaluatedChars = recordText.size();
      trace.truncated = span->textTruncated || span->status == RecordSpanStatus::split;
      // The cache is told about the cut because a text missing from a shortened record may still
      // be in the rest of it; that outcome is unknown, not false.
      recordCache.reset(recordText, trace.truncated);
      if (trace.truncated)
        trace.addGap(
            format(u"only the first {} characters of the trigger record were evaluated (the "
                   u"whole-record bound): a whole-record condition not found in them is not known",
                   recordText.size()));
    } else {
      trace.addGap(kRecordUnreadable);
    }
  }

  // 5. The line, the record, a parsed record made on first demand, the time and the sources.
  const std::u16string_view texts[] = {line};
  ParsedRecord parsed;
  bool parsedTried = false;
  bool parsedOk = false;
  PredicateCandidate candidate;
  candidate.texts = texts;
  if (recordRead) candidate.record = &recordCache;
  // From here on this name hides the format function used above for messages; a new message below
  // has to call qv::format.
  const std::shared_ptr<const FormatContext>& format = reader.format();
  // Parses at most once, on first request, and remembers a failure too. A line that parses badly
  // but yields some fields is still offered. The lambda refers to locals, so the candidate must
  // not outlive this call.
  candidate.parse = [&]() -> const ParsedRecord* {
    if (!parsedTried && format) {
      parsedTried = true;
      parsedOk = format->parseLine(line, parsed) || !parsed.fields.empty();
    }
    return parsedOk ? &parsed : nullptr;
  };
  if (compiled->timeCount > 0 && format) candidate.time = reader.timeOf(line);
  candidate.sources = sourceMask_;

  // 6 and 7. One verdict per node, in the order of the trace.
  const std::vector<CompiledPredicate::NodeVerdict> verdicts = compiled->explain(candidate);
  const std::size_t lineOffset = lineStart;
  // Verdicts and conditions are paired by position. If the counts differ, the shared first part is
  // still filled and the mismatch is reported after the loop.
  const std::size_t common = std::min(trace.conditions.size(), verdicts.size());
  bool someNotFound = false;
  for (std::size_t i = 0; i < common; ++i) {
    TraceCondition& condition = trace.conditions[i];
    const CompiledPredicate::NodeVerdict& verdict = verdicts[i];
    condition.result = traceResultOf(verdict.truth);
    condition.evaluated = occurrence_.triggered;
    if (condition.ref == TraceReference::logRecord && condition.source.empty())
      condition.source = trigger.source.name;
    condition.reason.clear();
    if (verdict.truth == Truth::Unknown) {
      if (verdict.undated)
        condition.reason = u"the record's time cannot be compared with this range";
      else if (verdict.recordIncomplete)
        condition.reason = u"not found in the evaluated part of the record - the rest was not examined";
      else if (condition.kind != kTraceKindAll && condition.kind != kTraceKindAny)
        condition.reason = u"the matcher hit its resource limit on this line";
      // Remembers that some unknown came from an incomplete record, which later excuses an unknown
      // result at the root.
      someNotFound = someNotFound || verdict.recordIncomplete;
    }
    condition.range.reset();
    // With a preview mode other than 0, no range is stored, just the result and reason.
    if (environment_.previewMode != 0) continue;
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    if (verdict.lineMatched) {
      begin = verdict.matchBegin;
      end = verdict.matchEnd;
    } else if (verdict.fieldMatched) {
      begin = verdict.fieldBegin;
      end = verdict.fieldEnd;
    }
    // With neither a line nor a field match both ends are still 0, so this also skips conditions
    // that have nothing to mark.
    if (begin >= end) continue;
    // Ranges in the trace count from the start of the record, while a line match counts from its
    // line. With the line starting at 2, a match at 1 to 2 becomes 3 to 4. Whole-record matches
    // are already in record positions.
    if (!verdict.wholeRecord) {
      begin += lineOffset;
      end += lineOffset;
    }
    if (end <= recordText.size())
      condition.range = TraceRange{static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)};
  }

  // 8 and 9.
  if (trace.conditions.size() != verdicts.size())
    trace.addGap(u"the condition that fired and its trace do not have the same conditions");
  // Has to follow the loop, since it works on the results just set.
  trace.computeContributions();
  const TraceResult root =
      trace.conditions.empty() ? TraceResult::falseResult : trace.conditions.front().result;
  // The first condition is the root of the tree. True agrees with the alert having fired; unknown
  // is accepted only if part of the record went unexamined. Anything else is reported as a changed
  // file.
  if (trace.conditions.empty() ||
      (root != TraceResult::trueResult && !(root == TraceResult::unknown && someNotFound)))
    trace.addGap(
        u"the trigger line, decided again, does not satisfy the condition - the file changed at that place "
        u"before "
        u"it was read");
}

}  // namespace qv
