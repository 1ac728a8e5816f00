/*
 * Turns each item a scan reports into a candidate or counts why it was not kept. The event
 * overload only repacks its fields and passes them to the other one, so events and lines meet the
 * same checks in the same order: time, limit, key. reset replaces the settings and the list
 * between steps, while a correlation passed in again keeps its key numbers, which lets items of
 * different steps match.
 */
#include "search/sequence/StepCollector.h"

#include <optional>
#include <utility>

#include "search/scan/ScanContext.h"

namespace qv {

void StepCollector::reset(std::size_t newStep, std::shared_ptr<CompiledCorrelation> newCorrelation,
                          LocalToUtc newToUtc, std::uint64_t newLimit) {
  step = newStep;
  correlation = std::move(newCorrelation);
  toUtc = std::move(newToUtc);
  limit = newLimit;
  candidates.clear();
  overflowed = false;
}

bool StepCollector::needsFields() const {
  return correlation && correlation->readsFields(step);
}

StepAddAnswer StepCollector::add(const EventStepCandidate& event, const ParsedRecord* record,
                                 scan::ScanContext& context) {
  StepCandidate candidate;
  candidate.kind = 1;
  candidate.source = static_cast<std::uint32_t>(event.source);
  candidate.exact = event.exact ? 1 : 0;
  candidate.eventRecordNumber = event.recordId;
  candidate.eventPosition = event.position;
  candidate.eventField = event.field;
  candidate.eventMatchBegin = static_cast<std::uint32_t>(event.begin);
  candidate.eventMatchEnd = static_cast<std::uint32_t>(event.end);
  candidate.recordTime = event.time;
  ExtractionContext extraction;
  extraction.record = record;
  // The same text serves as message and as record text, so mappings of either kind read from it.
  extraction.message = event.text;
  extraction.text = event.text;
  return add(candidate, extraction, context);
}

StepAddAnswer StepCollector::add(StepCandidate candidate, const ExtractionContext& record,
                                 scan::ScanContext& context) {
  // An item without a UTC time cannot be ordered against the others; it is answered as taken
  // although it is only counted.
  const std::optional<std::int64_t> utc = recordTimeToUtc(candidate.recordTime, toUtc);
  if (!utc) {
    ++context.sequence.undatedItems;
    return StepAddAnswer::taken;
  }
  // Tested before the key is read, so past the limit no new keys are numbered, and items that
  // would have had no key count as candidates too.
  if (candidates.size() >= limit) {
    // Counted, so that the note can say how far the step went beyond the limit.
    overflowed = true;
    ++context.sequence.candidates;
    if (step == 0) ++context.sequence.firstStepItems;
    return StepAddAnswer::taken;
  }
  std::uint32_t keyId = 0;
  // Without parts every candidate keeps key 0, so items are matched by time alone.
  if (correlation && correlation->hasParts()) {
    switch (correlation->keyOf(step, record, keyId)) {
      case CompiledCorrelation::KeyAnswer::noValue:
        ++context.sequence.keylessItems;
        return StepAddAnswer::noKey;
      case CompiledCorrelation::KeyAnswer::limit:
        // Counted apart from keyless items, because a failed extraction does not show that the
        // value is absent.
        ++context.counters[scan::Counter::linesOverRegexLimit];
        return StepAddAnswer::overRegexLimit;
      case CompiledCorrelation::KeyAnswer::key:
        break;
    }
  }
  candidate.time = *utc;
  candidate.keyId = keyId;
  ++context.sequence.candidates;
  if (step == 0) ++context.sequence.firstStepItems;
  candidates.push_back(candidate);
  return StepAddAnswer::taken;
}

}  // namespace qv
