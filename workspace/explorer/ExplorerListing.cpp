#include "workspace/explorer/ExplorerListing.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/system/OpenFolder.h"
#include "core/text/find/Wildcard.h"
#include "core/text/paths/PathText.h"
#include "core/text/utf/Utf.h"
#include "workspace/explorer/NaturalNameKeys.h"

namespace qv {

namespace {

constexpr const char* kListContext = "listDirectory";
constexpr std::size_t kNamesAhead = 8;

// Keeps the first `limit` entries in natural name order, sorted; the count left out is returned.
template <typename T, typename NameOf>
std::uint64_t keepFirstByName(std::vector<T>& entries, std::size_t limit, NameOf nameOf) {
  sortByNaturalName(entries, nameOf);
  if (entries.size() <= limit) return 0;
  const std::uint64_t more = entries.size() - limit;
  entries.resize(limit);
  return more;
}

// What a look at a file found; attributes 0 until it is looked at.
struct Facts {
  std::uint64_t size = 0;
  std::int64_t lastWriteTime = 0;
  std::int64_t creationTime = 0;
  std::uint32_t attributes = 0;
};

Facts factsOf(const sys::FileFacts& facts) {
  return {facts.size, facts.lastWriteTicks(), facts.creationTicks().value_or(0), facts.mode};
}

void describe(FileEntry& entry, const Facts& facts) {
  entry.size = facts.size;
  entry.lastWriteTime = facts.lastWriteTime;
  entry.creationTime = facts.creationTime;
  entry.attributes = facts.attributes;
}

// The files of a folder by the names the system gives them. Files looked at while listing (links, and
// every entry where the file system records no types) keep what was found, so that they are not looked
// at again.
struct FolderFiles {
  std::vector<sys::FolderName> names;
  std::vector<Facts> found;  // empty until a file is looked at, then one per name

  void setFound(std::size_t index, const Facts& facts) {
    if (found.empty()) found.resize(names.size());
    found[index] = facts;
  }

  // Keeps the files for which `keep` (index) is true, in their order.
  template <typename Keep>
  void keepIf(Keep keep) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (!keep(i)) continue;
      if (kept != i) {
        names[kept] = std::move(names[i]);
        if (!found.empty()) found[kept] = found[i];
      }
      ++kept;
    }
    names.resize(kept);
    if (!found.empty()) found.resize(kept);
  }
};

// Nearly every name is ASCII, which needs no decoding.
std::u16string utf16Name(std::string_view native) {
  for (const char c : native) {
    if (static_cast<unsigned char>(c) >= 0x80) return utf8ToUtf16(native);
  }
  return std::u16string(native.begin(), native.end());
}

// The files of `folder` that are not folders; a link is looked at to tell.
void keepFiles(const sys::OpenFolder& opened, std::u16string_view folder, bool showHidden,
               FolderFiles& files) {
  files.keepIf([&](std::size_t i) {
    const sys::FolderName& named = files.names[i];
    if ((!showHidden && named.name.front() == '.') || named.type == sys::NamedType::Directory) return false;
    if (named.type == sys::NamedType::Other) return true;
    // A link, or an entry of a file system that records no types, may be a folder: looked at now.
    auto facts = opened.facts(named.name, kListContext);
    if (!facts) return false;  // gone since it was listed
    if (S_ISDIR(facts->mode)) return false;
    if (S_ISLNK(facts->mode)) {
      // Followed from the folder held open, whatever form its path was given in: a link to a folder is
      // a folder of the tree, and a link to a file is listed with that file's size and times, not its
      // own (the length of the name it holds). One that leads nowhere stays a link.
      if (auto target = opened.targetFacts(named.name, kListContext)) {
        if (S_ISDIR(target->mode)) return false;
        facts = std::move(target);
      } else {
        FileEntry entry;
        entry.name = utf16Name(named.name);
        entry.attributes = facts->mode;
        if (isFolderEntry(folder, entry)) return false;
      }
    }
    files.setFound(i, factsOf(*facts));
    return true;
  });
}

// The files in natural order of their names, the first `limit` of them; the count left out is returned.
std::uint64_t orderFirstByName(const FolderFiles& files, std::size_t limit, std::vector<std::size_t>& order) {
  std::vector<std::string_view> names;
  names.reserve(files.names.size());
  for (const sys::FolderName& named : files.names) names.push_back(named.name);
  order = naturalOrderOf(names);
  if (order.size() <= limit) return 0;
  const std::uint64_t more = order.size() - limit;
  order.resize(limit);
  return more;
}

// The rows of the files in `order`, named, with what is known of them so far.
std::vector<FileEntry> rowsInOrder(const FolderFiles& files, const std::vector<std::size_t>& order) {
  std::vector<FileEntry> rows(order.size());
  for (std::size_t row = 0; row < order.size(); ++row) {
    // Name order jumps about the folder's order: asking for a later name early hides most of the wait.
    if (row + kNamesAhead < order.size()) __builtin_prefetch(&files.names[order[row + kNamesAhead]]);
    rows[row].name = utf16Name(files.names[order[row]].name);
    if (!files.found.empty()) describe(rows[row], files.found[order[row]]);
  }
  return rows;
}

// False when the file went away since it was listed.
bool describeRow(const sys::OpenFolder& opened, const std::string& native, FileEntry& row) {
  if (isDescribed(row)) return true;
  auto facts = opened.facts(native, kListContext);
  if (!facts) return false;
  describe(row, factsOf(*facts));
  return true;
}

// Describes the first and the last `count` rows that the filter shows.
void describeEnds(const sys::OpenFolder& opened, const FolderFiles& files,
                  const std::vector<std::size_t>& order, std::vector<FileEntry>& rows,
                  std::u16string_view filterText, std::size_t count) {
  const std::vector<std::u16string> patterns = splitPatternList(filterText);
  const auto describeShown = [&](std::size_t row) {
    return (patterns.empty() || patternListMatches(patterns, rows[row].name)) &&
           describeRow(opened, files.names[order[row]].name, rows[row]);
  };
  std::size_t described = 0;
  for (std::size_t row = 0; row < rows.size() && described < count; ++row) {
    if (describeShown(row)) ++described;
  }
  described = 0;
  for (std::size_t row = rows.size(); row > 0 && described < count; --row) {
    if (describeShown(row - 1)) ++described;
  }
}

// Every row described; the files that went away are left out.
std::vector<FileEntry> describedRows(const sys::OpenFolder& opened, const FolderFiles& files,
                                     const std::vector<std::size_t>& order) {
  std::vector<FileEntry> rows = rowsInOrder(files, order);
  std::size_t kept = 0;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (!describeRow(opened, files.names[order[row]].name, rows[row])) continue;
    if (kept != row) rows[kept] = std::move(rows[row]);
    ++kept;
  }
  rows.resize(kept);
  return rows;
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
  FolderFiles files{std::move(*names), {}};
  keepFiles(*opened, folder, showHidden, files);
  if (files.names.size() > limit && !filterText.empty()) {
    const std::vector<std::u16string> patterns = splitPatternList(filterText);
    files.keepIf([&](std::size_t i) { return patternListMatches(patterns, utf16Name(files.names[i].name)); });
    listing.filteredAtSource = true;
  }
  std::vector<std::size_t> order;
  listing.moreFiles = orderFirstByName(files, limit, order);

  if (firstPage && order.size() > 2 * kExplorerFirstPageRows) {
    ExplorerListing first = listing;
    first.firstPage = true;
    first.files = rowsInOrder(files, order);
    describeEnds(*opened, files, order, first.files, filterText, kExplorerFirstPageRows);
    firstPage(std::move(first));
  }
  listing.files = describedRows(*opened, files, order);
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
