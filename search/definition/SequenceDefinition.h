#pragma once
// A temporal search: steps that must follow each other within time windows, optionally joined by a
// correlation key that the members of one sequence share.

#include <cstdint>
#include <string>
#include <vector>

#include "formats/extraction/FieldExtraction.h"
#include "search/definition/ExtractionEquality.h"
#include "search/definition/PredicateNode.h"

namespace qv {

using KeyCompare = KeyComparison;

enum class MatchPolicy : std::uint8_t { earliest = 0 };

// What a step's window is counted from.
enum class WindowAnchor : std::uint8_t { previous = 0 };

struct SequenceStep {
  std::vector<std::uint32_t> sources;  // 0-based indexes into the definition's sources; empty = all
  PredicateNode predicate;             // an all or any group, not empty
  WindowAnchor after = WindowAnchor::previous;
  std::int64_t earliest = 0;  // ticks after the previous step's member; 0 on the first step
  std::int64_t latest = 0;

  friend bool operator==(const SequenceStep&, const SequenceStep&) = default;
};

struct CorrelationPart {
  std::u16string name;  // a caption; may be empty
  KeyCompare compare = KeyCompare::Exact;
  std::vector<FieldExtraction> mappings;  // one for every step, or one per step in step order

  friend bool operator==(const CorrelationPart&, const CorrelationPart&) = default;
};

struct SequenceDefinition {
  std::vector<SequenceStep> steps;
  std::vector<CorrelationPart> correlation;  // empty: steps are joined by time only
  MatchPolicy policy = MatchPolicy::earliest;

  friend bool operator==(const SequenceDefinition&, const SequenceDefinition&) = default;
};

}  // namespace qv
