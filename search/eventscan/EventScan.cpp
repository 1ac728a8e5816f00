/*
 * Walks an event-log window in bounded steps and routes each match. A step takes the tab's shared
 * lock, checks that the tab is still open and on the same generation, and lets matchEvent move the
 * cursor until the budget, a wait, a stop or the end. A match passes the hit guard first, then
 * goes either to the sequence step or to the match count, the analysis and the result batch. The
 * cursor, the wait state and the filter's tally live in the object between steps.
 */
#include "search/eventscan/EventScan.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <shared_mutex>

#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"
#include "search/eventscan/DecideEvent.h"
#include "search/eventscan/EventTexts.h"
#include "search/eventscan/MaskedEventTexts.h"
#include "search/predicates/TimeWindow.h"
#include "search/sequence/TimeWindowSet.h"

namespace qv::scan {

namespace {

// Starts with a colon because fail() puts the tab's display name directly in front.
constexpr std::u16string_view kEventFieldConditionText =
    u": field conditions search file records - use Filter Events in the event tab";

// Steady, so a change of the system's wall clock can neither stretch nor cut the wait for
// messages.
std::int64_t eventScanSteadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

RecordTime eventUtcTime(const EventRow& row) {
  return RecordTime{TimeKind::instant, row.timeCreated};
}

// "the tab has 2 gaps ...; 1,200 events left the tab ...; 5 rows a paused view ...", or empty.
std::u16string incompleteWalkText(std::uint64_t gaps, std::uint64_t lost, std::uint64_t pausedRows) {
  std::u16string text;
  auto part = [&text](std::u16string piece) {
    if (!text.empty()) text += u"; ";
    text += piece;
  };
  if (gaps > 0) {
    part(
        format(u"the tab has {} gap{} in its events (skipped to stay current, or lost by the log - see the "
               u"markers)",
               formatThousands(gaps), gaps == 1 ? u"" : u"s"));
  }
  if (lost > 0) {
    part(
        format(u"{} events left the tab (its retention) before the search reached them - pause the tab or "
               u"stop monitoring to search a fixed set",
               formatThousands(lost)));
  }
  if (pausedRows > 0) {
    part(format(u"{} rows a paused view of the tab held left it (its retention) and were not searched",
                formatThousands(pausedRows)));
  }
  return text;
}

}  // namespace

EventScan::EventScan(std::shared_ptr<EventRowsShared> state, std::uint64_t generationAtLaunch,
                     MessageRequest request, std::uint64_t rowsLeftByPausedView, std::int32_t ledgerIndex,
                     std::uint32_t sourcesMask, std::u16string displayName)
    : state_(std::move(state)),
      generationAtLaunch_(generationAtLaunch),
      requestMessages_(std::move(request)),
      rowsLeftByPausedView_(rowsLeftByPausedView),
      ledgerIndex_(ledgerIndex),
      sourcesMask_(sourcesMask),
      name_(std::move(displayName)),
      clock_(eventScanSteadyNowNs) {}

// Must run before the first step, which copies `timeWindows_` into the row filter.
void EventScan::setSequenceStep(std::shared_ptr<IEventStepCollector> step,
                                std::shared_ptr<const TimeWindowSet> timeWindows) {
  sequenceStep_ = std::move(step);
  timeWindows_ = std::move(timeWindows);
}

void EventScan::setAnalysis(std::shared_ptr<IEventAnalysisFeed> analysis, bool needsFields) {
  analysis_ = std::move(analysis);
  analysisNeedsFields_ = needsFields;
}

ScanOutcome EventScan::fail(std::u16string_view reason) {
  message = name_ + std::u16string(reason);
  return ScanOutcome::failed;
}

// Runs once, under the lock step() holds, because it reads the window's bounds.
void EventScan::firstStep(ScanContext& context) {
  started_ = true;
  cursor_.start(*state_, state_->firstSequence(), false, false);
  cursor_.skipOnComplexityLimit = true;
  useMatcher_ = context.matcher != nullptr && !context.query.text.empty();
  // A non-empty query text uses the context's matcher; otherwise a predicate leaves this null and
  // answers through the cursor's decider; with neither, the match-all matcher answers.
  eventMatcher_ = useMatcher_ ? context.matcher.get() : context.predicate ? nullptr : matchAll_.get();
  if (context.predicate) {
    cursor_.decider = [predicate = context.predicate, mask = sourcesMask_](
                          const EventRow& row, std::u16string_view provider, bool messageMissing) {
      return decideEvent(*predicate, row, provider, messageMissing, mask);
    };
  }
  // A time window with neither bound set limits nothing, so it installs no filter.
  const bool useWindow =
      context.hasTimeWindow && (context.timeWindow.fromLocal || context.timeWindow.toLocal);
  if (!useWindow && !timeWindows_) return;
  std::optional<TimeWindow> window;
  if (useWindow) window = context.timeWindow;
  // The filter holds the address of `outsideWindows_`, so the scan must stay where it is in memory
  // once this is set. Only an event inside the search's time window but outside `timeWindows_`
  // raises that tally.
  cursor_.rowFilter = [window, windows = timeWindows_, outside = &outsideWindows_](const EventRow& row) {
    if (!row.isEvent()) return false;
    const RecordTime time = eventUtcTime(row);
    if (window && testTimeWindow(*window, time) != TimePlace::inside) return false;
    if (!windows || windows->contains(time)) return true;
    ++*outside;
    return false;
  };
  if (window) {
    // A gap outside the searched time cannot hide a match, so it does not make the walk
    // incomplete.
    cursor_.gapFilter = [window](const EventRow& row) {
      return testTimeWindow(*window, eventUtcTime(row)) == TimePlace::inside;
    };
  }
}

ScanOutcome EventScan::step(ScanContext& context) {
  if (context.query.fieldCondition) return fail(kEventFieldConditionText);
  std::shared_lock lock(state_->lock);
  // Checked again in each step, as the lock is released between steps and the tab may be closed or
  // reloaded there.
  if (state_->closing.load()) return fail(u" was closed during the search");
  if (state_->generation.load() != generationAtLaunch_) return fail(u" was reloaded during the search");
  if (!started_) firstStep(context);

  const EventRowsShared& window = *state_;
  TextMatcher* matcher = eventMatcher_;
  std::uint64_t allowed = kEventsPerStep;
  while (allowed > 0) {
    if (context.stopRequested()) return ScanOutcome::more;
    const std::uint64_t examinedBefore = cursor_.examined;
    const EventMatchStep step = matchEvent(cursor_, window, matcher, allowed, wanted_);
    const std::uint64_t examined = cursor_.examined - examinedBefore;
    context.counters[Counter::recordsSearched] += examined;
    // Moved over before the switch, because several answers return from it, and zeroed so that no
    // event is counted twice.
    context.sequence.recordsOutsideWindows += outsideWindows_;
    outsideWindows_ = 0;
    // Charges at least 1, so an answer that examined nothing still uses up budget and the loop
    // ends after 4,096 rounds at most.
    allowed -= std::min(allowed, std::max<std::uint64_t>(examined, 1));

    switch (step.answer) {
      case EventMatchAnswer::match:
        waiting_ = false;
        context.regexLimit.noteTested();
        if (!takeMatch(context, step.match)) return ScanOutcome::tooExpensive;
        break;
      case EventMatchAnswer::end:
        return endOfWalk(context);
      case EventMatchAnswer::messagesNeeded: {
        const std::int64_t now = clock_();
        // The clock starts at the first unanswered request and runs on across steps; with 50 ms
        // between tries, 15 seconds allow roughly 300. A match ends the wait, so a later one gets
        // the full time again.
        if (!waiting_) {
          waiting_ = true;
          waitStartNs_ = now;
        }
        if (now - waitStartNs_ < kMessageWaitLimitNs) {
          // The reader renders under the tab's lock held exclusively: let go of it before asking.
          lock.unlock();
          if (requestMessages_) requestMessages_(wanted_);
          resumeDelayMs = kMessageWaitMs;
          return ScanOutcome::wait;
        }
        // Lasts for the rest of the walk: pending messages are no longer waited for, and endOfWalk
        // reports how many events were searched without theirs.
        cursor_.giveUpWaiting = true;
        waiting_ = false;
        break;
      }
      case EventMatchAnswer::limitReached:
        return ScanOutcome::more;
      case EventMatchAnswer::failed:
        return fail(u": " + (step.problem.empty() ? std::u16string(u"The search failed") : step.problem));
      case EventMatchAnswer::skipped:
        ++context.counters[Counter::linesOverRegexLimit];
        if (context.regexLimit.noteOverLimit()) return ScanOutcome::tooExpensive;
        break;
    }
  }
  return ScanOutcome::more;
}

// Gaps, lost events or rows a paused view dropped end the scan as failed, with the reasons in the
// message, since finding nothing would not prove absence. Hits already in the batch are not
// withdrawn.
ScanOutcome EventScan::endOfWalk(ScanContext& context) {
  context.counters[Counter::eventsWithoutMessage] += cursor_.searchedWithoutMessage;
  cursor_.searchedWithoutMessage = 0;
  const std::u16string incomplete = incompleteWalkText(cursor_.gaps, cursor_.lost, rowsLeftByPausedView_);
  if (incomplete.empty()) return ScanOutcome::done;
  return fail(u": " + incomplete);
}

bool EventScan::matchStandsInMaskedText(const ScanContext& context, const EventRow& row) const {
  const EventSearchTexts texts(row, state_->providers.name(row.providerIndex));
  SearchHitGuard::Ranges masked;
  for (std::uint8_t field = 0; field < kEventFieldCount; ++field) {
    if (field == static_cast<std::uint8_t>(EventField::message) && row.messagePending()) continue;
    const std::u16string_view text = texts.text(field);
    bool maskedKnown = false;  // a field is masked once, at its first match
    // `<=` lets a pattern that matches the empty string be tried at the very end of the text.
    for (std::size_t from = 0; from <= text.size();) {
      auto found = eventMatcher_->find(text, from);
      if (!found || !found->found) break;
      if (!maskedKnown) context.hitGuard->maskedRanges(text, masked);
      maskedKnown = true;
      // One match clear of the masked ranges settles it for the whole event.
      if (!SearchHitGuard::touches(masked, found->begin, found->end)) return true;
      // An empty match at 5 resumes at 6; without the + 1 the loop would find it again forever.
      from = std::max(found->end, found->begin + 1);
    }
  }
  return false;
}

bool EventScan::predicateHoldsInMaskedText(const ScanContext& context, const EventRow& row) const {
  const EventSearchTexts texts(row, state_->providers.name(row.providerIndex));
  const MaskedEventTexts seen(texts, *context.hitGuard);
  // With nothing masked the texts are those already judged, so the first verdict stands.
  if (!seen.anyMasked()) return true;
  // Judged again by what the client sees, without the parsed fields: they hold the masked values unmasked,
  // so a field condition left undecided does not count.
  PredicateCandidate candidate;
  candidate.texts = seen.seen();
  candidate.partial = row.messagePending();
  candidate.parse = [] { return static_cast<const ParsedRecord*>(nullptr); };
  candidate.time = eventUtcTime(row);
  candidate.sources = sourcesMask_;
  // Unknown is treated like False, so an undecided event is not reported.
  return context.predicate->evaluate(candidate).truth == Truth::True;
}

// The result says whether to go on, not whether the match was kept: one that left the window or is
// masked is dropped with true.
bool EventScan::takeMatch(ScanContext& context, const EventMatch& match) {
  const EventRowsShared& window = *state_;
  const std::optional<std::uint64_t> slot = window.slotOf(match.index);
  if (!slot) return true;
  const EventRow& row = window.row(*slot);
  // For an AI client an event counts where one of its matches stands outside what is masked for it.
  if (context.hitGuard && useMatcher_ && eventMatcher_ != nullptr && !matchStandsInMaskedText(context, row))
    return true;
  if (context.hitGuard && context.predicate && !predicateHoldsInMaskedText(context, row)) return true;
  // The sequence step takes the match in place of the code below, so the match counter, the
  // analysis and the result batch stay untouched.
  if (sequenceStep_) {
    EventStepCandidate candidate;
    candidate.source = ledgerIndex_;
    candidate.recordId = row.recordId;
    candidate.position = match.index;
    candidate.field = match.field;
    candidate.begin = match.begin;
    candidate.end = match.end;
    // A predicate that held without a matched text has the range 0 to 0 and is not exact.
    candidate.exact = match.begin < match.end;
    candidate.time = eventUtcTime(row);
    if (!row.messagePending()) candidate.text = row.message;
    const ParsedRecord* record = sequenceStep_->needsFields() ? parsedRecordOf(row) : nullptr;
    const StepAddAnswer added = sequenceStep_->add(candidate, record, context);
    return added != StepAddAnswer::overRegexLimit || !context.regexLimit.noteOverLimit();
  }
  ++context.counters[Counter::matches];
  if (analysis_) feedAnalysis(context, row, match.index);
  // The match was counted above even if no slot is free, so the count may exceed the stored hits.
  if (context.takeResultSlot()) storeHit(context, row, match);
  return true;
}

void EventScan::storeHit(ScanContext& context, const EventRow& row, const EventMatch& match) {
  const std::u16string_view provider = state_->providers.name(row.providerIndex);
  Stored hit;
  hit.source = ledgerIndex_;
  hit.textId =
      context.sourceTable->addText(eventSummaryLine(row, provider, match.field, match.begin, match.end));
  if (useMatcher_) {
    const EventSearchTexts texts(row, provider);
    const std::u16string_view field = texts.text(match.field);
    // Both ends are clamped to the field: with 10 characters, 8 to 12 becomes 8 to 10, and 12 to
    // 15 becomes an empty piece. `from` must be limited first, as std::clamp needs a lower bound
    // no greater than the upper.
    const std::size_t from = static_cast<std::size_t>(std::min<std::uint64_t>(match.begin, field.size()));
    const std::size_t to = static_cast<std::size_t>(std::clamp<std::uint64_t>(match.end, from, field.size()));
    hit.extraTextId = context.sourceTable->addExtraText(std::u16string(field.substr(from, to - from)));
  }
  hit.eventId = row.recordId;
  hit.eventSeq = match.index;
  hit.eventMatchBegin = static_cast<std::uint32_t>(match.begin);
  hit.eventMatchEnd = static_cast<std::uint32_t>(match.end);
  hit.eventField = match.field;
  hit.exact = useMatcher_;
  hit.time = eventUtcTime(row);
  context.batch.push_back(hit);
}

// Refills the one record the scan owns, so the pointer is good only until the next call.
const ParsedRecord* EventScan::parsedRecordOf(const EventRow& row) {
  buildEventRecord(parsed_, row, state_->providers.name(row.providerIndex));
  return &parsed_;
}

void EventScan::feedAnalysis(ScanContext& context, const EventRow& row, std::uint64_t index) {
  (void)context;
  // An event offered before stops here, before it costs a parse or a row number.
  if (!analysis_ || !analysis_->isNew(ledgerIndex_, row.recordId)) return;
  const ParsedRecord* record = analysisNeedsFields_ ? parsedRecordOf(row) : nullptr;
  // Taken before add() answers, so an event it refuses has used a number but keeps no sample.
  const std::uint64_t rowNumber = analysis_->takeRowNumber();
  if (!analysis_->add(record, row.messagePending() ? std::u16string_view{} : row.message, eventUtcTime(row),
                      rowNumber)) {
    return;
  }
  const std::u16string clipped = eventMessageClip(row);
  analysis_->keepSample(rowNumber,
                        EventAnalysisSample{ledgerIndex_, row.recordId, index, eventUtcTime(row), clipped});
}

}  // namespace qv::scan
