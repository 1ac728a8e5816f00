/*
 * Turns one path argument, or a list of them, into file paths. An archive member reference or a
 * path without wildcards is passed on with no check here that it exists; a wildcard in the last
 * path part is matched against its folder's listing. Results are gathered aside and handed over
 * only after the checks have passed, so a failure leaves the caller's list unchanged.
 */
#include "search/estimate/ScopeFiles.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/base/Format.h"
#include "core/files/FolderListing.h"
#include "core/system/FileFacts.h"
#include "core/text/find/Wildcard.h"
#include "core/text/paths/PathText.h"
#include "sources/archive/ArchiveMemberRef.h"
#include "sources/file/PathHelpers.h"

namespace qv {

namespace {

// A folder, FIFO, socket or device (or a link to one) is no file a pattern names; a link that leads
// nowhere is left to the file's opener, which reports it.
bool namesAFile(const std::u16string& path, const FileEntry& entry) {
  if (S_ISREG(entry.attributes)) return true;
  if (!S_ISLNK(entry.attributes)) return false;
  // The listing gives a link's own mode, so the target takes a second lookup, made for links
  // alone.
  auto target = sys::factsOfPath(path, true, "listScopeFiles");
  return !target || target->isRegular();
}

}  // namespace

std::optional<ScopeFilesFailure> listScopeFiles(std::u16string_view argument, bool wildcardsAllowed,
                                                std::vector<std::u16string>& paths) {
  // Tested before the wildcards, so that an archive reference is never read as a pattern.
  if (splitMemberPath(argument)) {
    paths.push_back(fullReferencePath(argument));
    return std::nullopt;
  }
  const std::u16string full = fullPathName(argument);
  const std::size_t slash = full.rfind(u'/');
  const std::u16string folder = slash == std::u16string::npos
                                    ? std::u16string()
                                    : (slash == 0 ? std::u16string(u"/") : full.substr(0, slash));
  const std::u16string name = slash == std::u16string::npos ? full : full.substr(slash + 1);
  if (!hasWildcards(full)) {
    paths.push_back(full);
    return std::nullopt;
  }
  if (!wildcardsAllowed || hasWildcards(folder)) {
    return ScopeFilesFailure{format(u"wildcards are only supported in the file name: {}", argument),
                             ErrorKind::InvalidArgument};
  }
  auto listing = listDirectory(folder, false);
  if (!listing) {
    return ScopeFilesFailure{format(u"cannot list {}: {}", folder, errorText(listing.error())),
                             listing.error().kind};
  }
  std::vector<std::u16string> matches;
  for (const FileEntry& entry : *listing) {
    if (!wildcardMatch(name, entry.name)) continue;
    std::u16string path = joinPath(folder, entry.name);
    if (namesAFile(path, entry)) matches.push_back(std::move(path));
  }
  if (matches.empty()) return ScopeFilesFailure{format(u"no files match {}", argument), ErrorKind::NotFound};
  // Paths of earlier arguments count too: 4,000 gathered and 97 matches make 4,097 and fail, while
  // 96 matches still pass.
  if (paths.size() + matches.size() > kMaxScopeFileMatches) {
    return ScopeFilesFailure{format(u"{} matches too many files (limit {})", argument, kMaxScopeFileMatches),
                             ErrorKind::InvalidArgument};
  }
  // Sorts this argument's matches only; the order of the arguments stays, and a file matched by
  // two of them appears twice.
  std::sort(matches.begin(), matches.end());
  paths.insert(paths.end(), std::make_move_iterator(matches.begin()), std::make_move_iterator(matches.end()));
  return std::nullopt;
}

std::optional<ScopeFilesFailure> listScopeFileArgs(std::vector<std::u16string>& arguments,
                                                   bool wildcardsAllowed) {
  std::vector<std::u16string> paths;
  for (const std::u16string& argument : arguments) {
    if (auto failure = listScopeFiles(argument, wildcardsAllowed, paths)) return failure;
  }
  arguments = std::move(paths);
  return std::nullopt;
}

}  // namespace qv
