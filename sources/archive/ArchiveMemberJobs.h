#pragma once
// The engine side of opening archives and members as tabs and of reading up to results in compressed
// logs. Opening a member and reading an excerpt are background jobs on the window's background
// executor, run in short slices, listed in the Jobs list where they can be cancelled, and reported to
// the window with the "archive member read" message. All methods but the slices run on the window
// thread.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/Result.h"
#include "core/tasks/TaskExecutor.h"
#include "sources/archive/ArchiveEntrySource.h"
#include "sources/archive/ArchiveJobHost.h"
#include "sources/archive/MemberExcerptReader.h"

namespace qv {

// Shared between the window and the job's tasks: the worker writes the outcome and then sets `done`,
// and the window reads the job only after seeing `done`.
struct MemberOpenJob {
  std::shared_ptr<std::atomic<bool>> cancelFlag = std::make_shared<std::atomic<bool>>(false);
  std::unique_ptr<ArchiveEntrySource> source;
  CompressedMemberRef member;
  std::uint64_t jobId = 0;
  std::u16string displayName;
  MemberOpenRequest request;
  Status result = makeError(ErrorKind::ShareBusy, "archive entry open");
  ArchiveFailure failure = ArchiveFailure::None;
  std::int64_t startTime = 0;  // steady clock, nanoseconds
  std::atomic<bool> done{false};
};

struct MemberExcerptJob {
  MemberExcerptJob(MemberExcerptRequest request, std::shared_ptr<std::atomic<bool>> flag)
      : cancelFlag(flag), state(std::move(request), std::move(flag)) {}

  std::shared_ptr<std::atomic<bool>> cancelFlag;
  MemberExcerptReader state;
  std::uint64_t jobId = 0;
  std::u16string displayName;
  bool copyMode = false;
  std::u16string copyWhat;  // "the line" or "the match"
  std::atomic<bool> done{false};
};

class ArchiveMemberJobs {
 public:
  static constexpr std::int64_t kOpenRetryMs = 100;

  // `alive` is the window's flag: tasks post their message only while it is set.
  ArchiveMemberJobs(IArchiveJobHost& host, TaskExecutor* executor, std::shared_ptr<std::atomic<bool>> alive);

  // True when the path was an archive or compressed log and has been handled here; false for an
  // ordinary file (and for a compressed log with a member), which the caller opens as a file.
  bool openArchivePath(std::u16string_view path, const MemberOpenRequest& request);
  void openArchiveMember(const CompressedMemberRef& member, const MemberOpenRequest& request);
  void readMemberExcerpt(MemberExcerptRequest request, std::u16string displayName, bool copyMode,
                         std::u16string copyWhat);
  // The handler of the "archive member read" message.
  void OnArchiveMemberRead();

  // A new batch number for MemberOpenRequest::batch.
  std::uint64_t newBatch() { return ++lastBatch_; }

  // Nothing new starts while the window closes (or before it has a workspace).
  void setClosing(bool closing) { closing_ = closing; }

  const std::vector<std::shared_ptr<MemberOpenJob>>& openJobs() const { return openJobs_; }
  const std::vector<std::shared_ptr<MemberExcerptJob>>& excerptJobs() const { return excerptJobs_; }

  // The task bodies; each runs once per posting and re-posts itself when it must wait.
  static bool openSlice(const std::shared_ptr<MemberOpenJob>& job, TaskExecutor& executor,
                        IArchiveJobHost& host, const std::shared_ptr<std::atomic<bool>>& alive);
  static bool memberSlice(const std::shared_ptr<MemberExcerptJob>& job, TaskExecutor& executor,
                          IArchiveJobHost& host, const std::shared_ptr<std::atomic<bool>>& alive);

 private:
  void finishOpenJob(MemberOpenJob& job);
  // One status line for every failure of a command's opens, however many: the names so far.
  void reportFailure(const MemberOpenJob& job, const std::u16string& reason);
  void finishExcerptJob(MemberExcerptJob& job, bool showOutcome);

  IArchiveJobHost& host_;
  TaskExecutor* executor_;
  std::shared_ptr<std::atomic<bool>> alive_;
  bool closing_ = false;
  std::uint64_t lastBatch_ = 0;
  std::map<std::uint64_t, std::vector<std::u16string>> batchFailures_;
  std::vector<std::shared_ptr<MemberOpenJob>> openJobs_;
  std::vector<std::shared_ptr<MemberExcerptJob>> excerptJobs_;
};

}  // namespace qv
