/*
 * Runs a session's scans one slice at a time: slice guards runSlice, which steps the current scan,
 * and afterStep turns the outcome into another run, a delayed re-run or an end. Findings gather in
 * the job's context and reach the session through flush. closeScan moves on to the next scan, and
 * once none is left complete picks the final state from the merged totals. The job's endings go
 * through finish; if that throws, endAfterException writes the state directly.
 */
#include "search/service/SearchJob.h"
#include "search/analysis/SessionAnalysis.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/base/Format.h"
#include "core/diagnostics/PerfClock.h"
#include "core/diagnostics/TraceProvider.h"
#include "core/tasks/GuardedSlice.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/utf/Utf.h"
#include "core/time/SteadyClock.h"
#include "core/time/TimeValue.h"
#include "search/describe/DescriptionTexts.h"
#include "search/ledger/ScopeLedger.h"
#include "search/service/IncompleteTexts.h"
#include "search/service/WorstRegexCondition.h"

namespace qv {
namespace {

using scan::Counter;
using scan::ScanOutcome;

constexpr std::u16string_view kJobCancelledWord = u"cancelled";
constexpr std::u16string_view kJobStoppedWord = u"stopped";

// True if the step left hits, a nonzero counter, a flag or sequence figures to merge. A new
// per-step value in the context has to be tested here as well, or flush would reset it unmerged
// when nothing else was found.
bool contextHasFindings(const scan::ScanContext& context) {
  const auto& values = context.counters.values;
  const bool anyCounter = std::any_of(values.begin(), values.end(), [](std::uint64_t v) { return v != 0; });
  const scan::SequenceCounters& s = context.sequence;
  return !context.batch.empty() || anyCounter || context.decompressionStopped || context.resultsDropped ||
         s.candidates != 0 || s.firstStepItems != 0 || s.undatedItems != 0 || s.keylessItems != 0 ||
         s.recordsOutsideWindows != 0;
}

}  // namespace

SearchJob::SearchJob(std::shared_ptr<SearchSession> session, TaskExecutor* executor,
                     std::function<void()> notifier)
    : session(std::move(session)),
      executor(executor),
      notifier(std::move(notifier)),
      startedAt(steadyNowNs()) {
  // The parameter of the same name was moved from, so the member is read through `this`. The
  // context gets a raw pointer to the stop flag, which the session shared by this job keeps alive.
  context.stopFlag = this->session->stop.get();
  context.sourceTable = this->session->storage;
}

// shared_from_this needs the job to be owned by a shared_ptr already. Without an executor nothing
// is posted, and slice runs only if a caller drives it.
void SearchJob::schedule() {
  if (executor == nullptr) return;
  executor->post([job = shared_from_this()] { return job->slice(); }, kTaskName);
}

bool SearchJob::slice() {
  // Scans report ordinary failures as outcomes; what escapes (an allocation failure) must still end
  // the session, or it would stay running for ever.
  return runGuardedSlice([this] { return runSlice(); },
                         [this](std::u16string_view what) {
                           // Returning false keeps the executor from running the job again after
                           // its session has ended.
                           endAfterException(what);
                           return false;
                         });
}

void SearchJob::endAfterException(std::u16string_view what) {
  try {
    finish(SessionState::failed, format(u"The search stopped on an internal error: {}", what));
  } catch (...) {
    // finish builds texts and can throw again while memory is short, so this fallback sets plain
    // fields only and allocates no text.
    std::lock_guard lock(session->mutex);
    session->state = SessionState::failed;
    session->finished = preciseNow();
    session->changed = true;
  }
}

bool SearchJob::runSlice() {
  if (session->stop->load()) {
    finish(SessionState::cancelled, std::u16string(kCancelledKeptText));
    return false;
  }
  // Completion takes a slice of its own: closing the last scan moves current past the end and asks
  // for one more run, which lands here. A job without scans completes on its first slice.
  if (current >= scans.size()) {
    complete();
    return false;
  }
  // Linux has no per-thread execution-speed throttling to lift, so `interactiveSpeed` asks for nothing
  // here; the executor's background priority is what a slice runs at.
  const bool tracing = traceEventsEnabled();
  // Tracing is asked about once per slice, so a trace switched on midway does not report a time
  // measured from 0.
  const std::int64_t traceStart = tracing ? perfCounterNow() : 0;
  scan::Scan& scan = *scans[current];
  const std::int32_t ledgerIndex = context.ledger ? scan.ledgerIndex() : -1;
  // A scan may take many steps but is marked started once. lastStarted begins at -1, so scan 0 is
  // marked too.
  if (ledgerIndex != -1 && static_cast<std::int64_t>(current) != lastStarted) {
    context.ledger->markStarted(ledgerIndex);
    lastStarted = static_cast<std::int64_t>(current);
  }
  // The counters are read before and after the step, so the ledger and scanTooLarge get this
  // step's share only: 40 matches before and 43 after add 3. This has to happen before afterStep,
  // whose flush may zero the match counter.
  const std::uint64_t matchesBefore = context.counters[Counter::matches];
  const std::uint64_t tooLargeBefore = context.counters[Counter::recordsTooLargeForFields];
  const ScanOutcome outcome = scan.step(context);
  scanTooLarge += context.counters[Counter::recordsTooLargeForFields] - tooLargeBefore;
  if (ledgerIndex != -1)
    context.ledger->addMatches(ledgerIndex, context.counters[Counter::matches] - matchesBefore);
  if (tracing) {
    traceSearchSlice(session->id, static_cast<std::int32_t>(outcome),
                     context.counters[Counter::bytesSearched], context.counters[Counter::linesSearched],
                     context.counters[Counter::recordsSearched], context.counters[Counter::matches],
                     qpcMicrosSince(traceStart));
  }
  return afterStep(outcome, ledgerIndex);
}

// Each outcome flushes first, so the session already holds the step's findings when the notifier
// is called.
bool SearchJob::afterStep(ScanOutcome outcome, std::int32_t ledgerIndex) {
  switch (outcome) {
    case ScanOutcome::more:
      flush();
      notify(false);
      return true;
    case ScanOutcome::wait: {
      flush();
      notify(false);
      const auto delay =
          static_cast<std::int64_t>(std::min<std::uint64_t>(scans[current]->resumeDelayMs, kMaxDeadlineMs));
      // The delayed task is the job's next run, hence the false below: returning true as well
      // would set two slices of one job going.
      if (executor != nullptr)
        executor->postAfter([job = shared_from_this()] { return job->slice(); }, delay, kTaskName);
      return false;
    }
    // A failed scan does not end the job: its source is counted as incomplete and the next scan
    // runs.
    case ScanOutcome::done:
    case ScanOutcome::failed:
      flush();
      closeScan(outcome == ScanOutcome::failed, ledgerIndex);
      notify(false);
      return true;
    case ScanOutcome::tooExpensive:
      flush();
      // The hits found before stay and are shown: an incomplete search, not a failed one.
      closeLedger(SessionState::incomplete);
      // finish closes the ledger only for cancelled and failed ends, so this end did it above,
      // while the scans still exist. The text is built after the flush, so its match count covers
      // the last step.
      finish(SessionState::incomplete, tooExpensiveText());
      return false;
  }
  return false;
}

void SearchJob::closeScan(bool failed, std::int32_t ledgerIndex) {
  scan::Scan& scan = *scans[current];
  // A record whose fields were never read was not searched: its source ends incomplete, saying why.
  const std::uint64_t tooLarge = std::exchange(scanTooLarge, 0);
  // Three oversized records in a scan that otherwise ended well make the source incomplete, with
  // the ledger naming the 3 records.
  const bool incomplete = failed || tooLarge > 0;
  {
    std::lock_guard lock(session->mutex);
    ++session->totals.sourcesDone;
    if (incomplete) ++session->totals.sourcesIncomplete;
    session->changed = true;
  }
  // Only the first failure's message is kept. Oversized records alone leave firstReason empty, and
  // complete relies on that to choose its text.
  if (failed && firstReason.empty()) firstReason = scan.message;
  if (ledgerIndex != -1)
    context.ledger->finishTarget(ledgerIndex, !incomplete,
                                 failed       ? scan.message
                                 : incomplete ? tooLargeForFieldsText(tooLarge)
                                              : std::u16string());
  // Comes last because `scan` refers to this object and its message is read above.
  scans[current].reset();
  ++current;
}

void SearchJob::flush() {
  // A refinement of sequences counts the sequences it keeps once it ends, not the members it matched.
  if (refinesSequence) context.counters[Counter::matches] = 0;
  if (contextHasFindings(context)) {
    session->mergeStep(context);
  } else {
    context.resetStep();
  }
}

// Unforced calls are held to one per 200 ms: one that comes 150 ms after the last is dropped, not
// postponed. finish forces its call, so the end is told whatever the interval.
void SearchJob::notify(bool forced) {
  if (!notifier) return;
  const std::int64_t now = steadyNowNs();
  if (!forced && now - lastNotify < kNotifyIntervalNs) return;
  lastNotify = now;
  notifier();
}

void SearchJob::complete() {
  // Done while the session's state is still running, so a reader that sees it ended also sees the
  // rebuilt sequences.
  if (refinesSequence) rebuildSequences();
  // Copied so that the lock is free again before finish, which takes the same mutex.
  SessionTotals totals;
  {
    std::lock_guard lock(session->mutex);
    totals = session->totals;
  }
  const std::uint64_t overLimit = totals.counters[Counter::linesOverRegexLimit];
  const std::uint64_t cut = totals.counters[Counter::recordsCutUndecided];
  const std::uint64_t large = totals.counters[Counter::recordsTooLargeForFields];
  // One reason is shown, the first that applies: with 2 incomplete sources and 5 lines over the
  // regex limit, the text speaks of the sources only.
  if (totals.sourcesIncomplete > 0) {
    // Sources left incomplete only by records too large for their fields have no failure of their own.
    finish(SessionState::incomplete, firstReason.empty() ? tooLargeForFieldsText(large) : firstReason);
  } else if (overLimit > 0) {
    finish(SessionState::incomplete,
           format(u"{} skipped: Regex complexity limit exceeded - simplify the pattern",
                  countText(overLimit, u"line or event", u"lines or events")));
  } else if (cut > 0) {
    finish(SessionState::incomplete,
           format(u"{} longer than the record bound (the format's framing: 2,000 lines / 4 MiB by default) "
                  u"examined in parts: a whole-record condition found in no part is not known",
                  countText(cut, u"record", u"records")));
  } else if (large > 0) {
    finish(SessionState::incomplete, tooLargeForFieldsText(large));
  } else if (totals.counters[Counter::parentResultsUnchecked] > 0) {
    finish(SessionState::incomplete, firstReason);
  } else {
    finish(SessionState::completed, {});
  }
}

// Merges what the last step left, then sets state, text and end time under one lock, so that
// readers see them together.
void SearchJob::finish(SessionState state, std::u16string text) {
  flush();
  if (session->analysis) session->analysis->end();
  if (state == SessionState::cancelled || state == SessionState::failed) closeLedger(state);
  const std::int64_t now = preciseNow();
  scan::ScanCounters counters;
  {
    std::lock_guard lock(session->mutex);
    session->state = state;
    session->statusText = std::move(text);
    session->finished = now;
    session->changed = true;
    counters = session->totals.counters;
  }
  if (traceEventsEnabled()) {
    const auto micros =
        static_cast<std::uint64_t>(std::max<std::int64_t>(steadyNowNs() - startedAt, 0) / 1000);
    traceSearchFinished(session->id, static_cast<std::int32_t>(state), counters[Counter::bytesSearched],
                        counters[Counter::linesSearched], counters[Counter::recordsSearched],
                        counters[Counter::matches], micros);
  }
  // The scans are freed here since the job may live on after its end. closeLedger walks them and
  // so has to run earlier.
  scans.clear();
  notify(true);
}

// The scans from the current one on write their own notes first. The ledger then gets two texts,
// one for a source being read and one for sources not reached. Any state other than cancelled is
// worded as stopped.
void SearchJob::closeLedger(SessionState state) {
  if (!context.ledger) return;
  const std::u16string_view word = state == SessionState::cancelled ? kJobCancelledWord : kJobStoppedWord;
  for (std::size_t i = current; i < scans.size(); ++i) {
    if (scans[i]) scans[i]->noteUnreached(*context.ledger, word);
  }
  context.ledger->finishUnfinished(format(u"the search stopped while it read this source ({})", word),
                                   format(u"the search ended before it reached this source ({})", word));
}

// Turns a refinement's hits back into whole sequences: the hits only tell which parent sequences
// matched, and each of those is kept with all its parent members. Hits of groups 4, 1 and 4 give
// groups 1 and 4; if these have 3 and 2 members, their rows start at members 0 and 3, and the
// match count becomes 2.
void SearchJob::rebuildSequences() {
  std::vector<std::int32_t> groups;
  {
    std::lock_guard lock(session->mutex);
    for (const scan::Stored& hit : session->hits) {
      // The group indexes parentSequences below, so a value outside it is passed over.
      if (hit.group != -1 && hit.group >= 0 && static_cast<std::size_t>(hit.group) < parentSequences.size())
        groups.push_back(hit.group);
    }
  }
  std::sort(groups.begin(), groups.end());
  groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
  std::vector<SequenceRow> kept;
  std::vector<scan::Stored> members;
  for (const std::int32_t group : groups) {
    SequenceRow row = parentSequences[static_cast<std::size_t>(group)];
    const std::size_t first = row.firstMember;
    // The copied row must point into the new member list, while `first` still holds its old place
    // in parentHits.
    row.firstMember = static_cast<std::uint32_t>(members.size());
    for (std::size_t i = first; i < first + row.memberCount && i < parentHits.size(); ++i)
      members.push_back(parentHits[i]);
    kept.push_back(row);
  }
  // Hits and rows are replaced under one lock, so that a reader does not pair new rows with old
  // hits.
  std::lock_guard lock(session->mutex);
  session->totals.counters[Counter::matches] = kept.size();
  session->hits = std::move(members);
  session->sequences = std::move(kept);
}

std::u16string SearchJob::tooExpensiveText() const {
  // A result of 0 means there is no condition to name, and the text then speaks of the expression
  // in general.
  const std::uint64_t worstCondition = worstRegexCondition(predicate.get());
  const std::u16string what = worstCondition > 0
                                  ? format(u"The regular expression of condition {}", worstCondition)
                                  : std::u16string(u"This regular expression");
  std::uint64_t matches = 0;
  {
    std::lock_guard lock(session->mutex);
    matches = session->totals.counters[Counter::matches];
  }
  return format(
      u"{} is too expensive for the data searched - simplify the pattern. {} exceeded the regex complexity "
      u"limit; the {} found before are kept (incomplete).",
      what, countText(context.regexLimit.overLimit, u"line", u"lines"),
      countText(matches, u"match", u"matches"));
}

}  // namespace qv
