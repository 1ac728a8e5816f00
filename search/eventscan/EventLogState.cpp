#include "search/eventscan/EventLogState.h"

#include <algorithm>
#include <utility>

namespace qv {

EventWindow::EventWindow(std::size_t capacity) : ring_(std::max<std::size_t>(capacity, 1)) {}

std::optional<std::uint64_t> EventWindow::slotOf(std::uint64_t index) const {
  if (index < firstIndex() || index >= end_) return std::nullopt;
  return index - firstIndex();
}

std::size_t EventWindow::physical(std::uint64_t slot) const {
  return static_cast<std::size_t>((head_ + slot) % ring_.size());
}

const EventRow& EventWindow::row(std::uint64_t slot) const {
  return ring_[physical(slot)];
}

EventRow& EventWindow::row(std::uint64_t slot) {
  return ring_[physical(slot)];
}

void EventWindow::append(EventRow row) {
  if (count_ == ring_.size()) dropOldest(1);
  ring_[physical(count_)] = std::move(row);
  ++count_;
  ++end_;
}

void EventWindow::dropOldest(std::uint64_t rows) {
  rows = std::min(rows, count_);
  for (std::uint64_t i = 0; i < rows; ++i) ring_[physical(i)] = EventRow{};
  head_ = physical(rows);
  count_ -= rows;
}

void EventWindow::clear() {
  dropOldest(count_);
}

const std::u16string& EventLogState::providerName(std::uint32_t index) const {
  static const std::u16string kNoProviderName;
  return index < providers.size() ? providers[index] : kNoProviderName;
}

}  // namespace qv
