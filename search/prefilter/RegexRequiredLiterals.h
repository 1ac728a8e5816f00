#pragma once
// The literal pieces every match of a case-sensitive regular expression contains, read from the pattern by
// a cautious walk: runs of plain ASCII characters at the top level, each ended by anything that is not a
// plain character (a class, a dot, an escape of a kind, an anchor) or cut before a quantified character.
// The walk gives up, keeping what it found before, at the first construct it does not follow (a group,
// \Q, a numbered escape, a brace that may not be a quantifier); a pattern with an alternation gives
// nothing. A line without one of them is a line the expression cannot match.

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Pieces of at least `minLength` characters, in pattern order; meaningful only for a pattern compiled
// case-sensitively.
std::vector<std::u16string> regexRequiredLiterals(std::u16string_view pattern, std::size_t minLength = 3);

}  // namespace qv
