/*
 * Walks one folder in slices and gathers the files that pass the link, access and mask checks, in
 * that order. The constructor splits the mask lists and makes the walk; the caller then repeats
 * step() until it returns false, while the walk hands its entries to offerFile through a callback.
 * Results and counters are members, so they can be read between slices.
 */
#include "ai/discovery/InvestigationDiscovery.h"

#include <sys/stat.h>

#include "ai/access/AccessMasks.h"
#include "core/text/find/CharClass.h"
#include "core/text/lists/SplitList.h"

namespace qv {

namespace {

// A mask that names a folder part is matched against "/" and the path below the root; any other
// against the file name alone.
bool anyMaskMatches(const std::vector<std::u16string>& masks, std::u16string_view relativePath,
                    std::u16string_view name) {
  for (const std::u16string& mask : masks) {
    if (mask.find(u'/') != std::u16string::npos) {
      if (fileMaskMatches(mask, u"/" + std::u16string(relativePath))) return true;
    } else if (fileMaskMatches(mask, name)) {
      return true;
    }
  }
  return false;
}

}  // namespace

// The parameter is moved from first, so the other members read request_; this relies on request_
// being declared before them.
InvestigationDiscovery::InvestigationDiscovery(DiscoveryRequest request)
    : request_(std::move(request)),
      include_(splitTrimmedList(request_.include, u";,", isSpaceOrTab)),
      exclude_(splitTrimmedList(request_.exclude, u";,", isSpaceOrTab)),
      walk_(makeFolderWalk(request_.folder, request_.recursive)) {}

bool InvestigationDiscovery::step() {
  if (done_) return false;
  const FolderWalkCallback visit = [this](const std::u16string& path, const FileEntry& entry) {
    offerFile(path, entry);
    return true;
  };
  for (std::size_t i = 0; i < kFoldersPerStep; ++i) {
    if (cancelRequested_) {
      stopReason_ = u"cancelled";
      stopped_ = true;
      break;
    }
    // Tested before the folder limit, so a walk that finishes with exactly maxDirectories folders
    // listed counts as complete, not stopped.
    if (walk_->done()) break;
    if (directoriesListed_ >= request_.maxDirectories) {
      stopReason_ = u"maxDirectories";
      stopped_ = true;
      break;
    }
    walk_->listNext(visit);
    directoriesListed_ = walk_->foldersListed;
  }
  skippedDirectories_ = walk_->foldersUnlisted;
  // Reaching maxFiles does not end the walk, so this reason can show while step() still returns
  // true; a later cancel or folder limit replaces it.
  if (truncated_ && stopReason_.empty()) stopReason_ = u"maxFiles";
  if (!walk_->done() && !stopped_) return true;
  done_ = true;
  // Added once only, since done_ makes every later call return at the top.
  skippedLinks_ += walk_->reparseFoldersSkipped;
  return false;
}

void InvestigationDiscovery::offerFile(const std::u16string& path, const FileEntry& entry) {
  // A link is never followed to a file: what it leads to may lie outside the rules.
  if (S_ISLNK(entry.attributes)) {
    ++skippedLinks_;
    return;
  }
  // Refused files leave before the count, so matched_ does not reveal them.
  if (request_.accessFilter && !request_.accessFilter(path)) return;
  std::u16string_view relative = path;
  // With folder "/var/log", the path "/var/log/app/a.txt" becomes "app/a.txt".
  if (relative.size() > request_.folder.size() && relative.starts_with(request_.folder)) {
    relative.remove_prefix(request_.folder.size());
    if (!relative.empty() && relative.front() == u'/') relative.remove_prefix(1);
  }
  if (!masksAccept(relative, entry.name)) return;
  ++matched_;
  // With maxFiles 200, match 201 raises matched_ to 201 while files_ stays at 200.
  if (files_.size() >= request_.maxFiles) {
    truncated_ = true;
    return;
  }
  files_.push_back({path, std::u16string(relative), entry.size, entry.lastWriteTime});
}

bool InvestigationDiscovery::masksAccept(std::u16string_view relativePath, std::u16string_view name) const {
  // An empty include list accepts every file, and an exclude mask wins over an include mask.
  if (!include_.empty() && !anyMaskMatches(include_, relativePath, name)) return false;
  return !anyMaskMatches(exclude_, relativePath, name);
}

}  // namespace qv
