// The scanning phase of a sequence search and its end: each step's scans, the step's candidates handed
// to the assembler, the notes that explain an incomplete search.

#include "search/service/SequenceJob.h"
#include "search/service/IncompleteTexts.h"

#include <algorithm>
#include <utility>

#include "core/base/Format.h"
#include "core/tasks/GuardedSlice.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/utf/Utf.h"
#include "core/time/SteadyClock.h"
#include "core/time/TimeValue.h"
#include "search/describe/DescriptionTexts.h"
#include "search/filescan/FileScan.h"
#include "search/folderscan/FolderScan.h"
#include "search/reread/RecordReopener.h"
#include "search/service/WorstRegexCondition.h"

namespace qv {

namespace {

using scan::Counter;
using scan::ScanOutcome;

}  // namespace

SearchService::SequenceJob::SequenceJob(std::shared_ptr<Session> session, TaskExecutor* executor,
                                        std::function<void()> notifier, LocalToUtc toUtc, UtcToLocal toLocal,
                                        std::vector<SequenceAssembler::StepWindow> windows)
    : session_(std::move(session)),
      executor_(executor),
      notifier_(std::move(notifier)),
      toUtc_(std::move(toUtc)),
      toLocal_(std::move(toLocal)),
      assembler_(std::move(windows)) {
  // The context holds a plain pointer to the flag, which stays valid because the job keeps the
  // session, and with it the flag, alive.
  context_.stopFlag = session_->stop.get();
  context_.sourceTable = session_->storage;
  context_.sequenceStep = collector_.get();
}

SearchService::SequenceJob::~SequenceJob() = default;

// The posted task holds a shared pointer to the job, so the job lives as long as a slice is
// queued. The sources, predicates and limits must be filled in before the first slice, which
// builds the first step from them.
void SearchService::SequenceJob::schedule() {
  if (executor_ == nullptr) return;
  executor_->post([job = shared_from_this()] { return job->slice(); }, kTaskName);
}

void SearchService::SequenceJob::postAgain(std::int64_t delayMs) {
  if (executor_ == nullptr) return;
  executor_->postAfter([job = shared_from_this()] { return job->slice(); }, delayMs, kTaskName);
}

bool SearchService::SequenceJob::slice() {
  // Scans report ordinary failures as outcomes; what escapes (an allocation failure) must still end the
  // session, or it would stay running for ever.
  return runGuardedSlice([this] { return runSlice(); },
                         [this](std::u16string_view what) {
                           endAfterException(what);
                           return false;
                         });
}

void SearchService::SequenceJob::endAfterException(std::u16string_view what) {
  try {
    complete(SessionState::failed, format(u"The search stopped on an internal error: {}", what));
  } catch (...) {
    // Formatting the text or merging the counters can throw again when memory is short. This path
    // allocates no text: it sets only the state and the end time, so the session still stops
    // running.
    std::lock_guard lock(session_->mutex);
    session_->state = SessionState::failed;
    session_->finished = preciseNow();
    session_->changed = true;
  }
  ended_ = true;
}

bool SearchService::SequenceJob::runSlice() {
  if (ended_) return false;
  // The flag is read at the start of each slice, so a cancel takes effect between slices, while
  // scanning and while assembling alike.
  if (session_->stop->load()) {
    complete(SessionState::cancelled, std::u16string(kSequenceCancelledText));
    return false;
  }
  return assembling_ ? assembleSlice() : scanSlice();
}

// Advances one scan by one step per call. True asks for another slice; false means the job has
// ended or has posted itself for later.
bool SearchService::SequenceJob::scanSlice() {
  if (!stepBuilt_) {
    rereadStep();
    stepBuilt_ = true;
  }
  // A step for which no scan could be built comes here at once, and is handled like a step that
  // matched nothing.
  if (current_ >= scans_.size()) return addStepMatches();
  scan::Scan& scan = *scans_[current_];
  const std::uint64_t tooLargeBefore = context_.counters[scan::Counter::recordsTooLargeForFields];
  const ScanOutcome outcome = scan.step(context_);
  // One scan may take many slices, and each flush empties the context's counters, so the
  // difference is summed here. Slices that add 2 and 1 leave 3, and the sum goes back to 0 when
  // the scan ends.
  scanTooLarge_ += context_.counters[scan::Counter::recordsTooLargeForFields] - tooLargeBefore;
  switch (outcome) {
    case ScanOutcome::more:
      flushCounters();
      notifyProgress(false);
      return true;
    case ScanOutcome::wait:
      flushCounters();
      notifyProgress(false);
      // The job posts itself again after the delay and returns false, so no thread is held while
      // the scan waits. The delay is capped before the cast, so it cannot turn negative.
      postAgain(static_cast<std::int64_t>(std::min<std::uint64_t>(scan.resumeDelayMs, kMaxDeadlineMs)));
      return false;
    case ScanOutcome::done:
    case ScanOutcome::failed: {
      flushCounters();
      const bool failed = outcome == ScanOutcome::failed;
      // A record whose fields were never read leaves its source incomplete; the reason counts them.
      const bool tooLarge = std::exchange(scanTooLarge_, 0) > 0;
      {
        std::lock_guard lock(session_->mutex);
        // One folder scan stands for all the roots it was given: with 3 roots its weight is 3, and
        // the sources done rise by 3 when it ends.
        session_->totals.sourcesDone += scanWeights_[current_];
        if (failed || tooLarge) ++session_->totals.sourcesIncomplete;
        session_->changed = true;
      }
      // The note must be made before the scan is released, since the message belongs to the scan.
      // Steps count from 0 in the code and from 1 in the texts.
      if (failed) noteEndedEarly(format(u"step {}: {}", step_ + 1, scan.message));
      scans_[current_].reset();
      ++current_;
      notifyProgress(false);
      return true;
    }
    case ScanOutcome::tooExpensive:
      // One pattern that is too expensive ends the whole search: the remaining scans are dropped
      // and nothing is assembled.
      flushCounters();
      complete(SessionState::failed, tooExpensiveText());
      return false;
  }
  return false;
}

void SearchService::SequenceJob::noteEndedEarly(std::u16string note) {
  // Keeps only the first source that ended early; later ones show only in the count of incomplete
  // sources.
  if (earlyNote_.empty()) earlyNote_ = std::move(note);
}

void SearchService::SequenceJob::rereadStep() {
  // A limit of 0 is treated as 1, here and in addStepMatches, so the collector and the texts use
  // the same number.
  collector_->reset(step_, correlation, toUtc_, std::max<std::uint64_t>(limit, 1));
  const std::shared_ptr<const CompiledPredicate>& predicate = predicates[step_];
  context_.predicate = predicate;
  context_.hitGuard = hitGuard;
  // The first step has no earlier candidates to take windows from, so it is bounded only by its
  // own time range.
  context_.timeWindows = step_ == 0 ? nullptr : windows_;
  // From step 2 on the window set bounds the step even without a time range of its own: a window
  // without bounds lets the file scans skip, by their time index, the stretches the set does not meet.
  const bool ownWindow = predicate && predicate->hasWindow;
  context_.hasTimeWindow = ownWindow || context_.timeWindows != nullptr;
  context_.timeWindow = ownWindow ? predicate->window : TimeWindow{};
  scans_.clear();
  scanWeights_.clear();
  current_ = 0;
  // Each source carries a mask of its own, and it is read in this step only if the two masks share
  // a bit.
  const std::uint32_t mask = stepMasks[step_];

  for (FileSource& file : files) {
    if ((file.mask & mask) == 0) continue;
    // Each step reads the file from its beginning through a stream of its own. A file that cannot
    // be duplicated counts as done and as incomplete, so the number of sources done can still
    // reach the total.
    auto stream = file.source->duplicate();
    if (!stream) {
      {
        std::lock_guard lock(session_->mutex);
        ++session_->totals.sourcesDone;
        ++session_->totals.sourcesIncomplete;
        session_->changed = true;
      }
      noteEndedEarly(format(u"step {}: {} could not be read again", step_ + 1, file.name));
      continue;
    }
    auto fileScan = std::make_unique<scan::FileScan>(
        std::move(*stream), file.encoding, file.dataEnd, file.lineLimit, file.format, file.live,
        file.formatGeneration, file.ledgerIndex, file.name, file.timeIndex, file.timeKey);
    fileScan->setSourceBits(file.mask);
    scans_.push_back(std::move(fileScan));
    scanWeights_.push_back(1);
  }
  for (const EventSource& event : events) {
    if ((event.mask & mask) == 0) continue;
    auto eventScan = std::make_unique<scan::EventScan>(event.state, event.generation, event.request,
                                                       event.rowsLeftByPausedView, event.ledgerIndex,
                                                       event.mask, event.name);
    eventScan->setSequenceStep(collector_, context_.timeWindows);
    eventScan->setMatchAll(SearchService::matchAll());
    scans_.push_back(std::move(eventScan));
    scanWeights_.push_back(1);
  }
  std::vector<FolderRoot> roots;
  for (const FolderRoot& root : folderRoots) {
    if ((root.bit() & mask) != 0) roots.push_back(root);
  }
  if (!roots.empty()) {
    const std::uint64_t weight = roots.size();
    auto folderScan = std::make_unique<scan::FolderScan>(std::move(roots), folderLimits);
    folderScan->openOptions = session_->openOptions;
    // Must follow the copy of the session's options, which would otherwise overwrite it.
    folderScan->openOptions.probe.detection = DetectionDepth::choiceOnly;
    folderScan->skipReparsePoints = skipReparsePoints;
    folderScan->accessFilter = accessFilter;
    folderScan->listedPaths = listedPaths;
    folderScan->doNotQueue = doNotQueue;
    scans_.push_back(std::move(folderScan));
    scanWeights_.push_back(weight);
  }
}

bool SearchService::SequenceJob::addStepMatches() {
  std::vector<StepCandidate> taken = std::move(collector_->candidates);
  collector_->candidates.clear();
  const std::uint64_t stepLimit = std::max<std::uint64_t>(limit, 1);
  if (collector_->overflowed) {
    notes_.push_back(format(
        u"step {} matched more than {} items - only the first were used; narrow it (a time range, a field "
        u"or source condition)",
        step_ + 1, formatThousands(stepLimit)));
  }
  // All steps together may keep two and a half times the limit of one step: a limit of 1,000
  // allows 2,500 items.
  const std::uint64_t total = stepLimit * 5 / 2;
  if (keptSoFar_ + taken.size() > total) {
    // With 2,000 items kept and 800 new ones against a total of 2,500, the first 500 stay. The
    // inner minimum keeps the unsigned subtraction from wrapping below 0.
    taken.resize(static_cast<std::size_t>(total - std::min(total, keptSoFar_)));
    if (!totalNoted_) {
      notes_.push_back(
          format(u"the steps matched more than {} items together - narrow them", formatThousands(total)));
      totalNoted_ = true;
    }
  }
  const std::size_t kept = assembler_.addStep(std::move(taken));
  keptSoFar_ += kept;
  scans_.clear();
  scanWeights_.clear();
  current_ = 0;
  {
    std::lock_guard lock(session_->mutex);
    // Assigned rather than added, because the assembler reports its running total. mergeStep
    // leaves this counter alone for the same reason.
    session_->totals.sequence.comparisons = assembler_.comparisons();
    session_->changed = true;
  }
  // Tested before the check for an empty step, so after the last step the job goes on to assembly
  // even if that step kept nothing.
  if (step_ + 1 >= predicates.size()) {
    assembling_ = true;
    return true;
  }
  // A sequence needs an item from every step, so once one step keeps none, the later steps are not
  // read.
  if (kept == 0) {
    finish();
    return false;
  }
  std::vector<TickWindow> next;
  // The items kept so far decide where the next step's items can lie, so each step's scans are
  // bounded by the result of the one before.
  for (const auto& [from, to] : assembler_.nextWindows()) next.push_back({from, to});
  windows_ = std::make_shared<const TimeWindowSet>(std::move(next), toLocal_);
  ++step_;
  stepBuilt_ = false;
  return true;
}

void SearchService::SequenceJob::flushCounters() {
  session_->mergeStep(context_);
}

void SearchService::SequenceJob::notifyProgress(bool forced) {
  if (!notifier_) return;
  const std::int64_t now = steadyNowNs();
  if (!forced && now - lastNotify_ < kNotifyIntervalNs) return;
  lastNotify_ = now;
  notifier_();
}

void SearchService::SequenceJob::finish() {
  // Merges what is left in the context first, so the totals copied below, and the reasons made
  // from them, are up to date.
  flushCounters();
  SessionTotals totals;
  {
    std::lock_guard lock(session_->mutex);
    totals = session_->totals;
  }
  std::vector<std::u16string> parts;
  if (totals.sourcesIncomplete > 0 && !earlyNote_.empty()) parts.push_back(earlyNote_);
  parts.insert(parts.end(), notes_.begin(), notes_.end());
  const std::uint64_t overLimit = totals.counters[Counter::linesOverRegexLimit];
  if (overLimit > 0) {
    parts.push_back(format(u"{} skipped: Regex complexity limit exceeded - simplify the pattern",
                           countText(overLimit, u"line or event", u"lines or events")));
  }
  const std::uint64_t cut = totals.counters[Counter::recordsCutUndecided];
  if (cut > 0) {
    parts.push_back(
        format(u"{} longer than the record bound (the format's framing: 2,000 lines / 4 MiB by default) "
               u"examined in parts: a whole-record condition found in no part is not known",
               countText(cut, u"record", u"records")));
  }
  if (const std::uint64_t large = totals.counters[Counter::recordsTooLargeForFields]; large > 0)
    parts.push_back(tooLargeForFieldsText(large));
  if (previewUnreadable_ > 0) {
    parts.push_back(format(u"{} could not be read again for its preview (the source changed)",
                           countText(previewUnreadable_, u"member", u"members")));
  }
  std::u16string reason;
  for (const std::u16string& part : parts) {
    if (!reason.empty()) reason += u"; ";
    reason += part;
  }
  // Any note makes the search incomplete, even if sequences were found. Two notes are joined as
  // "first; second", and only an empty reason means completed.
  const SessionState state = reason.empty() ? SessionState::completed : SessionState::incomplete;
  complete(state, std::move(reason));
}

// Every end of the job goes through here, apart from the fallback in endAfterException. The last
// counters are merged before the state changes, so a reader who sees the end also sees the final
// totals.
void SearchService::SequenceJob::complete(SessionState state, std::u16string reason) {
  flushCounters();
  {
    std::lock_guard lock(session_->mutex);
    session_->state = state;
    session_->statusText = std::move(reason);
    session_->finished = preciseNow();
    session_->changed = true;
  }
  ended_ = true;
  scans_.clear();
  readers_.clear();
  readerOrder_.clear();
  archiveReader_ = -1;
  // Forced, because the interval between notices could otherwise swallow the last one. It is sent
  // after the mutex is released, so the notifier may read the session.
  notifyProgress(true);
}

std::u16string SearchService::SequenceJob::tooExpensiveText() const {
  // Conditions are numbered from 1 here, and 0 means that none could be singled out, which gives
  // the general wording.
  const std::uint64_t worstCondition = worstRegexCondition(predicates[step_].get());
  const std::u16string what = worstCondition > 0 ? format(u"The regular expression of step {}, condition {}",
                                                          step_ + 1, worstCondition)
                                                 : std::u16string(u"A regular expression");
  return format(
      u"{} is too expensive for the data searched - simplify the pattern. {} exceeded the regex complexity "
      u"limit; no sequence was assembled.",
      what, countText(context_.regexLimit.overLimit, u"line", u"lines"));
}

}  // namespace qv
