#pragma once
// What a search reads of an event-log tab: its window of rows in memory, the names of its providers, its
// content generation and whether it was closed. The tab's reader writes all of it under `lock` held
// exclusively; a scan or a find holds it shared while it walks the window.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "eventlog/channel/EventRow.h"

namespace qv {

// The rows a tab holds, numbered by an absolute index that never repeats for the life of the tab: the
// window holds [end - count, end). It holds at most `capacity` rows: appending to a full window drops its
// oldest row (the tab's retention).
class EventWindow {
 public:
  explicit EventWindow(std::size_t capacity = 65'536);

  std::uint64_t count() const { return rows_.size(); }
  std::uint64_t end() const { return end_; }
  std::uint64_t firstIndex() const { return end_ - rows_.size(); }

  // index - (end - count) for an index the window holds, else nothing.
  std::optional<std::uint64_t> slotOf(std::uint64_t index) const;
  const EventRow& row(std::uint64_t slot) const;
  EventRow& row(std::uint64_t slot);

  void append(EventRow row);
  // Lets the oldest rows go (at most all of them).
  void dropOldest(std::uint64_t count);
  // Empties the window; indices go on from the old end.
  void clear();

 private:
  std::deque<EventRow> rows_;
  std::size_t capacity_ = 0;
  std::uint64_t end_ = 0;
};

// The tab's shared event state.
struct EventLogState {
  mutable std::shared_mutex lock;
  EventWindow window;
  std::vector<std::u16string> providers;
  std::uint64_t generation = 0;  // raised when the tab reloads its content
  bool closed = false;

  // An empty name for an index outside the list.
  const std::u16string& providerName(std::uint32_t index) const;
};

}  // namespace qv
