#pragma once
// The answer for one event tested against a search's predicate.

#include <cstdint>

namespace qv {

enum class EventVerdict : std::uint8_t {
  match = 0,
  noMatch = 1,
  messageNeeded = 2,  // the answer depends on a message not rendered yet
  overRegexLimit = 3,
};

struct EventDecision {
  EventVerdict outcome = EventVerdict::noMatch;
  std::uint8_t field = 0;  // the searchable text that matched (EventField)
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

}  // namespace qv
