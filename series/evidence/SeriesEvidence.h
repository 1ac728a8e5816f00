#pragma once
// What the names of a folder show about the readings of one reference name: each reading is a hypothesis
// that gathers, name by name, whether its values change, whether its counter changes within one date,
// and how many names of its shape hold impossible dates. Built, fed and read by one scan on one thread.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "series/readings/NameReading.h"

namespace qv {

// The date, time and counter a name holds; they order names oldest first.
struct NameValues {
  std::int32_t day = 0;
  std::int32_t secondOfDay = -1;
  std::uint64_t counter = 0;

  friend bool operator==(const NameValues&, const NameValues&) = default;
};

// Day, then second of the day (no time before any time), then counter.
int compareNameValues(const NameValues& a, const NameValues& b);

struct SeriesHypothesis {
  static constexpr std::size_t kMaxCounterKeys = 4'096;

  NameReading reading;
  std::uint32_t matches = 1;  // the reference name counts
  bool valuesChange = false;
  bool counterChangesWithinDate = false;
  std::int32_t invalidMatches = 0;
  std::int32_t monthFirstMatches = 0;
  std::unordered_map<std::int64_t, std::uint64_t> firstCounterByTime;
  std::optional<std::u16string> newestName;
  NameValues newestValues;
  std::uint32_t sameValues = 0;
  std::optional<std::u16string> futureName;

  NameValues referenceValues() const { return {reading.day, reading.secondOfDay, reading.counter}; }
};

struct SeriesEvidence {
  static constexpr std::int32_t kNoDateLimit = std::numeric_limits<std::int32_t>::max();

  std::u16string referenceName;
  std::vector<SeriesHypothesis> hypotheses;
  bool patternChosen = false;
  std::uint64_t namesSeen = 0;
  std::int32_t dateLimit = kNoDateLimit;  // names of a later day are future files

  static SeriesEvidence fromName(std::u16string_view referenceName);
  // No hypothesis when the reference name does not fit the pattern.
  static SeriesEvidence fromPattern(std::u16string_view referenceName, const NamePattern& pattern);

  // One name of the folder, without its folder; any order.
  void addName(std::u16string_view name);
  // The first hypothesis of the date without a counter.
  const SeriesHypothesis* plainHypothesis(std::uint8_t dateIndex) const;
};

}  // namespace qv
