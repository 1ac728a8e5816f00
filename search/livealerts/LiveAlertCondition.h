#pragma once
// One alert as it applies to one document: the part of the alert's definition live evaluation reads.

#include <cstdint>

#include "search/definition/PredicateNode.h"

namespace qv {

struct LiveAlertCondition {
  std::uint32_t alertId = 0;
  PredicateNode predicate;       // the root group of the alert's search definition
  std::uint32_t flags = 0;       // copied from the alert's definition
  std::uint32_t sourceMask = 0;  // bit i: source i of the definition names this document
};

}  // namespace qv
