#pragma once
// Keeps the job list of the main window in `jobs.jsonl`, so that earlier sessions' jobs survive a
// restart. It is the list's journal: recording only copies the job into a queue, and a write-out on a
// background thread appends the lines, flushing to the disk when a job has ended. When the file holds
// far more lines than jobs, or after any write failure, the whole file is written again from the list
// (compaction). A lock file beside it makes a second process on the same data folder keep its jobs for
// its own session only.
//
// record, maybeCompact, requestCompaction and setKeepSearchText run on the window thread; the write-out
// runs on the poster's thread (or the caller's when there is none, and at close).

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/Result.h"
#include "core/system/UniqueHandle.h"
#include "jobs/history/JobTextRedactor.h"
#include "jobs/joblist/Job.h"
#include "jobs/joblist/JobJournal.h"

namespace qv {

class JobList;

// What opening the history read.
struct JobHistoryLoad {
  std::vector<Job> jobs;           // one per uid, at the position of its first line, with its last valid line
  std::uint64_t linesRead = 0;     // non-empty lines
  std::uint64_t damagedLines = 0;  // lines the reader refused
  std::uint64_t replacedLines = 0;
  std::uint64_t stillActive = 0;  // jobs whose end was never recorded
  bool truncated = false;         // the file was larger than the read limit
  std::uint64_t fileSize = 0;
};

class JobHistoryStore final : public JobJournal {
 public:
  using Poster = std::function<void(std::function<void()>)>;

  struct Stats {
    std::uint64_t linesOnDisk = 0;
    std::uint64_t recordsAppended = 0;
    std::uint64_t compactions = 0;
    std::uint64_t recordsDropped = 0;
    std::uint64_t recordsCoalesced = 0;
    std::uint64_t flushes = 0;
    std::uint64_t writeErrors = 0;
    std::uint64_t bytesOnDisk = 0;
    std::uint64_t itemsQueued = 0;
    std::uint64_t recordsQueued = 0;
    std::u16string lastError;
  };

  static constexpr std::uint64_t kMinQueueLimit = 16;
  static constexpr std::size_t kReadPieceBytes = 4 << 20;

  // `poster` runs a write-out later on a background thread; empty: at once on the caller's thread.
  JobHistoryStore(std::u16string path, bool keepSearchText, std::uint64_t queueLimit, std::uint64_t readLimit,
                  Poster poster);
  ~JobHistoryStore() override;
  JobHistoryStore(const JobHistoryStore&) = delete;
  JobHistoryStore& operator=(const JobHistoryStore&) = delete;

  // The lock of `path` + ".lock", held until its handle closes: a sharing violation when another process
  // holds it.
  static Result<UniqueHandle> lock(std::u16string_view path);
  // Takes the lock, opens the file for appending and reads it.
  Result<JobHistoryLoad> open();
  // Deletes the history: true when removed, false when there was none.
  static Result<bool> remove(std::u16string_view path);

  void record(const JobList& list, const Job& job) override;
  void maybeCompact(const JobList& list, bool force) override;
  // Replaces everything queued by one rewrite of the whole list.
  void requestCompaction(const JobList& list);
  // Queues a compaction unless the file read at open was already one clean line per job.
  bool compactIfNeeded(const JobList& list, const JobHistoryLoad& load);
  // Turning it off rewrites the file, so search texts already written leave it.
  void setKeepSearchText(const JobList& list, bool keep);
  // Writes what is queued, flushes and closes the file and the lock. The destructor calls it too.
  void flushAtClose();

  bool isActive() const;
  Stats stats() const;
  // The newest write failure while the file still needs a rewrite; empty otherwise.
  std::u16string lastErrorText() const;
  const std::u16string& path() const { return path_; }

  struct State;

 private:
  void kick();
  bool overLineBudget(const JobList& list) const;

  std::u16string path_;
  std::shared_ptr<State> state_;
  Poster poster_;
  std::uint64_t readLimit_ = 0;
  bool active_ = false;
  std::uint64_t lines_ = 0;
};

}  // namespace qv
