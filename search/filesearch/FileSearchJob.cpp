// The walk of one file-name search: one folder per slice, breadth first.

#include <sys/stat.h>

#include "core/files/FolderListing.h"
#include "core/system/FileFacts.h"
#include "core/text/find/Wildcard.h"
#include "core/text/paths/PathText.h"
#include "search/filesearch/FileSearchService.h"

namespace qv {

namespace {

// An empty pattern text asks for every file.
bool fileNameWanted(const std::vector<std::u16string>& patterns, std::u16string_view name) {
  return patterns.empty() || patternListMatches(patterns, name);
}

}  // namespace

bool FileSearchService::Job::step() {
  // The flag is looked at between folders only, so a folder already begun is finished and counted
  // before a cancel takes effect.
  if (cancel->load(std::memory_order_acquire) || !listNextFolder()) {
    end();
    return false;
  }
  return true;
}

void FileSearchService::Job::end() {
  {
    // The lock is dropped before onChanged runs, because the callback may ask the service for its
    // results, which takes the same mutex. The flag is read again here, so a cancel that arrives
    // during the last folder is still reported.
    std::lock_guard lock(mutex);
    results.running = false;
    results.cancelled = cancel->load(std::memory_order_acquire);
  }
  if (onChanged) onChanged();
}

bool FileSearchService::Job::listNextFolder() {
  QueuedFolder folder;
  {
    std::lock_guard lock(mutex);
    // Only this task adds folders once the job has started, so an empty queue means the whole tree
    // is done.
    if (queue.empty()) return false;
    folder = std::move(queue.front());
    queue.pop_front();
  }
  const FolderCheck check = checkFolder(folder.path);
  if (check != FolderCheck::list) {
    std::lock_guard lock(mutex);
    // A folder that is passed over still returns true: it costs the search one folder, not its
    // remaining queue.
    ++(check == FolderCheck::refused ? results.foldersNotListed : results.linksSkipped);
    return true;
  }
  // Disk reads and the filter run without the mutex, so that a thread asking for results does not
  // wait for them.
  auto listing = listDirectory(folder.path, query.includeHidden);
  if (!listing) {
    std::lock_guard lock(mutex);
    ++results.foldersNotListed;
    return true;
  }
  std::vector<ListedEntry> entries;
  entries.reserve(listing->size());
  for (const FileEntry& entry : *listing) entries.push_back(classify(folder.path, entry));
  addEntries(folder, entries);
  return true;
}

FileSearchService::Job::FolderCheck FileSearchService::Job::checkFolder(const std::u16string& path) {
  if (query.accessFilter && !query.accessFilter(path)) return FolderCheck::refused;
  // Only a followed link can lead back to a folder already listed; without links a tree has no loops.
  if (!query.followReparsePoints) return FolderCheck::list;
  auto facts = sys::factsOfPath(path, true, "FileSearchService::listNextFolder");
  if (!facts) return FolderCheck::list;  // the listing reports the failure
  // Device and inode identify a folder whatever path led to it. If root/a/up links to root, its
  // facts are those of the root, already in the set, so it is not listed a second time.
  if (!listedFolders_.insert({facts->device, facts->inode}).second) return FolderCheck::alreadyListed;
  return FolderCheck::list;
}

FileSearchService::Job::ListedEntry FileSearchService::Job::classify(const std::u16string& folder,
                                                                     const FileEntry& entry) const {
  ListedEntry listed{joinPath(folder, entry.name), entry.name, entry.size, entry.lastWriteTime,
                     EntryKind::file};
  if (S_ISDIR(entry.attributes)) {
    listed.kind = EntryKind::folder;
  } else if (S_ISLNK(entry.attributes)) {
    // A link to a folder is the reparse-point folder; a link to anything else, or to nothing, is a file.
    auto target = sys::factsOfPath(listed.path, true, "FileSearchService::classify");
    if (target && target->isDirectory()) listed.kind = EntryKind::linkedFolder;
  }
  // The filter is asked only about names that match, since the others are not reported anyway. A
  // refused file still counts in filesSeen, but not in found.
  if (listed.kind == EntryKind::file && query.accessFilter && fileNameWanted(patterns, listed.name) &&
      !query.accessFilter(listed.path)) {
    listed.kind = EntryKind::refused;
  }
  return listed;
}

void FileSearchService::Job::addEntries(const QueuedFolder& folder, const std::vector<ListedEntry>& entries) {
  // One lock covers the whole folder, so a reader sees all of its entries in the counters and hits
  // or none of them.
  std::lock_guard lock(mutex);
  ++results.foldersListed;
  // The root has depth 0. A folder at depth 63 still queues its subfolders at 64, while one at 64
  // queues nothing.
  const bool descend = query.recursive && folder.depth + 1 <= kMaxDepth;
  for (const ListedEntry& entry : entries) {
    switch (entry.kind) {
      case EntryKind::refused:
        ++results.filesSeen;
        break;
      case EntryKind::file:
        ++results.filesSeen;
        if (!fileNameWanted(patterns, entry.name)) break;
        ++results.found;
        // found has already been raised, so it goes on past the limit: with maxResults 2 and three
        // matches, found is 3, two hits are kept and truncated is set.
        if (results.hits.size() < query.maxResults) {
          Hit hit;
          hit.path = entry.path;
          hit.size = entry.size;
          hit.modified = entry.modified;
          results.hits.push_back(std::move(hit));
        } else {
          results.truncated = true;
        }
        break;
      case EntryKind::linkedFolder:
        // Where the search would not descend anyway, the link is not counted as skipped.
        if (!descend) break;
        if (!query.followReparsePoints) {
          ++results.linksSkipped;
          break;
        }
        queue.push_back({entry.path, folder.depth + 1});
        break;
      case EntryKind::folder:
        if (descend) queue.push_back({entry.path, folder.depth + 1});
        break;
    }
  }
}

}  // namespace qv
