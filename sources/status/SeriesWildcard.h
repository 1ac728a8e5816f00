#pragma once
// The wildcard text that names every file of a file series, shown to users.

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// What the text is made from: a series named by patterns gives the wildcard text of its first pattern
// (literal parts kept, each variable part "*"), worked out by the series; otherwise its file name.
struct SeriesNaming {
  bool byNamePatterns = false;
  std::vector<std::u16string> patternWildcards;
  std::u16string fileName;
};

// The first pattern's wildcard (empty when the list is empty), or the file name with the run from its
// first digit to its last replaced by one "*": app-2026-10-05.log gives app-*.log.
std::u16string seriesWildcardText(const SeriesNaming& series);

}  // namespace qv
