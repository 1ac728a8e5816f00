#pragma once
// What the Explorer's list holds while it shows an archive's entries: every entry found so far, the
// visible ones (files only, filtered, sorted) and the state of the walk, with the texts of its status
// line and of an empty list.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sources/archive/ArchiveEntryListing.h"
#include "workspace/explorer/FileList.h"

namespace qv {

class ArchiveBrowseState {
 public:
  std::u16string archivePath;
  std::vector<ArchiveEntryInfo> entries;  // in the walk's order
  std::vector<std::uint32_t> visible;
  std::size_t hiddenByFilter = 0;
  bool done = false;
  bool truncated = false;
  std::u16string errorText;
  std::uint64_t archiveSize = 0;
  std::uint64_t bytesRead = 0;
  bool browsing = false;

  // Files only; an entry is hidden when neither its whole path nor its last part matches a pattern.
  void rebuild(const std::vector<std::u16string>& patterns, ListSortColumn column, bool ascending);
  void resetWalk();
  const ArchiveEntryInfo& row(std::size_t visibleRow) const { return entries[visible[visibleRow]]; }
  // "archive::entry" of a visible row.
  std::u16string entryPath(std::size_t visibleRow) const;
};

// Whether `left` comes before `right` in the list sorted by `column`: by size (none counts as 0), by
// modification time, else by name ignoring case; `descending` exchanges the two.
bool compareExplorerRows(const ArchiveEntryInfo& left, const ArchiveEntryInfo& right, ListSortColumn column,
                         bool descending);

std::u16string archiveStatusText(const ArchiveBrowseState& state);
std::u16string archiveEmptyText(const ArchiveBrowseState& state);
// The entry's tooltip: path, archive, size and time when known, and what Enter does.
std::u16string archiveEntryTooltip(const ArchiveEntryInfo& entry, std::u16string_view archivePath);
// "the archive is damaged or truncated" …: the text the Explorer shows for a walk's failure kind;
// empty for none and for a cancelled walk.
std::u16string archiveWalkErrorText(ArchiveFailure failure);

}  // namespace qv
