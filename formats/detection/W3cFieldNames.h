#pragma once
// How many of the W3C extended log's own field names a directive line names.

#include <cstddef>
#include <string_view>

namespace qv {

// Counts the words after the line's first ':' that are W3C field names, ignoring case; a line without
// ':' counts 0. Words are separated by blanks; blanks and colons before a word are skipped.
std::size_t countW3cFieldNames(std::u16string_view line);

}  // namespace qv
