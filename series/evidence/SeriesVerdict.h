#pragma once
// The one pattern that explains a folder's names, or the reason none can be chosen. The reasons reach
// people (the dated series' "Why") and AI clients as they stand.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "series/evidence/SeriesEvidence.h"

namespace qv {

struct SeriesVerdict {
  enum class Outcome : std::uint8_t { NoReading = 0, Decided = 1, Undecided = 2 };

  Outcome outcome = Outcome::NoReading;
  std::optional<NamePattern> pattern;
  NameValues values;
  std::uint8_t certainty = 1;
  bool confirmedByFolder = false;
  std::uint32_t matches = 0;
  std::optional<std::u16string> newestName;
  NameValues newestValues;
  std::uint32_t sameValues = 0;
  std::optional<std::u16string> futureName;
  std::vector<NamePattern> alternatives;
  std::u16string reason;

  void decide(const SeriesHypothesis& hypothesis);
  void undecided(Outcome why, std::u16string text);
};

// Reads the evidence and changes nothing.
SeriesVerdict analyseSeriesNames(const SeriesEvidence& evidence);

}  // namespace qv
