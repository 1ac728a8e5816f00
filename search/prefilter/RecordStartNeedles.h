#pragma once
// Literals that the first line of every record a predicate accepts must hold, for a predicate made only of
// field conditions on a format whose fields are read from the record's first line as they stand (the
// application log). A record whose first line lacks one fails the predicate on every line, so its lines
// need no parse: the evaluation would give false and count nothing.

#include <vector>

#include "search/prefilter/Needle.h"

namespace qv {

class CompiledPredicate;
struct FormatContext;

// Empty when the predicate has other conditions, the format's values are not slices of the line, or no
// condition's value must appear unchanged.
std::vector<Needle> recordStartNeedles(const CompiledPredicate& predicate, const FormatContext& format);

}  // namespace qv
