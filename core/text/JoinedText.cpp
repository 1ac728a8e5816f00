/*
 * Builds joined texts by concatenation: a separator goes in before each element but the first, so
 * an empty list gives an empty text and nothing is added after the last element.
 */
#include "core/text/JoinedText.h"

#include "core/base/Format.h"

namespace qv {

std::u16string joinLines(const std::vector<std::u16string>& lines) {
  std::size_t size = 0;
  // Counts one break more than the loop below writes, which only reserves a little extra: two
  // lines of 3 units reserve 10 and use 8.
  for (const auto& line : lines) size += line.size() + kJoinedLineBreak.size();
  std::u16string text;
  text.reserve(size);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += kJoinedLineBreak;
    text += lines[i];
  }
  return text;
}

std::u16string tabCellText(std::u16string_view text) {
  std::u16string cell(text);
  for (char16_t& c : cell) {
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
