/*
 * Offers an event's texts, time and sources to a compiled predicate and turns its three-valued
 * verdict into an EventDecision. The texts and the record live on this call's stack, so the
 * candidate must not outlive it.
 */
#include "search/eventscan/DecideEvent.h"

#include <algorithm>
#include <span>

#include "formats/record/ParsedRecord.h"
#include "search/eventscan/EventTexts.h"
#include "search/predicates/CompiledPredicate.h"

namespace qv {

EventDecision decideEvent(const CompiledPredicate& predicate, const EventRow& row,
                          std::u16string_view provider, bool messageMissing, std::uint32_t sourcesMask) {
  const EventSearchTexts texts(row, provider);
  ParsedRecord record;
  bool built = false;
  PredicateCandidate candidate;
  candidate.texts = std::span<const std::u16string_view>(texts.data(), kEventFieldCount);
  candidate.partial = messageMissing;
  candidate.parse = [&]() -> const ParsedRecord* {
    // Built at the first request and then reused, so a predicate that asks for no fields costs no
    // parse.
    if (!built) buildEventRecord(record, row, provider);
    built = true;
    return &record;
  };
  candidate.time = RecordTime{TimeKind::instant, row.timeCreated};
  candidate.sources = sourcesMask;

  const PredicateDecision verdict = predicate.evaluate(candidate);
  EventDecision decision;
  if (verdict.truth == Truth::True) {
    decision.outcome = EventVerdict::match;
    // Without a matched text, field, start and end stay 0.
    if (verdict.lineMatched) {
      decision.field =
          static_cast<std::uint8_t>(std::min<std::uint64_t>(verdict.lineIndex, kEventFieldCount - 1));
      decision.start = verdict.matchBegin;
      decision.end = verdict.matchEnd;
    }
  } else if (messageMissing && (predicate.lineTextCount > 0 || predicate.recordParseCount > 0)) {
    // Comes before the Unknown case, since the message may still settle it; a predicate without
    // text or record conditions needs no message.
    decision.outcome = EventVerdict::messageNeeded;
  } else if (verdict.truth == Truth::Unknown) {
    decision.outcome = EventVerdict::overRegexLimit;
  } else {
    decision.outcome = EventVerdict::noMatch;
  }
  return decision;
}

}  // namespace qv
