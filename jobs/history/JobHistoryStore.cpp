#include "jobs/history/JobHistoryStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <variant>

#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/system/FileLock.h"
#include "core/text/utf/Utf.h"
#include "jobs/history/JobHistoryFile.h"
#include "jobs/history/JobRecordJson.h"
#include "jobs/joblist/JobList.h"

namespace qv {

namespace {

constexpr mode_t kHistoryFileMode = 0600;
constexpr int kAppendFlags = O_WRONLY | O_APPEND | O_CREAT;
constexpr const char* kLockedContext = "another Varnek keeps the job history of this data folder";
constexpr const char* kLockContext =
    "lock the job history (another Varnek closing it, or the data folder is not writable)";
constexpr const char* kOpenContext = "open the job history (another Varnek may keep it)";
constexpr const char* kReopenContext = "CreateFile";
constexpr const char* kRemoveContext = "remove the job history";
constexpr std::u16string_view kNotOpenMessage =
    u"a job's record was not written: the job history is not open (the next compaction tries again)";
// A lock taken on a name that was replaced meanwhile locks nothing anyone else sees; try again.
constexpr int kLockAttempts = 5;

std::u16string lockPathOf(std::u16string_view path) {
  return std::u16string(path) + u".lock";
}

bool sameFile(int fd, const std::string& path) {
  struct stat held {};
  struct stat named {};
  return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// The lock file goes with its lock, so that nothing is left behind when the history is closed.
void releaseLock(std::u16string_view path, UniqueHandle& lock) {
  if (!lock) return;
  ::unlink(toUtf8(lockPathOf(path)).c_str());
  lock.reset();
}

Job copyForQueue(const Job& job) {
  Job copy = job;
  copy.cancel = nullptr;  // the writer thread must not own the work's callable
  return copy;
}

std::uint64_t fileSizeOf(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

bool isMissing(int error) {
  return error == ENOENT || error == ENOTDIR;
}

}  // namespace

struct JobHistoryStore::State {
  struct RecordItem {
    Job job;
  };
  struct CompactionItem {
    std::vector<Job> jobs;
  };
  using Item = std::variant<RecordItem, CompactionItem>;

  std::u16string path;
  std::mutex stateMutex;
  std::deque<Item> queue;
  std::uint64_t queuedRecords = 0;
  std::uint64_t queueLimit = kMinQueueLimit;
  bool writeOutScheduled = false;
  bool closed = true;
  bool keepSearchText = true;
  Stats counters;
  bool rewriteNeeded = false;

  // Taken before stateMutex when both are needed.
  std::mutex ioMutex;
  UniqueHandle file;
  UniqueHandle lock;
  JobTextRedactor redactor;
  bool newlineNeeded = false;
  bool notOpen = false;

  bool hasCompactionQueued() const {
    for (const Item& item : queue)
      if (std::holds_alternative<CompactionItem>(item)) return true;
    return false;
  }

  void reportFailure(std::u16string message) {
    std::lock_guard guard(stateMutex);
    ++counters.writeErrors;
    counters.lastError = std::move(message);
    rewriteNeeded = true;
  }

  // Under ioMutex.
  bool append(const Job& job, bool keep) {
    if (!file) {
      if (notOpen) reportFailure(std::u16string(kNotOpenMessage));
      return false;
    }
    std::string line;
    if (newlineNeeded) line.push_back('\n');
    line += writeJobRecordJson(job, redactor, keep);
    line.push_back('\n');
    ssize_t written = 0;
    do {
      written = ::write(file.get(), line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0 || static_cast<std::size_t>(written) != line.size()) {
      const Error error =
          written < 0 ? lastError("append the job history") : makeError(ErrorKind::IoError, "short write");
      reportFailure(u"writing a job's record: " + errorText(error));
      return false;
    }
    newlineNeeded = false;
    std::lock_guard guard(stateMutex);
    ++counters.linesOnDisk;
    ++counters.recordsAppended;
    counters.bytesOnDisk += line.size();
    return true;
  }

  // Under ioMutex.
  void compact(const std::vector<Job>& jobs, bool keep) {
    if (!file && !notOpen) return;  // closed
    std::string text;
    for (const Job& job : jobs) {
      text += writeJobRecordJson(job, redactor, keep);
      text.push_back('\n');
    }
    file.reset();
    const Status written = writeFileAtomic(path, text, kHistoryFileMode);
    auto reopened = createFileChecked(path, kAppendFlags, kHistoryFileMode);
    notOpen = !reopened;
    if (!written) reportFailure(u"compacting the job history: " + errorText(written.error()));
    if (!reopened) {
      reportFailure(u"the job history could not be opened again (the next compaction tries again): " +
                    errorText(Error{reopened.error().kind, reopened.error().code, kReopenContext}));
      return;
    }
    file = std::move(*reopened);
    if (!written) return;
    newlineNeeded = false;
    std::lock_guard guard(stateMutex);
    ++counters.compactions;
    counters.linesOnDisk = jobs.size();
    counters.bytesOnDisk = fileSizeOf(file.get());
    rewriteNeeded = false;
  }

  // Under ioMutex.
  void flush(std::u16string_view failure) {
    if (!file) return;
    if (::fdatasync(file.get()) != 0) {
      reportFailure(std::u16string(failure) + errorText(lastError("fdatasync")));
      return;
    }
    std::lock_guard guard(stateMutex);
    ++counters.flushes;
  }

  void writeOut() {
    std::lock_guard io(ioMutex);
    while (true) {
      std::deque<Item> batch;
      bool keep = true;
      {
        std::lock_guard guard(stateMutex);
        if (queue.empty()) {
          writeOutScheduled = false;
          return;
        }
        batch.swap(queue);
        queuedRecords = 0;
        keep = keepSearchText;
      }
      bool endedJob = false;
      for (const Item& item : batch) {
        if (const auto* compaction = std::get_if<CompactionItem>(&item)) {
          compact(compaction->jobs, keep);
        } else {
          const Job& job = std::get<RecordItem>(item).job;
          if (append(job, keep) && !job.active()) endedJob = true;
        }
      }
      // An ended job survives a power loss once this returns; a started one may come back interrupted.
      if (endedJob) flush(u"flushing the job history: ");
    }
  }
};

JobHistoryStore::JobHistoryStore(std::u16string path, bool keepSearchText, std::uint64_t queueLimit,
                                 std::uint64_t readLimit, Poster poster)
    : path_(std::move(path)),
      state_(std::make_shared<State>()),
      poster_(std::move(poster)),
      readLimit_(readLimit) {
  state_->path = path_;
  state_->queueLimit = queueLimit < kMinQueueLimit ? kMinQueueLimit : queueLimit;
  state_->keepSearchText = keepSearchText;
}

JobHistoryStore::~JobHistoryStore() {
  flushAtClose();
}

Result<UniqueHandle> JobHistoryStore::lock(std::u16string_view path) {
  const std::string lockPath = toUtf8(lockPathOf(path));
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    UniqueHandle handle(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kHistoryFileMode));
    if (!handle) return lastError(kLockContext);
    auto taken = sys::tryLockExclusive(handle.get(), kLockContext);
    if (!taken) return taken.error();
    if (!*taken) return makeError(ErrorKind::SharingViolation, kLockedContext);
    if (sameFile(handle.get(), lockPath)) return handle;
  }
  return makeError(ErrorKind::SharingViolation, kLockedContext);
}

Result<JobHistoryLoad> JobHistoryStore::open() {
  auto lockHandle = lock(path_);
  if (!lockHandle) return lockHandle.error();
  auto file = createFileChecked(path_, kAppendFlags, kHistoryFileMode);
  if (!file) {
    releaseLock(path_, *lockHandle);
    return Error{file.error().kind, file.error().code, kOpenContext};
  }
  auto read = readJobHistoryFile(path_, readLimit_);
  if (!read) {
    releaseLock(path_, *lockHandle);
    return read.error();
  }
  {
    std::lock_guard io(state_->ioMutex);
    state_->file = std::move(*file);
    state_->lock = std::move(*lockHandle);
    state_->newlineNeeded = read->endsWithoutLineEnd;
    state_->notOpen = false;
    std::lock_guard guard(state_->stateMutex);
    state_->counters.linesOnDisk = read->load.linesRead;
    state_->counters.bytesOnDisk = read->load.fileSize;
    state_->closed = false;
  }
  active_ = true;
  lines_ = read->load.linesRead;
  return std::move(read->load);
}

Result<bool> JobHistoryStore::remove(std::u16string_view path) {
  auto lockHandle = lock(path);
  if (!lockHandle) return lockHandle.error();
  const std::string file = toUtf8(path);
  Result<bool> outcome = true;
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) {
    outcome = isMissing(errno) ? Result<bool>(false) : Result<bool>(lastError(kRemoveContext));
  } else if (::unlink(file.c_str()) != 0) {
    outcome = isMissing(errno) ? Result<bool>(false) : Result<bool>(lastError(kRemoveContext));
  }
  releaseLock(path, *lockHandle);
  return outcome;
}

bool JobHistoryStore::overLineBudget(const JobList& list) const {
  return lines_ > 2 * static_cast<std::uint64_t>(list.jobs().size()) + 200;
}

void JobHistoryStore::record(const JobList& list, const Job& job) {
  if (!active_) return;
  bool compactionWanted = false;
  {
    std::lock_guard guard(state_->stateMutex);
    if (state_->closed) return;
    if (state_->rewriteNeeded && !state_->hasCompactionQueued()) {
      compactionWanted = true;
    } else {
      for (auto item = state_->queue.rbegin(); item != state_->queue.rend(); ++item) {
        if (std::holds_alternative<State::CompactionItem>(*item)) break;
        Job& queued = std::get<State::RecordItem>(*item).job;
        if (queued.id == job.id) {
          queued = copyForQueue(job);
          ++state_->counters.recordsCoalesced;
          return;
        }
      }
      if (state_->queuedRecords < state_->queueLimit) {
        state_->queue.push_back(State::RecordItem{copyForQueue(job)});
        ++state_->queuedRecords;
      } else {
        ++state_->counters.recordsDropped;
        compactionWanted = true;
      }
    }
  }
  ++lines_;
  if (compactionWanted || overLineBudget(list)) {
    requestCompaction(list);
  } else {
    kick();
  }
}

void JobHistoryStore::maybeCompact(const JobList& list, bool force) {
  if (active_ && (force || overLineBudget(list))) requestCompaction(list);
}

void JobHistoryStore::requestCompaction(const JobList& list) {
  State::CompactionItem item;
  item.jobs.reserve(list.jobs().size());
  for (const Job& job : list.jobs()) item.jobs.push_back(copyForQueue(job));
  const std::uint64_t count = item.jobs.size();
  {
    std::lock_guard guard(state_->stateMutex);
    if (!state_->closed) {
      state_->queue.clear();
      state_->queue.push_back(std::move(item));
      state_->queuedRecords = 0;
    }
  }
  lines_ = count;
  kick();
}

bool JobHistoryStore::compactIfNeeded(const JobList& list, const JobHistoryLoad& load) {
  if (load.linesRead == list.jobs().size() && load.damagedLines == 0 && load.stillActive == 0 &&
      !load.truncated)
    return false;
  requestCompaction(list);
  return true;
}

void JobHistoryStore::setKeepSearchText(const JobList& list, bool keep) {
  bool turnedOff = false;
  {
    std::lock_guard guard(state_->stateMutex);
    turnedOff = state_->keepSearchText && !keep;
    state_->keepSearchText = keep;
  }
  if (turnedOff && isActive()) requestCompaction(list);
}

void JobHistoryStore::kick() {
  {
    std::lock_guard guard(state_->stateMutex);
    if (state_->writeOutScheduled || state_->queue.empty()) return;
    state_->writeOutScheduled = true;
  }
  if (!poster_) {
    state_->writeOut();
    return;
  }
  poster_([state = state_] { state->writeOut(); });
}

void JobHistoryStore::flushAtClose() {
  {
    std::lock_guard guard(state_->stateMutex);
    if (state_->closed && !active_) return;
  }
  state_->writeOut();
  {
    std::lock_guard io(state_->ioMutex);
    state_->flush(u"flushing the job history at close: ");
    state_->file.reset();
    releaseLock(path_, state_->lock);
    std::lock_guard guard(state_->stateMutex);
    state_->closed = true;
    state_->queue.clear();
    state_->queuedRecords = 0;
  }
  active_ = false;
}

bool JobHistoryStore::isActive() const {
  std::lock_guard guard(state_->stateMutex);
  return active_ && !state_->closed;
}

JobHistoryStore::Stats JobHistoryStore::stats() const {
  std::lock_guard guard(state_->stateMutex);
  Stats copy = state_->counters;
  copy.itemsQueued = state_->queue.size();
  copy.recordsQueued = state_->queuedRecords;
  return copy;
}

std::u16string JobHistoryStore::lastErrorText() const {
  std::lock_guard guard(state_->stateMutex);
  return state_->rewriteNeeded ? state_->counters.lastError : std::u16string();
}

}  // namespace qv
