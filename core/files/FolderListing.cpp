/*
 * Turns the system's folder entries into FileEntry values, either passed one by one to a visitor
 * or collected in a vector. listMatching and listDirectory share walkFolder, which reads the facts
 * of each entry; listDirectoryTypes takes a cheaper path that gives names and modes alone. A
 * failed walk returns its error, and the entries collected so far are dropped.
 */
#include "core/files/FolderListing.h"

#include <sys/stat.h>

#include "core/system/FolderEntries.h"
#include "core/text/utf/Utf.h"

namespace qv {

namespace {

FileEntry entryOf(std::string_view name, const sys::FileFacts& facts) {
  FileEntry entry;
  entry.name = utf8ToUtf16(name);
  entry.size = facts.size;
  entry.lastWriteTime = facts.lastWriteTicks();
  entry.creationTime = facts.creationTicks().value_or(0);
  entry.attributes = facts.mode;
  return entry;
}

// Walks the folder's entries; `visit` returns false to stop. Fails with `context` when the folder
// cannot be opened or read.
Status walkFolder(std::u16string_view folder, const char* context,
                  const std::function<bool(const FileEntry&)>& visit, const std::atomic<bool>* cancel) {
  return sys::forEachFolderEntry(
      folder, context,
      [&](std::string_view name, const sys::FileFacts& facts) { return visit(entryOf(name, facts)); },
      cancel);
}

}  // namespace

bool matchesWildcard(std::u16string_view name, std::u16string_view pattern) {
  // Greedy match with one backtrack point: linear in practice, no recursion.
  std::size_t n = 0, p = 0, starP = std::u16string_view::npos, starN = 0;
  while (n < name.size()) {
    // The star remembers where it stands and how much of the name it has taken; each mismatch lets
    // it take one unit more. For "aab" and "*ab", "a" fits, then "a" fails against "b", so the
    // star takes the first "a" and "ab" matches the rest.
    if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++n, ++p;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::u16string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  // Stars left over match nothing, so "a" fits "a*"; any other remaining unit means that the name
  // was too short.
  return p == pattern.size();
}

Result<std::uint64_t> listMatching(std::u16string_view folder, std::u16string_view pattern,
                                   const std::function<bool(const FileEntry&)>& visitor,
                                   const std::atomic<bool>* cancel) {
  std::uint64_t visited = 0;
  Status walked = walkFolder(
      folder, "listMatching",
      [&](const FileEntry& entry) {
        if (S_ISDIR(entry.attributes) || !matchesWildcard(entry.name, pattern)) return true;
        // Counted before the visitor runs, so the entry at which it stops the walk is included.
        ++visited;
        return visitor(entry);
      },
      cancel);
  if (!walked) return walked.error();
  return visited;
}

Result<std::vector<FileEntry>> listDirectoryTypes(std::u16string_view folder, bool includeHidden) {
  std::vector<FileEntry> entries;
  Status walked =
      sys::forEachFolderEntryType(folder, "listDirectory", [&](std::string_view name, unsigned mode) {
        // Tested on the raw name, before the conversion to UTF-16, so hidden entries cost no
        // conversion.
        if (!includeHidden && name.front() == '.') return true;
        FileEntry entry;
        entry.name = utf8ToUtf16(name);
        entry.attributes = mode;
        entries.push_back(std::move(entry));
        return true;
      });
  if (!walked) return walked.error();
  return entries;
}

Result<std::vector<FileEntry>> listDirectory(std::u16string_view folder, bool includeHidden) {
  std::vector<FileEntry> entries;
  Status walked = walkFolder(
      folder, "listDirectory",
      [&](const FileEntry& entry) {
        if (includeHidden || entry.name.front() != u'.') entries.push_back(entry);
        return true;
      },
      nullptr);
  if (!walked) return walked.error();
  return entries;
}

}  // namespace qv
