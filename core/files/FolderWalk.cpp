/*
 * Walks a folder tree from a queue held in FolderWalk: each listNext call takes the front folder,
 * hands its files to the callback and appends its subfolders. walkFolder repeats this until the
 * queue is empty or the walk is stopped, and returns the state with its counters.
 */
#include "core/files/FolderWalk.h"

#include <sys/stat.h>

#include "core/system/FileFacts.h"
#include "core/text/paths/PathText.h"

namespace qv {

bool FolderWalk::listNext(const FolderWalkCallback& callback) {
  if (pending.empty()) return false;
  // Moved out first, because pop_front destroys the element.
  const Pending current = std::move(pending.front());
  pending.pop_front();
  auto listing = typesOnly ? listDirectoryTypes(current.folder, includeHidden)
                           : listDirectory(current.folder, includeHidden);
  // An unreadable folder is counted and the walk goes on; true only says that a folder was taken
  // from the queue.
  if (!listing) {
    ++foldersUnlisted;
    return true;
  }
  ++foldersListed;
  // With the limit 64, a folder at depth 64 still has its files reported, but its subfolders are
  // not queued.
  const bool descend = recursive && current.depth + 1 <= depthLimit;
  for (FileEntry& entry : *listing) {
    std::u16string path = joinPath(current.folder, entry.name);
    bool folder = S_ISDIR(entry.attributes);
    bool linkedFolder = false;
    if (S_ISLNK(entry.attributes)) {
      auto target = sys::factsOfPath(path, true, "FolderWalk::listNext");
      // A link that leads nowhere is left to the file's opener, which reports it.
      if (target && target->isDirectory()) {
        linkedFolder = true;
      } else if (target) {
        if (!target->isRegular()) continue;
        entry.size = target->size;
      }
    } else if (!folder && !S_ISREG(entry.attributes)) {
      continue;
    }
    if (linkedFolder) {
      if (!descend) continue;
      if (!followReparsePoints) {
        ++reparseFoldersSkipped;
        continue;
      }
      folder = true;
    }
    if (folder) {
      if (descend) pending.push_back({std::move(path), current.depth + 1});
      continue;
    }
    ++filesSeen;
    if (!callback(path, entry)) {
      // Queued folders stay in pending, so done() has to look at this flag too.
      stopped = true;
      break;
    }
  }
  return true;
}

std::unique_ptr<FolderWalk> makeFolderWalk(std::u16string_view folder, bool recursive) {
  auto walk = std::make_unique<FolderWalk>();
  walk->recursive = recursive;
  walk->pending.push_back({std::u16string(folder), 0});
  return walk;
}

FolderWalk walkFolder(std::u16string_view folder, bool recursive, const FolderWalkCallback& callback,
                      const std::atomic<bool>* stop) {
  auto walk = makeFolderWalk(folder, recursive);
  while (!walk->done()) {
    // Looked at between folders only, so a folder already begun is finished first.
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
      walk->stopped = true;
      break;
    }
    walk->listNext(callback);
  }
  return std::move(*walk);
}

}  // namespace qv
