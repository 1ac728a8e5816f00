#pragma once
// What matching one file name against a dated name pattern found.

#include <cstdint>

namespace qv {

struct NameMatch {
  // InvalidValue: the name has the pattern's shape but its date or time is not a valid one.
  enum class Status : std::uint8_t { NoMatch = 0, Match = 1, InvalidValue = 2 };

  Status status = Status::NoMatch;
  std::int32_t day = 0;           // days since 1970-01-01; 0 when the date is not valid
  std::int32_t secondOfDay = -1;  // -1 without a time or with an invalid one
  std::uint64_t counter = 0;      // 0 without a counter or when the name leaves it out
  bool monthFirst = false;        // a day-first date valid only with day and month exchanged

  friend bool operator==(const NameMatch&, const NameMatch&) = default;
};

}  // namespace qv
