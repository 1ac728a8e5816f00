/*
 * Turns the listed entries into display rows by filtering and ordering indexes, and writes the
 * texts shown about them. A new filter, entry list or sort setting reaches `visible` only through
 * `rebuild`: a column click runs it, while `setFilter` leaves that to the caller. Counts and row
 * lookups read `visible` against `entries`, so the two have to be kept in step.
 */
#include "workspace/explorer/FileList.h"

#include <algorithm>
#include <numeric>

#include "core/base/Format.h"
#include "core/text/find/Wildcard.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"
#include "core/time/LocalTime.h"

namespace qv {

void FileList::setFilter(std::u16string_view filterText) {
  patterns = splitPatternList(filterText);
}

void FileList::rebuild() {
  visible.clear();
  visible.reserve(entries.size());
  for (std::uint32_t i = 0; i < entries.size(); ++i) {
    if (patterns.empty() || patternListMatches(patterns, entries[i].name)) visible.push_back(i);
  }
  // The indexes were gathered in entry order, which is already name order, so sorting by name
  // takes no comparisons, just a reversal for descending.
  switch (sortColumn) {
    case ListSortColumn::Name:
      if (!ascending) std::reverse(visible.begin(), visible.end());
      break;
    case ListSortColumn::Size:
      std::stable_sort(visible.begin(), visible.end(),
                       [this](std::uint32_t a, std::uint32_t b) { return explorerSizeBefore(*this, a, b); });
      break;
    case ListSortColumn::Modified:
      std::stable_sort(visible.begin(), visible.end(),
                       [this](std::uint32_t a, std::uint32_t b) { return explorerTimeBefore(*this, a, b); });
      break;
  }
}

bool explorerSizeBefore(const FileList& list, std::uint32_t a, std::uint32_t b) {
  const std::uint64_t left = list.entries[a].size;
  const std::uint64_t right = list.entries[b].size;
  // Descending flips the comparison rather than reversing a sorted result, so ties stay in
  // ascending name order: sizes 5, 9, 5 for a, b, c give b, a, c, where a reversal would give b,
  // c, a. Both forms are strict, as a sort needs: equal sizes are before each other in neither
  // direction.
  return list.ascending ? left < right : left > right;
}

bool explorerTimeBefore(const FileList& list, std::uint32_t a, std::uint32_t b) {
  const std::int64_t left = list.entries[a].lastWriteTime;
  const std::int64_t right = list.entries[b].lastWriteTime;
  return list.ascending ? left < right : left > right;
}

void FileList::clickColumn(ListSortColumn column) {
  if (column == sortColumn) {
    ascending = !ascending;
  } else {
    sortColumn = column;
    ascending = column == ListSortColumn::Name;
  }
  rebuild();
}

// Drops the listing but keeps the patterns, sort column and direction for the next folder.
// `visible` must go together with `entries`, or its indexes would point past the end.
void FileList::clear() {
  folder.clear();
  entries.clear();
  visible.clear();
  moreNotShown = 0;
  loaded = false;
  filteredAtSource = false;
}

std::int64_t FileList::rowOfName(std::u16string_view name) const {
  for (std::size_t row = 0; row < visible.size(); ++row) {
    if (entries[visible[row]].name == name) return static_cast<std::int64_t>(row);
  }
  return -1;
}

bool FileList::hasEntry(std::u16string_view name) const {
  return std::any_of(entries.begin(), entries.end(),
                     [&](const FileEntry& entry) { return entry.name == name; });
}

std::u16string folderStatusText(ListState state, const FileList& model, std::u16string_view errorText) {
  switch (state) {
    case ListState::NoFolder:
      return u"Select a folder.";
    case ListState::Loading:
      return u"Loading...";
    case ListState::Failed:
      return u"Cannot list this folder: " + std::u16string(errorText);
    case ListState::Loaded:
      break;
  }
  std::u16string text = formatThousands(model.visible.size()) + u" files";
  if (model.hiddenByFilter() > 0)
    text += format(u"  ({} hidden by the filter)", formatThousands(model.hiddenByFilter()));
  // These files were cut by the listing's limit and are not in `entries`, so the hidden count
  // above leaves them out. With `filteredAtSource` the filter ran before the cut, so they all
  // match it and the hint is omitted.
  if (model.moreNotShown > 0) {
    text += format(u"  ({} more not shown{})", formatThousands(model.moreNotShown),
                   model.filteredAtSource ? u"" : u" - narrow the filter");
  }
  return text;
}

std::u16string folderEmptyText(ListState state, const FileList& model) {
  switch (state) {
    case ListState::NoFolder:
      return u"Select a folder.";
    case ListState::Loading:
      return u"Loading...";
    case ListState::Failed:
      return u"Cannot list this folder.";
    case ListState::Loaded:
      break;
  }
  // Meant for a list with no visible rows: if entries exist all the same, the patterns hid every
  // one.
  return model.entries.empty() ? u"This folder has no files." : u"No files match the current filter.";
}

std::u16string modifiedText(std::int64_t utcTicks, CalendarDate today) {
  if (utcTicks == 0) return {};
  const std::optional<std::int64_t> local = fileTimeToLocal(utcTicks);
  // A time that cannot be converted gives a blank cell, just like an unknown one.
  if (!local) return {};
  const TimeParts parts = splitTicks(*local);
  // The parts are local, so `today` has to be a local date too; a UTC date would pick the wrong
  // form around midnight.
  if (parts.date.year == today.year && parts.date.month == today.month && parts.date.day == today.day)
    return format(u"{:02}:{:02}", parts.hour, parts.minute);
  return format(u"{:04}-{:02}-{:02} {:02}:{:02}", parts.date.year, parts.date.month, parts.date.day,
                parts.hour, parts.minute);
}

std::u16string fileTooltipText(const FileEntry& entry) {
  return format(u"{}\nSize: {}\nModified: {}", entry.name, formatByteSize(entry.size),
                formatLocalTime(entry.lastWriteTime, true, false));
}

}  // namespace qv
