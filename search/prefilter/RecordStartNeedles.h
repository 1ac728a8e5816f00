#pragma once
// Literals that the first line of every record a predicate accepts must hold, for a predicate made only of
// field conditions on a format whose fields are read from the record's first line as they stand (the
// application log). A record whose first line lacks one fails the predicate on every line, so its lines
// need no parse: the evaluation would give false and count nothing.

#include <vector>

#include "search/matchers/SearchQuery.h"
#include "search/prefilter/Needle.h"

namespace qv {

class CompiledPredicate;
struct FormatContext;

// Empty when the predicate has other conditions, the format's values are not slices of the line, or no
// condition's value must appear unchanged.
std::vector<Needle> recordStartNeedles(const CompiledPredicate& predicate, const FormatContext& format);

// Whether the predicate is one field condition, or an all group of field conditions only: it reads
// nothing but the parsed first line of a record, and never answers unknown.
bool onlyFieldConditions(const CompiledPredicate& predicate);

// Literals that every line a predicate accepts must hold, whatever record the line belongs to: the texts
// of its line-scope text conditions, for a predicate made only of those and field conditions. A line
// without one evaluates false and counts no failure, so it needs no test. Empty for any other predicate.
std::vector<Needle> lineNeedles(const CompiledPredicate& predicate);
// The same for a simple query: its text, when it is plain text; the literals a case-sensitive regular
// expression needs.
std::vector<Needle> lineNeedles(const SearchQuery& query);

}  // namespace qv
