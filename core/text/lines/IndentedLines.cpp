/*
 * Divides the number of blank or indented lines by the number of all lines, answering an empty
 * list before that division.
 */
#include "core/text/lines/IndentedLines.h"

#include <algorithm>

namespace qv {

double indentedLineShare(const std::vector<std::u16string_view>& lines) {
  if (lines.empty()) return 0.0;
  const auto count = std::count_if(lines.begin(), lines.end(), isBlankOrIndented);
  return double(count) / double(lines.size());
}

}  // namespace qv
