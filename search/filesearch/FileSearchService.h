#pragma once
// Finds the files of a folder tree whose names match wildcard patterns. One job runs at a time, as one
// task on the executor that lists one folder per slice, breadth first; a new start cancels the job
// before it. The change callback is called once, on the task's thread, when a job ends; the window
// thread then reads a copy of the results.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/files/FileIdentity.h"
#include "search/filesearch/FileSearchQuery.h"

namespace qv {

class TaskExecutor;
struct FileEntry;

class FileSearchService {
 public:
  // Folders deeper than this below the root are neither listed nor counted.
  static constexpr std::uint32_t kMaxDepth = 64;

  struct Hit {
    std::u16string path;
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // 100-ns ticks since 1601-01-01 UTC
    FileIdentity identity;      // the fields from here on are left empty by a name search
    std::uint64_t matchStart = 0;
    std::uint32_t matchLength = 0;
    std::u16string preview;
  };

  struct Results {
    std::vector<Hit> hits;
    std::uint64_t found = 0;  // also the names beyond maxResults
    // Counters of searches inside files; a name search leaves them at 0.
    std::uint64_t filesSearched = 0;
    std::uint64_t filesWithMatches = 0;
    std::uint64_t bytesSearched = 0;
    std::uint64_t binarySkipped = 0;
    std::uint64_t filesNotOpened = 0;
    std::uint64_t filesFailed = 0;
    std::u16string firstFailure;
    std::uint64_t foldersListed = 0;
    std::uint64_t filesSeen = 0;  // entries that are not folders
    std::uint64_t foldersNotListed = 0;
    std::uint64_t linksSkipped =
        0;  // linked folders not followed, or followed back to a folder already listed
    bool running = false;
    bool truncated = false;
    bool cancelled = false;
    std::u16string queryError;
  };

  // Shared by the service and its task.
  struct Job {
    struct QueuedFolder {
      std::u16string path;
      std::uint32_t depth = 0;
    };

    Job(FileSearchQuery query, std::function<void()> onChanged);

    // One folder; false once the job has ended.
    bool step();
    // False when no folder was queued.
    bool listNextFolder();

    const FileSearchQuery query;
    const std::vector<std::u16string> patterns;
    const std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    const std::function<void()> onChanged;
    std::mutex mutex;
    // Under the mutex.
    std::deque<QueuedFolder> queue;
    Results results;

   private:
    enum class EntryKind : std::uint8_t { file, folder, linkedFolder, refused };
    struct ListedEntry {
      std::u16string path;
      std::u16string name;
      std::uint64_t size = 0;
      std::int64_t modified = 0;
      EntryKind kind = EntryKind::file;
    };

    // Outside the mutex: whether the folder may be listed now (the filter, and no loop through links).
    enum class FolderCheck : std::uint8_t { list, refused, alreadyListed };
    FolderCheck checkFolder(const std::u16string& path);
    ListedEntry classify(const std::u16string& folder, const FileEntry& entry) const;
    void addEntries(const QueuedFolder& folder, const std::vector<ListedEntry>& entries);
    void end();

    // Only the task touches it: folders already listed, so that followed links cannot loop.
    std::set<std::pair<std::uint64_t, std::uint64_t>> listedFolders_;
  };

  // `workerCount` 0 is taken as 2; a search runs as one task whatever the count.
  FileSearchService(TaskExecutor& executor, std::uint32_t workerCount, std::function<void()> onChanged);
  ~FileSearchService();
  FileSearchService(const FileSearchService&) = delete;
  FileSearchService& operator=(const FileSearchService&) = delete;

  void start(FileSearchQuery query);
  void cancel();
  bool isRunning() const;
  // A copy; an empty record without a job.
  Results results() const;
  std::uint32_t workerCount() const { return workerCount_; }

 private:
  TaskExecutor& executor_;
  std::uint32_t workerCount_;
  std::function<void()> onChanged_;
  std::shared_ptr<Job> job_;
};

}  // namespace qv
