#pragma once
// A query searched as plain text that reads as a field condition ("level = error"): its matches are the
// lines holding that text, which is seldom what was meant, so the find tells how to test it as a field.

#include <string_view>

#include "search/matchers/SearchQuery.h"

namespace qv {

// True for plain text (not a regular expression, not a condition) that is a field, a comparison
// operator and a value; the existence tests ("user exists") read too much like words to count.
bool textReadsAsFieldCondition(const SearchQuery& query);

}  // namespace qv
