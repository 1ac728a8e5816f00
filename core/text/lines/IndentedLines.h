#pragma once
// How many lines are blank or indented: continuation lines (stack traces, wrapped messages) are,
// so the content detector weighs the share when it tells record formats apart.

#include <string_view>
#include <vector>

namespace qv {

// Empty, or beginning with a space or a tab.
constexpr bool isBlankOrIndented(std::u16string_view line) {
  return line.empty() || line.front() == u' ' || line.front() == u'\t';
}

// The share of such lines, 0 to 1; 0 for no lines.
double indentedLineShare(const std::vector<std::u16string_view>& lines);

}  // namespace qv
