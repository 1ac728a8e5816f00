#pragma once
// What the event filter dialog reads from its fields: the filter, the query Windows would run for it,
// and the first problem with the control it belongs to.

#include <array>
#include <cstdint>
#include <string>

#include "eventlog/filter/EventFilter.h"

namespace qv::app {

// The level check boxes: Critical, Error, Warning, Information (with LogAlways), Verbose.
inline constexpr std::array<std::uint32_t, 5> kEventLevelBoxBits{2, 4, 8, 17, 32};
inline constexpr std::uint32_t kEveryEventLevelBit = 63;

inline constexpr int kEventProvidersControl = 1336;
inline constexpr int kEventIdsControl = 1337;
inline constexpr int kEventXPathControl = 1340;

struct EventFilterFields {
  std::array<bool, 5> levels{};
  std::u16string providers;
  std::u16string eventIds;
  std::u16string text;
  bool advanced = false;
  std::u16string xpath;
};

struct EventFilterReading {
  EventFilter filter;
  std::u16string error;  // empty: the fields make a valid filter
  int errorControl = 0;
  std::u16string query;  // the generated query, without Advanced and without an error
};

EventFilterReading readEventFilterFields(const EventFilterFields& fields);
// The fields that show a filter.
EventFilterFields eventFilterFieldsOf(const EventFilter& filter);
// The message line under the query: the hint for a valid filter.
std::u16string eventFilterHint(const EventFilter& filter);

}  // namespace qv::app
