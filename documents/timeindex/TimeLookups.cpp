/*
 * Connects a document to its time index and to the one current job that reads it. Each request
 * takes a fresh description of the document, derives the index key from it and starts, replaces or
 * only watches a job. Results are polled: takeGoToTimeResult notices a finished job and moves its
 * answer into timeAnswer_, and the public calls run it before they look at that state. The index
 * outlives single jobs, so a new job under the same key goes on where the last one stopped.
 */
#include "documents/timeindex/TimeLookups.h"

#include <cstdint>
#include <utility>

#include "core/tasks/TaskExecutor.h"
#include "documents/timeindex/TimeSpanRules.h"
#include "formats/profile/FormatContext.h"
#include "sources/file/FileSource.h"

namespace qv {

namespace {

bool isPlainText(const TimedDocument& document) {
  return !document.format || document.format->kind == kFormatText;
}

}  // namespace

TimeLookups::TimeLookups(Describe describe)
    : describe_(std::move(describe)), timeIndex_(std::make_shared<SparseTimeIndex>()) {}

TimeKey TimeLookups::timeKeyOf(const TimedDocument& document) {
  TimeKey key;
  key.generation = document.generation;
  key.formatRevision = document.formatRevision;
  // The format is identified by its object's address, so an equal format held in another object
  // still gives a new key and restarts the index.
  key.formatIdentity = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(document.format.get()));
  key.encodingSignature = encodingSignatureOf(document.encoding);
  key.lineLimit = document.lineLimit;
  key.dataStart = document.dataStart;
  return key;
}

TimeKey TimeLookups::timeKey() const {
  return timeKeyOf(describe_());
}

TaskExecutor* TimeLookups::timeJobExecutor(bool withTarget, const TimedDocument& document) const {
  // Go To Time prefers the interactive executor when one is set; otherwise it shares the
  // document's, which may be null and then prevents the start.
  if (withTarget && interactiveExecutor_) return interactiveExecutor_;
  return document.executor;
}

bool TimeLookups::startTimeJob(std::optional<TimeTarget> target) {
  TimedDocument document = describe_();
  TaskExecutor* executor = timeJobExecutor(target.has_value(), document);
  if (!executor || !document.source || isPlainText(document)) return false;
  // Collects what a finished job still holds, since timeJob_ is about to be replaced.
  takeGoToTimeResult();
  // The old job sees the flag at its next slice. Its posted task holds its own pointer to it, so
  // replacing timeJob_ does not destroy it in the middle of a slice.
  if (timeJob_) timeJob_->requestStop();
  // The finish is recognized by the job's address. A new job could be allocated where an old one
  // was, and would then pass for already seen.
  timeFinishSeen_ = nullptr;
  // Even a start that fails counts, so that timeSpan tries again at most once a second.
  timeJobStartedAt_ = std::chrono::steady_clock::now();
  auto duplicate = document.source->duplicate();
  if (!duplicate) return false;

  TimeJobSetup setup;
  setup.documentId = document.documentId;
  setup.notify = std::move(document.notify);
  setup.liveState = document.liveState;
  setup.generation = document.generation;
  setup.formatRevision = document.formatRevision;
  setup.timeIndex = timeIndex_;
  setup.key = timeKeyOf(document);
  setup.source = std::move(*duplicate);
  setup.encoding = document.encoding;
  setup.dataEnd = document.dataEnd;
  setup.lineLimit = document.lineLimit;
  setup.format = document.format;
  setup.target = target;
  // A compressed entry is decoded in order, and a slow file is best read once in order.
  setup.readAnywhere = !document.source->isArchiveEntry() && !document.source->slowIo();
  timeJob_ = std::make_shared<TimeJob>(std::move(setup));
  TimeJob::post(timeJob_, *executor);
  return true;
}

void TimeLookups::ensureTimeIndex() {
  timeIndexWanted_ = true;
  // A running Go To Time job counts too, because it reads the index to the data end before it
  // searches.
  if (!timeJobRunning()) startTimeJob(std::nullopt);
}

bool TimeLookups::timeJobRunning() const {
  return timeJob_ && !timeJob_->state().done;
}

TimeSpan TimeLookups::timeSpan(bool startIfNeeded) {
  // Refreshes the finished end and its time stamp, which the decision below takes as input.
  takeGoToTimeResult();
  const TimedDocument document = describe_();
  TimeSpanInputs in;
  in.plainText = isPlainText(document);
  in.summary = timeIndex_->summary(timeKeyOf(document));
  in.dataStart = document.dataStart;
  in.dataEnd = document.dataEnd;
  in.generation = document.generation;
  in.formatRevision = document.formatRevision;
  in.job = timeJob_.get();
  in.finishedEnd = timeFinishedEnd_;
  in.finishedAt = timeFinishedAt_;
  in.startIfNeeded = startIfNeeded;
  in.timesWanted = timeIndexWanted_;
  in.timeIndexLimit = document.timeIndexLimit;
  in.lastStartAt = timeJobStartedAt_;
  in.now = std::chrono::steady_clock::now();
  TimeSpanDecision decision = decideTimeSpan(in);
  if (decision.startJob && !startTimeJob(std::nullopt)) {
    // Nothing is reading after all: the span says what the index holds.
    in.startIfNeeded = false;
    in.job = timeJob_.get();
    decision = decideTimeSpan(in);
  }
  return decision.span;
}

void TimeLookups::requestTimeLookup(const TimeTarget& target) {
  // An earlier job's answer is collected first, so that it cannot pass for this lookup's.
  takeGoToTimeResult();
  timeIndexWanted_ = true;
  goToTimeAsked_ = true;
  timeAnswer_.reset();
  timeAnswerNew_ = false;
  firstTimeAnswerAt_.reset();
  if (startTimeJob(target)) return;
  const bool plainText = isPlainText(describe_());
  // Plain text starts no job and gets an empty message, while other failures to start get one that
  // says so. Either way the caller finds an answer waiting.
  timeAnswer_ = GoToTimeAnswer{std::nullopt, target, plainText ? std::u16string() : kLookupNotStarted};
  timeAnswerNew_ = true;
}

bool TimeLookups::takeGoToTimeResult() {
  if (!timeJob_) return false;
  const TimeJob::State state = timeJob_->state();
  if (!state.done) return true;
  // Stamped when the finish is first seen, so that its claim to cover the data end runs out.
  const bool firstLook = timeFinishSeen_ != timeJob_.get();
  timeFinishSeen_ = timeJob_.get();
  // An end reached under an older generation says nothing about the present data, so it is not
  // recorded.
  if (firstLook && state.indexComplete && timeJob_->generation() == describe_().generation) {
    timeFinishedEnd_ = timeJob_->endPosition();
    timeFinishedAt_ = std::chrono::steady_clock::now();
  }
  if (timeJob_->hasTarget()) {
    std::optional<GoToTimeAnswer> answer = timeJob_->takeAnswer();
    if (answer && goToTimeAsked_) {
      // firstTimeAnswerAt_ is empty when no first answer was taken, and then nothing compares
      // equal. A first answer at 4096 and a final record at 4096 set the flag, so the caller can
      // tell that the result did not move.
      answer->sameAsFirst = answer->record && answer->record->position == firstTimeAnswerAt_;
      timeAnswer_ = std::move(answer);
      timeAnswerNew_ = true;
      goToTimeAsked_ = false;
    }
  }
  return true;
}

std::optional<GoToTimeAnswer> TimeLookups::takeTimeAnswer() {
  takeGoToTimeResult();
  if (!timeAnswerNew_ || !timeAnswer_) return std::nullopt;
  timeAnswerNew_ = false;
  return std::exchange(timeAnswer_, std::nullopt);
}

std::optional<NearestRecord> TimeLookups::takeFirstTimeAnswer() {
  if (!timeJob_ || !goToTimeAsked_ || !timeJob_->hasTarget()) return std::nullopt;
  std::optional<NearestRecord> first = timeJob_->takeFirstAnswer();
  // Remembered so that the final answer can be compared with it.
  if (first) firstTimeAnswerAt_ = first->position;
  return first;
}

bool TimeLookups::takeChanges() {
  // Has to be read before takeGoToTimeResult, which marks the job as seen; a finish that another
  // call has already noticed is not reported again.
  const bool finished = timeJob_ && timeFinishSeen_ != timeJob_.get() && timeJob_->state().done;
  takeGoToTimeResult();
  return finished;
}

void TimeLookups::stop() {
  // Only asks: the job ends at its next slice and stays in timeJob_, so its state can still be
  // read.
  if (timeJob_) timeJob_->requestStop();
}

void TimeLookups::teardown() {
  timeAnswer_.reset();
  timeAnswerNew_ = false;
  timeJob_.reset();
  // Lets go of this object's share only; a job still running keeps the index through its own
  // pointer. timeSpan uses timeIndex_ unchecked, so it must not be called after this.
  timeIndex_.reset();
}

}  // namespace qv
