/*
 * Keeps recent file switches in a bounded list and answers lookups by linear search, returning
 * copies that stay valid after the lock is released.
 */
#include "series/tracker/SeriesLineage.h"

#include "core/text/find/CaseText.h"

namespace qv {

void SeriesLineage::record(std::u16string_view previousPath, std::u16string_view nextPath) {
  const std::lock_guard lock(mutex_);
  entries_.push_back({std::u16string(previousPath), std::u16string(nextPath)});
  // The 257th pair pushes out the oldest, so a lookup that only that pair could answer then gives
  // nullopt.
  if (entries_.size() > kMaxEntries) entries_.pop_front();
}

std::optional<std::u16string> SeriesLineage::previousOf(std::u16string_view path) const {
  const std::lock_guard lock(mutex_);
  for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
    if (equalsIgnoreCase(entry->toPath, path)) return entry->fromPath;
  }
  return std::nullopt;
}

// Goes one step only: after A to B and B to C, asking for A gives B, not C.
std::optional<std::u16string> SeriesLineage::currentFileOfSeries(std::u16string_view path) const {
  const std::lock_guard lock(mutex_);
  for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
    if (equalsIgnoreCase(entry->fromPath, path)) return entry->toPath;
  }
  return std::nullopt;
}

std::size_t SeriesLineage::size() const {
  const std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace qv
