#pragma once
// Event-log tabs for the event scan's tests: rows made by hand, a store that drops its oldest rows,
// messages rendered late.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/Result.h"
#include "core/time/TimeValue.h"
#include "eventlog/rows/EventRowsShared.h"
#include "search/matchers/TextMatcher.h"

namespace qv {

// 2024-03-01 10:00:00 UTC; event n of a tab happens n seconds later.
inline std::int64_t eventTabBaseTicks() {
  return *ticksFromParts(2024, 3, 1, 10, 0, 0, 0);
}

inline EventRow tabEvent(std::uint64_t n, std::uint32_t eventId, std::u16string message,
                         std::uint8_t level = 4, std::uint32_t provider = 0) {
  EventRow row;
  row.recordId = 1'000 + n;
  row.timeCreated = eventTabBaseTicks() + static_cast<std::int64_t>(n) * kTicksPerSecond;
  row.eventId = eventId;
  row.level = level;
  row.providerIndex = provider + 1;  // 0 is the empty name
  row.message = std::move(message);
  return row;
}

inline EventRow tabPendingEvent(std::uint64_t n, std::uint32_t eventId, std::uint32_t provider = 0) {
  EventRow row = tabEvent(n, eventId, u"", 4, provider);
  row.flags |= kEventMessagePending;
  return row;
}

inline EventRow tabMarker(std::uint64_t n, std::uint8_t kind) {
  EventRow row;
  row.marker = kind;
  row.timeCreated = eventTabBaseTicks() + static_cast<std::int64_t>(n) * kTicksPerSecond;
  return row;
}

// Providers: 0 "Microsoft-Windows-Security-Auditing", 1 "Service Control Manager", 2 "Disk" (indices 1 to 3
// of the tab's table). A tab keeps at most `capacity` rows.
inline std::shared_ptr<EventRowsShared> makeEventTab(const std::vector<EventRow>& rows,
                                                     std::size_t capacity = 65'536) {
  auto state = std::make_shared<EventRowsShared>(capacity, UINT64_MAX);
  for (std::u16string_view name :
       {u"Microsoft-Windows-Security-Auditing", u"Service Control Manager", u"Disk"})
    state->providers.intern(name);
  for (const EventRow& row : rows) state->append(row);
  return state;
}

// Lets the tab's oldest rows go, as its limits would.
inline void dropOldestTabRows(EventRowsShared& tab, std::uint64_t count) {
  const std::uint64_t limit = tab.maxRows;
  tab.maxRows = tab.count() > count ? tab.count() - count : 0;
  tab.evict();
  tab.maxRows = limit;
}

// `count` events numbered from `first`, every one with event id 7036 and the message "service n".
inline std::vector<EventRow> plainTabEvents(std::uint64_t first, std::uint64_t count) {
  std::vector<EventRow> rows;
  for (std::uint64_t n = first; n < first + count; ++n)
    rows.push_back(
        tabEvent(n, 7036, u"service " + std::u16string(1, static_cast<char16_t>(u'a' + n % 26)), 4, 1));
  return rows;
}

// A matcher that finds a literal and answers `failure` for any text that contains `failOn`.
class ScriptedEventMatcher final : public TextMatcher {
 public:
  ScriptedEventMatcher(std::u16string literal, std::u16string failOn, Error failure)
      : literal_(std::move(literal)), failOn_(std::move(failOn)), failure_(failure) {}

  Result<TextMatch> find(std::u16string_view text, std::uint64_t from) override {
    if (!failOn_.empty() && text.find(failOn_) != std::u16string_view::npos) return failure_;
    const std::size_t at = text.find(literal_, static_cast<std::size_t>(from));
    if (at == std::u16string_view::npos) return TextMatch{};
    return TextMatch{at, at + literal_.size(), true};
  }
  Result<TextMatch> findLast(std::u16string_view, std::uint64_t) override { return TextMatch{}; }

 private:
  std::u16string literal_;
  std::u16string failOn_;
  Error failure_;
};

}  // namespace qv
