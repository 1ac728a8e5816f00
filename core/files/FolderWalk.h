#pragma once
// A breadth-first walk of one folder tree, one folder per call, for folder scans and scope estimates.
// Only regular files (and links to them) reach the callback: a pipe or a device in a log folder would
// block or never end when opened. A link to a folder is a reparse-point folder: counted and passed over
// unless the walk follows them, so a link that loops back up the tree cannot make the walk go round.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/files/FolderListing.h"

namespace qv {

// The full path of a file and its entry (for a link, the size of what it leads to and the link's own
// mode, so S_ISLNK tells a reparse point); false stops the walk.
using FolderWalkCallback = std::function<bool(const std::u16string& path, const FileEntry& entry)>;

struct FolderWalk {
  static constexpr std::uint64_t kDefaultDepthLimit = 64;

  struct Pending {
    std::u16string folder;
    std::uint64_t depth = 0;
  };

  bool recursive = true;
  bool includeHidden = false;
  bool followReparsePoints = false;
  std::uint64_t depthLimit = kDefaultDepthLimit;
  // The callback reads the entries' names and types alone: the walk asks for no file's size or times
  // (FileEntry gives 0), a call less for each file of a large folder. A link's target is still asked for.
  bool typesOnly = false;
  std::deque<Pending> pending;
  std::uint64_t foldersListed = 0;
  std::uint64_t filesSeen = 0;
  std::uint64_t foldersUnlisted = 0;
  std::uint64_t reparseFoldersSkipped = 0;
  bool stopped = false;

  bool done() const { return stopped || pending.empty(); }
  // Lists the front pending folder; false when nothing was pending.
  bool listNext(const FolderWalkCallback& callback);
};

// A walk of `folder` (depth 0) with the scans' settings: no hidden entries, links to folders not
// followed, depth limit 64.
std::unique_ptr<FolderWalk> makeFolderWalk(std::u16string_view folder, bool recursive);

// Walks `folder` to the end (or until the callback or `stop` says so) and gives the walk's counters.
FolderWalk walkFolder(std::u16string_view folder, bool recursive, const FolderWalkCallback& callback,
                      const std::atomic<bool>* stop = nullptr);

}  // namespace qv
