#pragma once
// Condition and group ids ("C3", "G1") that stay with a node across edits, so that alerts, incidents,
// explanations and AI clients can name a condition in every version of a definition.

#include <cstdint>
#include <string_view>

#include "search/definition/PredicateNode.h"

namespace qv {

inline constexpr std::uint32_t kMaxConditionIdNumber = 9'999;

// "C" or "G", then 1 to 4 digits without a leading "0".
bool isConditionIdText(std::u16string_view id);

// The number after the letter of a valid id; 0 for an invalid one.
std::uint32_t conditionIdNumber(std::u16string_view id);

// Gives every node of the tree a valid, unique id: ids that fit their node and come first in pre-order
// are kept, the rest are cleared and numbered after the highest number in use or handed out before.
// `lastCondition` and `lastGroup` are raised to the highest numbers handed out; callers that keep them
// between versions never hand out a number twice. At 9999 a new node stays without an id.
void assignConditionIds(PredicateNode& root, std::uint32_t& lastCondition, std::uint32_t& lastGroup);

// A copy of the tree with every id removed (saved searches are stored without them).
PredicateNode withoutConditionIds(PredicateNode root);

}  // namespace qv
