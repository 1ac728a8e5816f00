#pragma once
// The Explorer's file list behind its rows: the current folder's files as listed, and the visible rows
// as indexes into them, filtered by the pattern list and sorted by a column. The list holds no texts;
// cells are made when the view asks.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/FolderListing.h"
#include "core/time/TimeValue.h"

namespace qv {

enum class ListState : std::uint8_t { NoFolder = 0, Loading = 1, Loaded = 2, Failed = 3 };
enum class ListSortColumn : std::uint8_t { Name = 0, Size = 1, Modified = 2 };

// The column a stored explorer.sortColumn names: 1 size and 2 modified; any other value the name.
constexpr ListSortColumn explorerSortColumnOf(std::uint32_t stored) {
  return stored == 1 || stored == 2 ? static_cast<ListSortColumn>(stored) : ListSortColumn::Name;
}

class FileList {
 public:
  std::u16string folder;
  std::vector<FileEntry> entries;      // in name order as listed
  std::vector<std::uint32_t> visible;  // indexes into entries, in display order
  std::uint64_t moreNotShown = 0;
  std::vector<std::u16string> patterns;  // empty: every name
  ListSortColumn sortColumn = ListSortColumn::Name;
  bool ascending = true;
  bool loaded = false;
  bool filteredAtSource = false;

  void setFilter(std::u16string_view filterText);
  // Recomputes `visible` from the entries, the patterns and the sort order.
  void rebuild();
  // Clicking a column header: the same column toggles, another starts ascending for Name and
  // descending (largest, newest first) for Size and Modified.
  void clickColumn(ListSortColumn column);
  void clear();

  std::size_t hiddenByFilter() const { return entries.size() - visible.size(); }
  const FileEntry& row(std::size_t visibleRow) const { return entries[visible[visibleRow]]; }
  // The visible row of a name, exactly; -1 when it is not visible.
  std::int64_t rowOfName(std::u16string_view name) const;
  // Whether a listed entry has that name (visible or not).
  bool hasEntry(std::u16string_view name) const;
};

// The comparators of the size and modified-time sorts, over indexes into the list's entries: sizes
// compare as unsigned numbers, times as signed ones, in the list's direction. `rebuild` stable-sorts
// with them, so entries with equal keys keep their name order.
bool explorerSizeBefore(const FileList& list, std::uint32_t a, std::uint32_t b);
bool explorerTimeBefore(const FileList& list, std::uint32_t a, std::uint32_t b);

// The status line of a folder listing.
std::u16string folderStatusText(ListState state, const FileList& model, std::u16string_view errorText);
// The text an empty list shows in its middle.
std::u16string folderEmptyText(ListState state, const FileList& model);
// "" for 0; "HH:MM" on `today`'s local date; else "YYYY-MM-DD HH:MM" (local time).
std::u16string modifiedText(std::int64_t utcTicks, CalendarDate today);
// The file's tooltip: name, size and modified time to the second.
std::u16string fileTooltipText(const FileEntry& entry);

}  // namespace qv
