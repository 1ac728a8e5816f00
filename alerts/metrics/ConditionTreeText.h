#pragma once
// The text of an alert's metric conditions through its condition tree, for the text of a metric hit.

#include <cstddef>
#include <string>
#include <vector>

#include "search/definition/PredicateNode.h"

namespace qv {

// Each metric condition takes the next of `texts` (empty once they run out; `next` moves past those
// used); a group joins its children's texts with " AND " or " OR ", in brackets below the top level
// when it has more than one. Log conditions give no text.
std::u16string conditionTreeText(const PredicateNode& node, const std::vector<std::u16string>& texts,
                                 std::size_t& next, bool topLevel);

}  // namespace qv
