#pragma once
// A document's record times: its time index, the time job that reads it, and Go To Time's lookups and
// their answers. The document is described afresh for each step (its generation, format and data end
// change while it is followed), so that a job starts on what the document is then. Window thread; a job
// shares with it only the job object and the time index.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "documents/goto/GoToTimeAnswer.h"
#include "documents/goto/TimeTarget.h"
#include "documents/session/DocumentLiveState.h"
#include "documents/timeindex/SparseTimeIndex.h"
#include "documents/timeindex/TimeJob.h"
#include "documents/timeindex/TimeSummary.h"
#include "sources/text/TextEncoding.h"

namespace qv {

class FileSource;
class TaskExecutor;
struct FormatContext;

// What the time lookups read a document with, as it is now.
struct TimedDocument {
  std::uint32_t documentId = 0;
  std::function<void(std::uint32_t)> notify;  // the document's change callback
  SharedDocumentLiveState liveState;
  FileSource* source = nullptr;
  TaskExecutor* executor = nullptr;  // reads the file's times
  std::uint64_t generation = 0;
  std::uint64_t formatRevision = 0;
  std::shared_ptr<const FormatContext> format;
  TextEncoding encoding;
  std::uint64_t lineLimit = 0;
  std::uint64_t timeIndexLimit = 0;
  std::uint64_t dataStart = 0;  // the scanner's
  std::uint64_t dataEnd = 0;
};

class TimeLookups {
 public:
  using Describe = std::function<TimedDocument()>;

  explicit TimeLookups(Describe describe);
  TimeLookups(const TimeLookups&) = delete;
  TimeLookups& operator=(const TimeLookups&) = delete;

  // A job with a target runs Go To Time (on the interactive executor when there is one); false when none
  // could start (no executor, plain text, no duplicate of the source).
  bool startTimeJob(std::optional<TimeTarget> target);
  // "Read the File's Times": wanted from now on, and read now unless a job is at it.
  void ensureTimeIndex();
  TimeSpan timeSpan(bool startIfNeeded);
  TimeKey timeKey() const;
  bool timeJobRunning() const;
  // Go To Time: asks the time job for the record nearest `target`; the answer comes through
  // takeTimeAnswer once the job has finished.
  void requestTimeLookup(const TimeTarget& target);
  // A new Go To Time answer, given once.
  std::optional<GoToTimeAnswer> takeTimeAnswer();
  // Go To Time's first answer, found while the file's times are read, given once; the answer that
  // follows says whether it is the same record.
  std::optional<NearestRecord> takeFirstTimeAnswer();
  // After a change notification: collects a finished job's state; true when a job has just finished,
  // which changes the time span shown.
  bool takeChanges();

  // Go To Time runs there; the workspace sets it after opening.
  void setInteractiveExecutor(TaskExecutor* executor) { interactiveExecutor_ = executor; }
  const SharedSparseTimeIndex& timeIndex() const { return timeIndex_; }

  void stop();
  // Drops the job, its answers and the index (the document's teardown).
  void teardown();

 private:
  // Collects a finished time job's state; false without a time job.
  bool takeGoToTimeResult();
  TaskExecutor* timeJobExecutor(bool withTarget, const TimedDocument& document) const;
  static TimeKey timeKeyOf(const TimedDocument& document);

  Describe describe_;
  TaskExecutor* interactiveExecutor_ = nullptr;
  SharedSparseTimeIndex timeIndex_;
  std::shared_ptr<TimeJob> timeJob_;
  std::optional<std::chrono::steady_clock::time_point> timeJobStartedAt_;
  std::optional<std::uint64_t> timeFinishedEnd_;  // the data end the last complete job read up to
  std::chrono::steady_clock::time_point timeFinishedAt_;
  const TimeJob* timeFinishSeen_ = nullptr;  // the job whose finish was stamped
  bool timeIndexWanted_ = false;
  bool goToTimeAsked_ = false;
  std::optional<GoToTimeAnswer> timeAnswer_;
  bool timeAnswerNew_ = false;
  std::optional<std::uint64_t> firstTimeAnswerAt_;  // where the first answer of this lookup was
};

}  // namespace qv
