/*
 * Keeps the rows of an archive listing and words its state. The walk's results belong in entries;
 * rebuild derives visible from them as indices in display order, and row and entryPath go through
 * those indices. After entries are added, or the filter or sort changes, rebuild has to run again,
 * or the rows and the hidden count stay as they were. The status and empty-list texts test for an
 * error first, then for an unfinished walk, then word the finished one.
 */
#include "workspace/explorer/ArchiveBrowseState.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/text/find/CaseText.h"
#include "core/text/find/Wildcard.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"
#include "core/time/LocalTime.h"

namespace qv {

namespace {

std::u16string_view lastEntryPart(std::u16string_view name) {
  const std::size_t slash = name.find_last_of(u"/\\");
  return slash == std::u16string_view::npos ? name : name.substr(slash + 1);
}

// Completes "entr": a count of 1 gives "entry", 0 gives "entries".
std::u16string_view entriesWord(std::size_t count) {
  return count == 1 ? u"y" : u"ies";
}

}  // namespace

void ArchiveBrowseState::rebuild(const std::vector<std::u16string>& patterns, ListSortColumn column,
                                 bool ascending) {
  visible.clear();
  hiddenByFilter = 0;
  for (std::uint32_t i = 0; i < entries.size(); ++i) {
    const ArchiveEntryInfo& entry = entries[i];
    // Entries that are not files are skipped before the filter, so they do not count as hidden.
    if (!entry.isFile) continue;
    if (!patterns.empty() && !patternListMatches(patterns, entry.name) &&
        !patternListMatches(patterns, lastEntryPart(entry.name))) {
      ++hiddenByFilter;
      continue;
    }
    visible.push_back(i);
  }
  // The sort is stable, so rows with equal keys keep the walk's order, ascending or descending.
  std::stable_sort(visible.begin(), visible.end(), [&](std::uint32_t a, std::uint32_t b) {
    return compareExplorerRows(entries[a], entries[b], column, !ascending);
  });
}

bool compareExplorerRows(const ArchiveEntryInfo& left, const ArchiveEntryInfo& right, ListSortColumn column,
                         bool descending) {
  // Exchanging the operands keeps the order strict; negating the result would put two equal rows
  // each before the other, which std::stable_sort does not allow.
  const ArchiveEntryInfo& x = descending ? right : left;
  const ArchiveEntryInfo& y = descending ? left : right;
  switch (column) {
    case ListSortColumn::Size:
      return x.size.value_or(0) < y.size.value_or(0);
    case ListSortColumn::Modified:
      return x.modified < y.modified;
    case ListSortColumn::Name:
      break;
  }
  return lessOrdinalIgnoreCase(x.name, y.name);
}

// archivePath, archiveSize and browsing keep their values. visible has to be cleared together with
// entries, or its indices would point past the end.
void ArchiveBrowseState::resetWalk() {
  entries.clear();
  visible.clear();
  hiddenByFilter = 0;
  done = false;
  truncated = false;
  errorText.clear();
  bytesRead = 0;
}

std::u16string ArchiveBrowseState::entryPath(std::size_t visibleRow) const {
  return archivePath + u"::" + row(visibleRow).name;
}

std::u16string archiveStatusText(const ArchiveBrowseState& state) {
  std::u16string text = format(u"{}: {} entr{}", lastEntryPart(state.archivePath),
                               formatThousands(state.visible.size()), entriesWord(state.visible.size()));
  if (state.hiddenByFilter > 0)
    text += format(u"  ({} hidden by the filter)", formatThousands(state.hiddenByFilter));
  if (!state.errorText.empty()) {
    text += u" - " + state.errorText;
  } else if (!state.done) {
    // Progress needs both figures: with an archive size of 0 or nothing read yet, the plain text
    // is shown.
    if (state.bytesRead > 0 && state.archiveSize > 0) {
      text += format(u" - listing... {} of {} read (Esc stops)", formatByteSize(state.bytesRead),
                     formatByteSize(state.archiveSize));
    } else {
      text += u" - listing... (Esc stops)";
    }
  } else if (state.truncated) {
    text += u" - more entries than are listed (search the archive to read them all)";
  }
  return text;
}

std::u16string archiveEmptyText(const ArchiveBrowseState& state) {
  if (!state.errorText.empty()) return u"Cannot list this archive: " + state.errorText;
  if (!state.done) return u"Listing the archive\u2026";
  return state.hiddenByFilter > 0 ? u"No entries match the current filter." : u"This archive has no files.";
}

std::u16string archiveEntryTooltip(const ArchiveEntryInfo& entry, std::u16string_view archivePath) {
  std::u16string text = entry.name + u"\nIn: " + std::u16string(archivePath);
  // A known size of 0 is still shown, while a modification time of 0 counts as unknown.
  if (entry.size) text += u"\nSize: " + formatByteSize(*entry.size) + u" (decompressed)";
  if (entry.modified != 0)
    text += u"\nModified: " + formatLocalTime(static_cast<std::int64_t>(entry.modified), true, false);
  text += entry.encrypted ? u"\nEncrypted - Varnek does not read it"
                          : u"\nEnter: open it as a tab (decompressed once)";
  return text;
}

std::u16string archiveWalkErrorText(ArchiveFailure failure) {
  if (failure == ArchiveFailure::None || failure == ArchiveFailure::Cancelled) return {};
  return archiveErrorText(failure);
}

}  // namespace qv
