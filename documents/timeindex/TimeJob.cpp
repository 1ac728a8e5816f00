/*
 * Runs one document's time reading as a chain of slices, each call to run doing one step and
 * returning true while more remains. A Go To Time job may first bisect for a quick answer; then
 * the index is read, in parts or in order, and last the nearest record is searched in the finished
 * index. Each ending goes through finish, which publishes the result under stateMutex_ before
 * notifying. The owner's thread picks up answers through the take methods, while position_ is
 * atomic so that progress needs no lock.
 */
#include "documents/timeindex/TimeJob.h"

#include <algorithm>
#include <vector>

#include "core/tasks/PausingSlices.h"
#include "documents/goto/TimeBisection.h"
#include "sources/archive/BusyRead.h"

namespace qv {

TimeJob::TimeJob(TimeJobSetup setup)
    : documentId_(setup.documentId),
      notify_(std::move(setup.notify)),
      stop_(std::make_shared<std::atomic<bool>>(false)),
      liveState_(std::move(setup.liveState)),
      generation_(setup.generation),
      formatRevision_(setup.formatRevision),
      timeIndex_(std::move(setup.timeIndex)),
      key_(setup.key),
      target_(setup.target),
      endPosition_(setup.dataEnd),
      lastNotifyAt_(std::chrono::steady_clock::now()) {
  const TimeSummary covered = timeIndex_->summary(key_);
  startPosition_ = covered.valid ? covered.coveredEnd : 0;
  position_.store(startPosition_, std::memory_order_relaxed);
  // The reader owns the source; the parallel builder's parts read it too, and go before the reader.
  ByteSource* source = setup.source.get();
  const bool readAnywhere = setup.readAnywhere && source != nullptr && source->readsConcurrently();
  // The std::min keeps the unsigned subtraction from wrapping: a start of 500 with a data end of
  // 400 leaves 0 bytes to read, not a huge number.
  if (readAnywhere &&
      ParallelTimeIndexBuilder::worthIt(setup.dataEnd - std::min(setup.dataEnd, startPosition_))) {
    parallelBuilder_ = std::make_unique<ParallelTimeIndexBuilder>(
        key_, timeIndex_, TimeReadSetup{source, setup.encoding, setup.dataEnd, setup.lineLimit, setup.format},
        stop_.get());
  }
  // A quick answer is worth seeking only while the index still lacks part of the data; once it
  // reaches the data end, the exact search can start at once.
  bisectFirst_ = target_ && readAnywhere && !(covered.valid && covered.end >= setup.dataEnd);
  // The source is moved away here, so the raw pointer and the readsConcurrently check above have
  // to come first.
  reader_ = std::make_unique<RecordTimeReader>(std::move(setup.source), setup.encoding, setup.dataEnd,
                                               setup.lineLimit, std::move(setup.format));
  builder_ = std::make_unique<TimeIndexBuilder>(key_, *reader_, timeIndex_, setup.dataEnd);
}

void TimeJob::post(const std::shared_ptr<TimeJob>& job, TaskExecutor& executor) {
  // A job that waits for a busy source runs its next slice after the pause.
  postPausingSlices(
      executor, job->taskName(), [job] { return job->run(); }, [job] { return job->retryAfterMs(); });
}

bool TimeJob::waitForBusy(const Error& error) {
  const BusyRead busy = busyReadOf(error);
  retryAfterMs_ = busy.retry ? busy.afterMs : 0;
  return busy.retry;
}

bool TimeJob::run() {
  // Clears the pause of an earlier busy read, which would otherwise delay the slices after a
  // successful one too.
  retryAfterMs_ = 0;
  // Checked at the start of each slice, so a stop request takes effect at the latest when the
  // running slice is over. Finishing without an answer makes takeAnswer report that the file
  // changed.
  if (stop_->load(std::memory_order_acquire) || !liveState_ ||
      !liveState_->stillCurrent(generation_, formatRevision_)) {
    return finish(false, std::nullopt);
  }
  if (bisectFirst_) {
    bisectFirst_ = false;
    bisect();
    return true;
  }
  if (parallelBuilder_) {
    auto built = parallelBuilder_->step();
    if (!built) return indexReadFailed(built.error());
    position_.store(parallelBuilder_->position(), std::memory_order_relaxed);
    if (!*built) {
      if (std::chrono::steady_clock::now() - lastNotifyAt_ > kNotifyInterval) notifyNow();
      return true;
    }
    parallelBuilder_.reset();
    // The parallel builder has completed the index, so the sequential one is dropped unused and
    // this same slice goes on to the search or the finish.
    builder_.reset();
  }
  if (builder_) {
    auto built = builder_->step();
    if (!built) return indexReadFailed(built.error());
    position_.store(reader_->position(), std::memory_order_relaxed);
    if (!*built) {
      if (std::chrono::steady_clock::now() - lastNotifyAt_ > kNotifyInterval) notifyNow();
      return true;
    }
    builder_.reset();
  }
  if (target_) return stepFinder();
  return finish(true, std::nullopt);
}

bool TimeJob::indexReadFailed(const Error& error) {
  // A busy source ends nothing: the builder stays in place and the same step is made again after
  // the pause.
  if (waitForBusy(error)) return true;
  std::optional<GoToTimeAnswer> answer;
  if (target_) answer = GoToTimeAnswer{std::nullopt, *target_, kIndexReadFailed};
  return finish(false, std::move(answer));
}

void TimeJob::bisect() {
  // The bisection shares reader_ with the sequential builder. That works because no builder step
  // has run yet, and the first one seeks to the covered end itself.
  TimeBisection bisection(*reader_, *target_, key_.dataStart, endPosition_);
  // A read that fails here fails the index's reading too, which says so.
  auto found = bisection.find();
  if (!found || !*found) return;
  {
    std::lock_guard lock(stateMutex_);
    firstAnswer_ = *found;
  }
  notifyNow();
}

bool TimeJob::stepFinder() {
  if (!finder_) {
    const auto snapshot = timeIndex_->snapshot(key_);
    if (!snapshot.valid) return finish(false, std::nullopt);  // the index was restarted under another key
    const std::uint64_t coveredEnd = snapshot.blocks.empty() ? key_.dataStart : snapshot.blocks.back().end;
    std::vector<RecordAt> known;
    // The tail's records lie in no block, so the search would miss them unless they are handed
    // over here. A tail that does not start at the covered end belongs to an earlier extent and is
    // skipped.
    if (snapshot.tail.position == coveredEnd) {
      if (snapshot.tail.hasRecord) known.push_back({snapshot.tail.position, snapshot.tail.time});
      if (snapshot.tail.incomplete) known.push_back(*snapshot.tail.incomplete);
    }
    finder_ = std::make_unique<NearestTimeSearch>(snapshot.blocks, *target_, known, *reader_);
    // The first answer is a record of the file: offered first, it only spares reading blocks that
    // cannot hold a nearer one.
    std::optional<NearestRecord> first;
    {
      std::lock_guard lock(stateMutex_);
      first = firstAnswer_;
    }
    if (first) finder_->offer(first->position, first->time);
  }
  auto finished = finder_->step();
  if (!finished) {
    if (waitForBusy(finished.error())) return true;
    // The index was read completely even though the search failed, so it is still reported as
    // complete.
    return finish(true, GoToTimeAnswer{std::nullopt, *target_, kSearchReadFailed});
  }
  if (!*finished) return true;
  return finish(true, GoToTimeAnswer{finder_->best(), *target_, {}});
}

bool TimeJob::finish(bool indexComplete, std::optional<GoToTimeAnswer> answer) {
  {
    std::lock_guard lock(stateMutex_);
    done_ = true;
    indexComplete_ = indexComplete;
    answer_ = std::move(answer);
  }
  // The finder and the builders work through the reader, so they are released before it. Nothing
  // may step the job after this.
  finder_.reset();
  parallelBuilder_.reset();
  builder_.reset();
  reader_.reset();
  // Called after the lock is released, so a callback that asks for state or an answer does not
  // block on stateMutex_ and already sees the job done.
  notifyNow();
  return false;
}

void TimeJob::notifyNow() {
  // Every notification restarts the interval, so a first answer also postpones the next progress
  // report.
  lastNotifyAt_ = std::chrono::steady_clock::now();
  if (notify_) notify_(documentId_);
}

TimeJob::State TimeJob::state() const {
  std::lock_guard lock(stateMutex_);
  return {done_, indexComplete_};
}

std::optional<GoToTimeAnswer> TimeJob::takeAnswer() {
  std::lock_guard lock(stateMutex_);
  if (!done_ || !target_ || answerTaken_) return std::nullopt;
  answerTaken_ = true;
  if (answer_) return std::move(answer_);
  return GoToTimeAnswer{std::nullopt, *target_, kChangedWhileReading};
}

std::optional<NearestRecord> TimeJob::takeFirstAnswer() {
  std::lock_guard lock(stateMutex_);
  if (!firstAnswer_ || firstAnswerTaken_) return std::nullopt;
  firstAnswerTaken_ = true;
  return firstAnswer_;
}

double TimeJob::progress() const {
  // An end at least one past the start avoids dividing by zero when nothing is left to read.
  // Otherwise a start of 100, an end of 300 and a position of 150 give 0.25.
  const std::uint64_t end = std::max(endPosition_, startPosition_ + 1);
  const std::uint64_t at = std::clamp(position(), startPosition_, end);
  return static_cast<double>(at - startPosition_) / static_cast<double>(end - startPosition_);
}

}  // namespace qv
