#pragma once
// One finished listing of the Explorer panel: the subfolders of a tree node, or the files of the
// current folder, cut to a limit in natural name order so that a huge folder never floods the window.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Error.h"
#include "core/files/FolderListing.h"

namespace qv {

inline constexpr std::size_t kExplorerMaxFiles = 100'000;
inline constexpr std::size_t kExplorerMaxFolders = 20'000;
// The rows at each end of a file listing that its first answer describes: more than a screen shows.
inline constexpr std::size_t kExplorerFirstPageRows = 256;

struct ExplorerListing {
  enum Kind : std::uint8_t { Folders = 0, Files = 1 };

  std::uint8_t kind = Files;
  std::uint64_t node = 0;        // tree node (Folders)
  std::uint64_t generation = 0;  // the request's number
  std::u16string path;
  Error error;
  bool failed = false;
  std::vector<FileEntry> folders;  // Folders: in name order
  std::vector<FileEntry> files;    // Files: in name order
  std::uint64_t moreFolders = 0;
  std::uint64_t moreFiles = 0;
  bool filteredAtSource = false;
  // A first answer: only the entries a first screen shows are described (see isDescribed); the
  // complete listing follows with the same generation.
  bool firstPage = false;
};

// Whether the entry's size, times and type are known: the entries a first answer leaves for later
// have none yet.
bool isDescribed(const FileEntry& entry);

// Whether the entry is a folder for the tree: a directory, or a link that points at one.
bool isFolderEntry(std::u16string_view folder, const FileEntry& entry);
// A link (the tree shows it without an expand button, so that loops are never walked).
bool isLinkEntry(const FileEntry& entry);

// The files (everything but folders) of `folder`. With more than `limit` files and a filter text, the
// files the filter hides are dropped first (filteredAtSource); then the first `limit` by name are kept.
//
// With `firstPage` set, a folder of more than twice kExplorerFirstPageRows files is answered twice: as
// soon as the names are sorted, `firstPage` gets the listing with only the first and the last
// kExplorerFirstPageRows entries that the filter shows described (firstPage set), so that the list
// shows its first screen while the rest are looked at one by one; then the complete listing is returned.
using ExplorerFirstPage = std::function<void(ExplorerListing)>;
ExplorerListing listFolderFiles(std::u16string_view folder, bool showHidden, std::u16string_view filterText,
                                std::size_t limit = kExplorerMaxFiles,
                                const ExplorerFirstPage& firstPage = {});
// The subfolders of `folder`, the first `limit` by name.
ExplorerListing listSubfolders(std::u16string_view folder, bool showHidden,
                               std::size_t limit = kExplorerMaxFolders);

}  // namespace qv
