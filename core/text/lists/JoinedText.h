#pragma once
// Texts built for the clipboard: lines joined with CR LF, table cells with a tab, and a cell never
// carrying a tab or a line break of its own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// What separates joined lines.
inline constexpr std::u16string_view kJoinedLineBreak = u"\r\n";

// The parts with `separator` between each two.
std::u16string joinTexts(const std::vector<std::u16string>& parts, std::u16string_view separator);
std::u16string joinLines(const std::vector<std::u16string>& lines);
// One row: the cells through tabCellText, separated by tabs.
std::u16string joinTabSeparated(const std::vector<std::u16string_view>& cells);
// Tab, LF and CR become blanks.
std::u16string tabCellText(std::u16string_view text);
// "path:42" with a number, the text alone without.
std::u16string textWithNumber(std::u16string_view text, std::optional<std::uint64_t> number);

}  // namespace qv
