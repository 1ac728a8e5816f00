#pragma once
// A condition that matched a line, asked again of what an AI client sees of the line.

#include <string_view>

#include "search/predicates/CompiledPredicate.h"
#include "search/scan/SearchHitGuard.h"

namespace qv::scan {

// True when the line has no masked part, or when the condition holds for its masked text alone.
bool predicateMatchesMasked(const SearchHitGuard& guard, const CompiledPredicate& predicate,
                            const PredicateCandidate& candidate, std::u16string_view text);

}  // namespace qv::scan
