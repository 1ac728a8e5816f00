/*
 * Clears away folders left by ended processes. removeRunFolders first lists the matching names,
 * then passes over those still in use or whose process lives, and empties and removes the rest one
 * by one. The process id is read out of the name itself, so the checks rely on isRunFolderName
 * having accepted it. A folder that cannot be removed is skipped without an error and not counted.
 */
#include "core/system/RunFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "core/system/FolderEntries.h"
#include "core/system/ProcessIds.h"
#include "core/system/UniqueHandle.h"
#include "core/text/paths/PathText.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

constexpr std::size_t kRunFolderNameLength = 16;
constexpr std::size_t kProcessIdDigits = 8;

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the first 8 digits as a base 16 number: "000004d2" gives 4 * 256 + 13 * 16 + 2 = 1234. The
// name must have passed isRunFolderName, since a -1 from hexValue would be mixed into the sum.
std::uint64_t processIdOf(std::string_view name) {
  std::uint64_t pid = 0;
  for (const char c : name.substr(0, kProcessIdDigits))
    pid = pid * 16 + static_cast<std::uint64_t>(hexValue(c));
  return pid;
}

// This process's own id does not count as living, so a folder it still needs is kept only through
// pathsInUse.
bool runStillLives(std::string_view name) {
  const std::uint64_t pid = processIdOf(name);
  return pid != sys::currentProcessId() && sys::processExists(pid);
}

bool holdsPathInUse(std::u16string_view folder, const std::vector<std::u16string>& pathsInUse) {
  // Directly inside: the folder, one separator, and a name without a further separator.
  return std::any_of(pathsInUse.begin(), pathsInUse.end(), [&](const std::u16string& path) {
    // For the folder "/t/x", the path "/t/x/a" counts, while "/t/x/", "/t/xy/a" and "/t/x/a/b" do
    // not.
    return path.size() > folder.size() + 1 && path.starts_with(folder) && path[folder.size()] == u'/' &&
           path.find(u'/', folder.size() + 1) == std::u16string::npos;
  });
}

// Through a descriptor of the folder itself: a folder swapped for a link after the listing is not
// followed, and the files removed are those of the folder that was opened.
bool emptyAndRemove(const std::string& parent, const std::string& name) {
  const int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parentFd < 0) return false;
  UniqueHandle parentHandle(parentFd);
  const int folderFd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folderFd < 0) return false;
  // On success the listing owns folderFd and closedir closes it; on failure it is still ours to
  // close.
  DIR* listing = ::fdopendir(folderFd);
  if (listing == nullptr) {
    ::close(folderFd);
    return false;
  }
  bool allRemoved = true;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view entryName(entry->d_name);
    if (entryName == "." || entryName == "..") continue;
    // Sub-folders stay (and keep the folder); files and links are unlinked, never followed.
    if (::unlinkat(folderFd, entry->d_name, 0) != 0) allRemoved = false;
  }
  ::closedir(listing);
  return allRemoved && ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace

bool isRunFolderName(std::string_view name) {
  return name.size() == kRunFolderNameLength &&
         std::all_of(name.begin(), name.end(), [](char c) { return hexValue(c) >= 0; });
}

std::size_t removeRunFolders(std::u16string_view folder, const std::vector<std::u16string>& pathsInUse) {
  if (folder.empty()) return 0;
  std::vector<std::string> names;
  const Status listed = sys::forEachFolderEntry(
      folder, "removeRunFolders", [&](std::string_view name, const sys::FileFacts& facts) {
        if (facts.isDirectory() && !facts.isLink() && isRunFolderName(name)) names.emplace_back(name);
        return names.size() < kMaxRunFoldersListed;
      });
  if (!listed) return 0;
  const std::string parent = nativePath(folder);
  std::size_t removed = 0;
  // Removal starts only after the listing has ended, so the parent does not change while it is
  // being read.
  for (const std::string& name : names) {
    if (holdsPathInUse(joinPath(folder, utf8ToUtf16(name)), pathsInUse)) continue;
    if (runStillLives(name)) continue;
    if (emptyAndRemove(parent, name)) ++removed;
  }
  return removed;
}

}  // namespace qv
