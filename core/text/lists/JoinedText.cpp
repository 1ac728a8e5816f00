/*
 * Joins pieces with separators set only between them, so no pieces give an empty text and a single
 * piece stands alone. Rows pass each cell through tabCellText first, which keeps the number of
 * columns equal to the number of cells.
 */
#include "core/text/lists/JoinedText.h"

#include "core/base/Format.h"

namespace qv {

std::u16string joinTexts(const std::vector<std::u16string>& parts, std::u16string_view separator) {
  std::size_t size = 0;
  // Counts one separator more than is written, which only makes the reservation slightly larger.
  for (const auto& part : parts) size += part.size() + separator.size();
  std::u16string text;
  text.reserve(size);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += separator;
    text += parts[i];
  }
  return text;
}

std::u16string joinLines(const std::vector<std::u16string>& lines) {
  return joinTexts(lines, kJoinedLineBreak);
}

std::u16string tabCellText(std::u16string_view text) {
  std::u16string cell(text);
  for (char16_t& c : cell) {
    // Units are replaced one for one, so CR LF becomes two blanks.
    if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
  }
  return cell;
}

std::u16string joinTabSeparated(const std::vector<std::u16string_view>& cells) {
  std::u16string row;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) row.push_back(u'\t');
    row += tabCellText(cells[i]);
  }
  return row;
}

std::u16string textWithNumber(std::u16string_view text, std::optional<std::uint64_t> number) {
  if (!number) return std::u16string(text);
  return format(u"{}:{}", text, *number);
}

}  // namespace qv
