#pragma once
// A condition that matched a line, asked again of what an AI client sees of the line and its record.

#include <string>
#include <string_view>

#include "search/predicates/CompiledPredicate.h"
#include "search/scan/SearchHitGuard.h"

namespace qv::scan {

// `text` with each of `ranges` (sorted, as the guard gives them) replaced by "***" into `masked`; false
// when there is none.
bool maskTextRanges(std::u16string_view text, const SearchHitGuard::Ranges& ranges, std::u16string& masked);

// True when the line has no masked part (`ranges`, in the line's offsets, as the guard gives them) and
// its record none either, or when the condition holds for the masked line alone (and the masked record,
// `maskedRecord`, for a condition over whole records; `recordMasked` says something of it is masked).
bool predicateMatchesMasked(const SearchHitGuard::Ranges& ranges, const CompiledPredicate& predicate,
                            const PredicateCandidate& candidate, std::u16string_view text,
                            PredicateRecordCache* maskedRecord = nullptr, bool recordMasked = false);

}  // namespace qv::scan
