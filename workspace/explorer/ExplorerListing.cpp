#include "workspace/explorer/ExplorerListing.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/text/PathText.h"
#include "core/text/Wildcard.h"
#include "workspace/explorer/NaturalNameKeys.h"

namespace qv {

namespace {

// Keeps the first `limit` entries in natural name order, sorted; the count left out is returned.
std::uint64_t keepFirstByName(std::vector<FileEntry>& entries, std::size_t limit) {
  sortByNaturalName(entries, [](const FileEntry& entry) { return std::u16string_view(entry.name); });
  if (entries.size() <= limit) return 0;
  const std::uint64_t more = entries.size() - limit;
  entries.resize(limit);
  return more;
}

}  // namespace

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
                                std::size_t limit) {
  ExplorerListing listing;
  listing.kind = ExplorerListing::Files;
  listing.path = std::u16string(folder);
  auto listed = listDirectory(folder, showHidden);
  if (!listed) {
    listing.failed = true;
    listing.error = listed.error();
    return listing;
  }
  std::vector<FileEntry>& files = listing.files;
  for (FileEntry& entry : *listed) {
    if (!isFolderEntry(folder, entry)) files.push_back(std::move(entry));
  }
  if (files.size() > limit && !filterText.empty()) {
    const std::vector<std::u16string> patterns = splitPatternList(filterText);
    std::erase_if(files, [&](const FileEntry& entry) { return !patternListMatches(patterns, entry.name); });
    listing.filteredAtSource = true;
  }
  listing.moreFiles = keepFirstByName(files, limit);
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
  listing.moreFolders = keepFirstByName(listing.folders, limit);
  return listing;
}

}  // namespace qv
