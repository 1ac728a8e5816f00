/*
 * Builds the wildcard text of a series from its first pattern or from the digits in its file name.
 */
#include "sources/status/SeriesWildcard.h"

namespace qv {

std::u16string seriesWildcardText(const SeriesNaming& series) {
  if (series.byNamePatterns) {
    return series.patternWildcards.empty() ? std::u16string() : series.patternWildcards.front();
  }
  const std::u16string& name = series.fileName;
  const std::size_t first = name.find_first_of(u"0123456789");
  if (first == std::u16string::npos) return name;
  // Text between the digits goes too: a1b2.log gives a*.log. A name without digits was returned
  // unchanged above.
  const std::size_t last = name.find_last_of(u"0123456789");
  return name.substr(0, first) + u"*" + name.substr(last + 1);
}

}  // namespace qv
