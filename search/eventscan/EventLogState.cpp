/*
 * Keeps rows under absolute indices: only `end_` is stored, and the first index follows from the
 * row count.
 */
#include "search/eventscan/EventLogState.h"

#include <algorithm>
#include <utility>

namespace qv {

EventWindow::EventWindow(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

std::optional<std::uint64_t> EventWindow::slotOf(std::uint64_t index) const {
  if (index < firstIndex() || index >= end_) return std::nullopt;
  return index - firstIndex();
}

const EventRow& EventWindow::row(std::uint64_t slot) const {
  // Unchecked: the slot must be below count().
  return rows_[static_cast<std::size_t>(slot)];
}

EventRow& EventWindow::row(std::uint64_t slot) {
  return rows_[static_cast<std::size_t>(slot)];
}

void EventWindow::append(EventRow row) {
  // At capacity 3 with end 10 the window is [7, 10); an append makes it [8, 11).
  if (rows_.size() == capacity_) rows_.pop_front();
  rows_.push_back(std::move(row));
  ++end_;
}

void EventWindow::dropOldest(std::uint64_t count) {
  const auto dropped = static_cast<std::size_t>(std::min<std::uint64_t>(count, rows_.size()));
  rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(dropped));
}

void EventWindow::clear() {
  // `end_` stays, so old indices are never given to new rows.
  rows_.clear();
}

const std::u16string& EventLogState::providerName(std::uint32_t index) const {
  // Static, so the returned reference stays valid.
  static const std::u16string kNoProviderName;
  return index < providers.size() ? providers[index] : kNoProviderName;
}

}  // namespace qv
