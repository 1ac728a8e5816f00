// The session's record times (time index, time job, Go To Time) and the caret's column (column job).

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/tasks/TaskExecutor.h"
#include "documents/session/DocumentSession.h"
#include "documents/timeindex/TimeSpanRules.h"
#include "formats/profile/FormatContext.h"

namespace qv {

// Neither job is waited for, and both pointers stay set, so timeJobRunning() remains true until
// the time job itself reports that it is done.
void DocumentSession::stopBackgroundJobs() {
  if (timeJob_) timeJob_->requestStop();
  if (columnJob_) columnJob_->requestStop();
}

// Names the state that the times are valid for: a change of generation, format, encoding, line
// limit or data start gives another key. The format counts by its address as well as by its
// revision. Without a scanner the data start is taken as 0.
TimeKey DocumentSession::timeKey() const {
  TimeKey key;
  key.generation = generation_;
  key.formatRevision = formatRevision_;
  key.formatIdentity = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(format_.get()));
  key.encodingSignature = encodingSignatureOf(encoding_);
  key.lineLimit = options_.lineLimit;
  key.dataStart = scanner_ ? scanner_->dataStart() : 0;
  return key;
}

// The interactive executor serves only lookups with a target; plain indexing, or a session that
// has no interactive executor, uses the general one, which may be null.
TaskExecutor* DocumentSession::timeJobExecutor(bool withTarget) const {
  if (withTarget && interactiveExecutor_) return interactiveExecutor_;
  return executor_;
}

bool DocumentSession::startTimeJob(std::optional<TimeTarget> target) {
  TaskExecutor* executor = timeJobExecutor(target.has_value());
  if (!executor || !source_ || !format_ || format_->kind == kFormatText) return false;
  // A finished job's answer and end position are collected here, because they can no longer be
  // reached once timeJob_ points to the new job.
  takeGoToTimeResult();
  if (timeJob_) timeJob_->requestStop();
  // The finish is recognised by the job's raw address. A new job may be allocated where an old one
  // was, and without this reset its finish could pass for one already seen.
  timeFinishSeen_ = nullptr;
  // Even a start that fails counts, so that timeSpan tries again at most once a second.
  timeJobStartedAt_ = std::chrono::steady_clock::now();
  auto duplicate = source_->duplicate();
  if (!duplicate) return false;

  TimeJobSetup setup;
  setup.documentId = id_;
  setup.notify = onChanged_;
  setup.liveState = liveState_;
  setup.generation = generation_;
  setup.formatRevision = formatRevision_;
  setup.timeIndex = timeIndex_;
  setup.key = timeKey();
  setup.source = std::move(*duplicate);
  setup.encoding = encoding_;
  setup.dataEnd = scanner_->dataEnd();
  setup.lineLimit = options_.lineLimit;
  setup.format = format_;
  // An empty target makes this a job that only extends the index.
  setup.target = target;
  // A compressed entry is decoded in order, and a slow file is best read once in order.
  setup.readAnywhere = !source_->isArchiveEntry() && !source_->slowIo();
  timeJob_ = std::make_shared<TimeJob>(std::move(setup));
  TimeJob::post(timeJob_, *executor);
  return true;
}

void DocumentSession::ensureTimeIndex() {
  // The wish is kept even when no job can start now, since timeSpan passes it on to
  // decideTimeSpan. A job already running is left alone, whether or not it has a target.
  timeIndexWanted_ = true;
  if (!timeJobRunning()) startTimeJob(std::nullopt);
}

bool DocumentSession::timeJobRunning() const {
  return timeJob_ && !timeJob_->state().done;
}

TimeSpan DocumentSession::timeSpan(bool startIfNeeded) {
  // Brings timeFinishedEnd_ and timeFinishedAt_ up to date before they are copied into the inputs
  // below.
  takeGoToTimeResult();
  TimeSpanInputs in;
  in.plainText = !format_ || format_->kind == kFormatText;
  in.summary = timeIndex_->summary(timeKey());
  in.dataStart = scanner_->dataStart();
  in.dataEnd = scanner_->dataEnd();
  in.generation = generation_;
  in.formatRevision = formatRevision_;
  in.job = timeJob_.get();
  in.finishedEnd = timeFinishedEnd_;
  in.finishedAt = timeFinishedAt_;
  in.startIfNeeded = startIfNeeded;
  in.timesWanted = timeIndexWanted_;
  in.timeIndexLimit = options_.timeIndexLimit;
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

void DocumentSession::requestTimeLookup(const TimeTarget& target) {
  // An earlier job's answer is collected first, so that it cannot pass for this lookup's.
  takeGoToTimeResult();
  timeIndexWanted_ = true;
  goToTimeAsked_ = true;
  timeAnswer_.reset();
  timeAnswerNew_ = false;
  // Forgets the previous lookup's first position, so that sameAsFirst compares answers of one
  // lookup only.
  firstTimeAnswerAt_.reset();
  if (startTimeJob(target)) return;
  // A failed start is still answered, with no record: the message is empty for plain text and
  // kLookupNotStarted for any other cause.
  const bool plainText = !format_ || format_->kind == kFormatText;
  timeAnswer_ = GoToTimeAnswer{std::nullopt, target, plainText ? std::u16string() : kLookupNotStarted};
  timeAnswerNew_ = true;
}

bool DocumentSession::takeGoToTimeResult() {
  if (!timeJob_) return false;
  const TimeJob::State state = timeJob_->state();
  // The result tells whether a job exists, not whether it has finished: a running job gives true,
  // and only a missing one gives false.
  if (!state.done) return true;
  // Stamped when the finish is first seen, so that its claim to cover the data end runs out.
  const bool firstLook = timeFinishSeen_ != timeJob_.get();
  timeFinishSeen_ = timeJob_.get();
  // A job started for an older generation does not stamp its end, because that position belongs to
  // earlier data.
  if (firstLook && state.indexComplete && timeJob_->generation() == generation_) {
    timeFinishedEnd_ = timeJob_->endPosition();
    timeFinishedAt_ = std::chrono::steady_clock::now();
  }
  if (timeJob_->hasTarget()) {
    std::optional<GoToTimeAnswer> answer = timeJob_->takeAnswer();
    if (answer && goToTimeAsked_) {
      // With a first answer at 4096, a final record at 4096 sets this to true and one at 5000 to
      // false. If no first answer was taken, the empty optional equals no position and the result
      // is false.
      answer->sameAsFirst = answer->record && answer->record->position == firstTimeAnswerAt_;
      timeAnswer_ = std::move(answer);
      timeAnswerNew_ = true;
      // From here on takeFirstTimeAnswer returns nothing, so a provisional answer cannot follow
      // the final one.
      goToTimeAsked_ = false;
    }
  }
  return true;
}

std::optional<GoToTimeAnswer> DocumentSession::takeTimeAnswer() {
  takeGoToTimeResult();
  if (!timeAnswerNew_ || !timeAnswer_) return std::nullopt;
  timeAnswerNew_ = false;
  // The answer is moved out and the member emptied, so each answer is delivered once.
  return std::exchange(timeAnswer_, std::nullopt);
}

std::optional<NearestRecord> DocumentSession::takeFirstTimeAnswer() {
  if (!timeJob_ || !goToTimeAsked_ || !timeJob_->hasTarget()) return std::nullopt;
  std::optional<NearestRecord> first = timeJob_->takeFirstAnswer();
  // Remembered so that the final answer can be compared with the one already handed out.
  if (first) firstTimeAnswerAt_ = first->position;
  return first;
}

Result<CaretPosition> DocumentSession::caretPosition(std::uint64_t caret) {
  auto found = qv::caretPosition(*scanner_, rowLayouts_, columnCache_, generation_, caret, options_.tabWidth);
  if (!found) return found.error();
  CaretPosition position = *found;
  if (auto line = lineNumberAt(position.pieceStart)) {
    position.lineNumber = *line;
    position.lineNumberKnown = true;
  }
  // An inexact column is returned at once while a job works on the piece; takeColumnJobResult
  // later puts its result into columnCache_, which the next call reads.
  if (!position.exact) startColumnJob(position.pieceStart);
  return position;
}

void DocumentSession::startColumnJob(std::uint64_t pieceStart) {
  if (!executor_ || !source_) return;
  // A job for the same piece and generation is kept, running or finished, so repeated calls for
  // one caret do not restart the reading.
  if (columnJob_ && columnJob_->generation() == generation_ && columnJob_->target() == pieceStart) return;
  if (columnJob_) columnJob_->requestStop();
  auto duplicate = source_->duplicate();
  if (!duplicate) return;
  ColumnJobSetup setup;
  setup.documentId = id_;
  setup.generation = generation_;
  setup.target = pieceStart;
  setup.notify = onChanged_;
  setup.source = std::move(*duplicate);
  setup.encoding = encoding_;
  setup.dataEnd = scanner_->dataEnd();
  setup.maxLineLength = scannerLineLength();
  columnJob_ = std::make_shared<ColumnJob>(std::move(setup));
  ColumnJob::post(columnJob_, *executor_);
}

bool DocumentSession::takeColumnJobResult() {
  // The current generation goes along with the cache, so that the job can be matched against the
  // data now shown.
  return columnJob_ && columnJob_->applyTo(columnCache_, generation_);
}

}  // namespace qv
