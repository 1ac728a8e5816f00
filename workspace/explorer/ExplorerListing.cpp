#include "workspace/explorer/ExplorerListing.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/system/OpenFolder.h"
#include "core/text/PathText.h"
#include "core/text/Utf.h"
#include "core/text/Wildcard.h"
#include "workspace/explorer/NaturalNameKeys.h"

namespace qv {

namespace {

constexpr const char* kListContext = "listDirectory";

// Keeps the first `limit` entries in natural name order, sorted; the count left out is returned.
template <typename T, typename NameOf>
std::uint64_t keepFirstByName(std::vector<T>& entries, std::size_t limit, NameOf nameOf) {
  sortByNaturalName(entries, nameOf);
  if (entries.size() <= limit) return 0;
  const std::uint64_t more = entries.size() - limit;
  entries.resize(limit);
  return more;
}

// A file of the listing with its name as the system has it, for the look at it that may come later.
struct NamedFile {
  std::string native;
  FileEntry entry;
};

void describe(FileEntry& entry, const sys::FileFacts& facts) {
  entry.size = facts.size;
  entry.lastWriteTime = facts.lastWriteTicks();
  entry.creationTime = facts.creationTicks().value_or(0);
  entry.attributes = facts.mode;
}

// False when the file went away since it was listed.
bool describeNamed(const sys::OpenFolder& folder, NamedFile& file) {
  if (isDescribed(file.entry)) return true;
  auto facts = folder.facts(file.native, kListContext);
  if (!facts) return false;
  describe(file.entry, *facts);
  return true;
}

// Describes the first and the last `rows` files that the filter shows.
void describeEnds(const sys::OpenFolder& folder, std::vector<NamedFile>& files,
                  std::u16string_view filterText, std::size_t rows) {
  const std::vector<std::u16string> patterns = splitPatternList(filterText);
  const auto shown = [&](const NamedFile& file) {
    return patterns.empty() || patternListMatches(patterns, file.entry.name);
  };
  std::size_t described = 0;
  for (auto it = files.begin(); it != files.end() && described < rows; ++it) {
    if (shown(*it) && describeNamed(folder, *it)) ++described;
  }
  described = 0;
  for (auto it = files.rbegin(); it != files.rend() && described < rows; ++it) {
    if (shown(*it) && describeNamed(folder, *it)) ++described;
  }
}

}  // namespace

bool isDescribed(const FileEntry& entry) {
  return entry.attributes != 0;
}

bool isLinkEntry(const FileEntry& entry) {
  return S_ISLNK(entry.attributes);
}

bool isFolderEntry(std::u16string_view folder, const FileEntry& entry) {
  if (S_ISDIR(entry.attributes)) return true;
  if (!isLinkEntry(entry)) return false;
  std::error_code error;
  return std::filesystem::is_directory(std::filesystem::path(nativePath(joinPath(folder, entry.name))),
                                       error);
}

ExplorerListing listFolderFiles(std::u16string_view folder, bool showHidden, std::u16string_view filterText,
                                std::size_t limit, const ExplorerFirstPage& firstPage) {
  ExplorerListing listing;
  listing.kind = ExplorerListing::Files;
  listing.path = std::u16string(folder);
  auto opened = sys::OpenFolder::open(folder, kListContext);
  auto names = opened ? opened->names(kListContext) : Result<std::vector<sys::FolderName>>(opened.error());
  if (!names) {
    listing.failed = true;
    listing.error = names.error();
    return listing;
  }
  // The folder's own record of each entry's type leaves folders out without a look at every file.
  std::vector<NamedFile> files;
  files.reserve(names->size());
  for (sys::FolderName& named : *names) {
    if ((!showHidden && named.name.front() == '.') || named.type == sys::NamedType::Directory) continue;
    NamedFile file{std::move(named.name), {}};
    file.entry.name = utf8ToUtf16(file.native);
    if (named.type != sys::NamedType::Other) {
      // A link, or an entry of a file system that records no types, may be a folder: looked at now.
      if (!describeNamed(*opened, file) || isFolderEntry(folder, file.entry)) continue;
    }
    files.push_back(std::move(file));
  }
  if (files.size() > limit && !filterText.empty()) {
    const std::vector<std::u16string> patterns = splitPatternList(filterText);
    std::erase_if(files,
                  [&](const NamedFile& file) { return !patternListMatches(patterns, file.entry.name); });
    listing.filteredAtSource = true;
  }
  listing.moreFiles = keepFirstByName(
      files, limit, [](const NamedFile& file) { return std::u16string_view(file.entry.name); });

  if (firstPage && files.size() > 2 * kExplorerFirstPageRows) {
    describeEnds(*opened, files, filterText, kExplorerFirstPageRows);
    ExplorerListing first = listing;
    first.firstPage = true;
    first.files.reserve(files.size());
    // The names move to the first answer and are made again from the system's ones afterwards, which
    // costs the first answer nothing.
    for (NamedFile& file : files) first.files.push_back(std::move(file.entry));
    firstPage(std::move(first));
    for (NamedFile& file : files) file.entry.name = utf8ToUtf16(file.native);
  }
  listing.files.reserve(files.size());
  for (NamedFile& file : files) {
    if (describeNamed(*opened, file)) listing.files.push_back(std::move(file.entry));
  }
  return listing;
}

ExplorerListing listSubfolders(std::u16string_view folder, bool showHidden, std::size_t limit) {
  ExplorerListing listing;
  listing.kind = ExplorerListing::Folders;
  listing.path = std::u16string(folder);
  auto listed = listDirectory(folder, showHidden);
  if (!listed) {
    listing.failed = true;
    listing.error = listed.error();
    return listing;
  }
  for (FileEntry& entry : *listed) {
    if (isFolderEntry(folder, entry)) listing.folders.push_back(std::move(entry));
  }
  listing.moreFolders = keepFirstByName(
      listing.folders, limit, [](const FileEntry& entry) { return std::u16string_view(entry.name); });
  return listing;
}

}  // namespace qv
