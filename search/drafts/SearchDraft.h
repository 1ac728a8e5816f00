#pragma once
// The search as the builder of the advanced search edits it: rows of sources, rows of conditions with
// the texts the user typed, groups inside groups, and the steps of a sequence. Plain values.

#include <cstdint>
#include <string>
#include <vector>

#include "search/definition/SearchDefinition.h"

namespace qv {

struct DraftCondition {
  PredicateKind kind = PredicateKind::all;
  // Text and regex: the text or pattern; field: the condition as one line ("level = ERROR"); number and
  // metric: a read-only description.
  std::u16string text;
  std::u16string fromText;  // a time condition's From and To as typed
  std::u16string toText;
  bool matchCase = false;
  TextScope scope = TextScope::line;
  std::uint32_t source = 0;
  FieldExtraction extraction;
  CompareOp op = CompareOp::ge;
  double value = 0;
  double scale = 1.0;
  std::vector<DraftCondition> children;

  bool isGroup() const { return kind == PredicateKind::all || kind == PredicateKind::any; }

  friend bool operator==(const DraftCondition&, const DraftCondition&) = default;
};

struct DraftStep {
  std::vector<std::uint32_t> sources;  // indexes into the draft's sources; empty = every source
  DraftCondition condition;            // the step's root group
  std::u16string earliestText;         // the delays after the previous step as typed; empty on the first
  std::u16string latestText;

  friend bool operator==(const DraftStep&, const DraftStep&) = default;
};

struct SearchDraft {
  std::vector<SearchSource> sources;
  DraftCondition condition;  // the root group of a records draft
  bool isSequence = false;
  std::vector<DraftStep> steps;
  DraftCondition everyStep;  // the root group of what every step must also meet
  std::vector<CorrelationPart> correlation;

  friend bool operator==(const SearchDraft&, const SearchDraft&) = default;
};

// Child indexes naming a condition. In a records draft they start at `condition`; in a sequence draft
// the first picks the tree: a step's index, or `kEveryStepTree` for `everyStep`.
using DraftPath = std::vector<std::uint16_t>;
inline constexpr std::uint16_t kEveryStepTree = 0xFFFF;

}  // namespace qv
