#pragma once
// A document's time job: reads record times from the index's covered end to the data end in slices on
// a worker, and, for Go To Time, then finds the record nearest the target. It owns its own duplicate of
// the source and its reader, shares only the index and the document's live state, and reports through
// the document's change callback. A newer job or the document's teardown sets its stop flag. A busy
// source (an archive entry whose readers are all in use, or still decoding toward the position) fails
// nothing: the job reads again, after a pause unless the decoding moved on, holding no worker meanwhile.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/tasks/TaskExecutor.h"
#include "documents/goto/GoToTimeAnswer.h"
#include "documents/goto/NearestTimeSearch.h"
#include "documents/session/DocumentLiveState.h"
#include "documents/timeindex/ParallelTimeIndexBuilder.h"
#include "documents/timeindex/SparseTimeIndex.h"
#include "documents/timeindex/TimeIndexBuilder.h"
#include "formats/profile/FormatContext.h"
#include "formats/timereader/RecordTimeReader.h"
#include "sources/file/ByteSource.h"
#include "sources/text/TextEncoding.h"

namespace qv {

struct TimeJobSetup {
  std::uint32_t documentId = 0;
  std::function<void(std::uint32_t)> notify;  // the document's change callback; runs on the worker
  SharedDocumentLiveState liveState;
  std::uint64_t generation = 0;  // the document's, when the job starts
  std::uint64_t formatRevision = 0;
  SharedSparseTimeIndex timeIndex;
  TimeKey key;                         // the document's, when the job starts
  std::unique_ptr<ByteSource> source;  // a duplicate the job owns
  TextEncoding encoding;
  std::uint64_t dataEnd = 0;
  std::uint64_t lineLimit = 16'384;
  std::shared_ptr<const FormatContext> format;
  std::optional<TimeTarget> target;  // set for Go To Time
  // The source may be read from several threads at once and anywhere without waiting (a file, not a
  // compressed stream): the index is read in parts at once, and Go To Time gives a first answer by
  // bisection while it is.
  bool readAnywhere = false;
};

class TimeJob {
 public:
  static constexpr auto kNotifyInterval = std::chrono::milliseconds(300);
  static constexpr const char16_t* kIndexReadFailed =
      u"The file could not be read to find its times (it changed or became unreadable).";
  static constexpr const char16_t* kSearchReadFailed =
      u"The file could not be read to find the time (it changed or became unreadable).";
  static constexpr const char16_t* kChangedWhileReading =
      u"The file changed while its times were read - try again.";

  struct State {
    bool done = false;
    bool indexComplete = false;  // it read the index to the data end
  };

  explicit TimeJob(TimeJobSetup setup);
  TimeJob(const TimeJob&) = delete;
  TimeJob& operator=(const TimeJob&) = delete;

  // Queues the job's one task: "go to time" with a target, "time index" without.
  static void post(const std::shared_ptr<TimeJob>& job, TaskExecutor& executor);

  // One slice; true to run again, best after retryAfterMs() (not 0 while a busy read waits).
  bool run();
  std::int64_t retryAfterMs() const { return retryAfterMs_; }
  void requestStop() { stop_->store(true, std::memory_order_release); }

  State state() const;
  // Go To Time's answer once the job is done, given once: the job's own, or, when it ended without
  // one (the document changed or closed), a message that says so. Nothing before the end, for a job
  // without target, or when it was taken already.
  std::optional<GoToTimeAnswer> takeAnswer();
  // Go To Time's first answer, found by bisection while the index is read, given once; the answer of
  // takeAnswer is the one to trust.
  std::optional<NearestRecord> takeFirstAnswer();

  bool hasTarget() const { return target_.has_value(); }
  std::uint64_t generation() const { return generation_; }
  std::uint64_t formatRevision() const { return formatRevision_; }
  std::uint64_t startPosition() const { return startPosition_; }
  std::uint64_t endPosition() const { return endPosition_; }
  std::uint64_t position() const { return position_.load(std::memory_order_relaxed); }
  // Share of [startPosition, endPosition] read so far, 0 to 1.
  double progress() const;

 private:
  const char* taskName() const { return target_ ? "go to time" : "time index"; }
  bool finish(bool indexComplete, std::optional<GoToTimeAnswer> answer);
  // A failed read: true when the source was busy and the slice is to be made again.
  bool waitForBusy(const Error& error);
  bool stepFinder();
  // A failed read of the index: true when the slice is to be made again.
  bool indexReadFailed(const Error& error);
  void bisect();
  void notifyNow();

  std::uint32_t documentId_;
  std::function<void(std::uint32_t)> notify_;
  std::shared_ptr<std::atomic<bool>> stop_;
  SharedDocumentLiveState liveState_;
  std::uint64_t generation_;
  std::uint64_t formatRevision_;
  SharedSparseTimeIndex timeIndex_;
  TimeKey key_;
  std::unique_ptr<RecordTimeReader> reader_;
  std::unique_ptr<TimeIndexBuilder> builder_;
  std::unique_ptr<ParallelTimeIndexBuilder> parallelBuilder_;
  bool bisectFirst_ = false;
  std::optional<TimeTarget> target_;
  std::unique_ptr<NearestTimeSearch> finder_;
  std::uint64_t startPosition_ = 0;
  std::uint64_t endPosition_ = 0;
  std::atomic<std::uint64_t> position_{0};
  std::chrono::steady_clock::time_point lastNotifyAt_;
  std::int64_t retryAfterMs_ = 0;

  mutable std::mutex stateMutex_;
  bool done_ = false;
  bool indexComplete_ = false;
  std::optional<GoToTimeAnswer> answer_;
  bool answerTaken_ = false;
  std::optional<NearestRecord> firstAnswer_;
  bool firstAnswerTaken_ = false;
};

}  // namespace qv
