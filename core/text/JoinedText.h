#pragma once
// Texts built for the clipboard: lines joined with CR LF, table cells with a tab, and a cell never
// carrying a tab or a line break of its own.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/VisibleLine.h"

namespace qv {

std::u16string joinLines(const std::vector<std::u16string>& lines);
// One row: the cells through tabCellText, separated by tabs.
std::u16string joinTabSeparated(const std::vector<std::u16string_view>& cells);
// Tab, LF and CR become blanks.
std::u16string tabCellText(std::u16string_view text);
// "path:42" with a number, the text alone without.
std::u16string textWithNumber(std::u16string_view text, std::optional<std::uint64_t> number);

using VisibleLineText = std::function<std::u16string(const VisibleLine&)>;
// The rows joined with CR LF, a continuation row appended without a break; a row that covers a byte
// range takes its text from `rangeText` when one is given.
std::u16string joinRecordTexts(const std::vector<VisibleLine>& lines, const VisibleLineText& rangeText = {});

}  // namespace qv
