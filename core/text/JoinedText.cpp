#include "core/text/JoinedText.h"

#include "core/base/Format.h"

namespace qv {

namespace {

constexpr std::u16string_view kLineBreak = u"\r\n";

}  // namespace

std::u16string joinLines(const std::vector<std::u16string>& lines) {
  std::size_t size = 0;
  for (const auto& line : lines) size += line.size() + kLineBreak.size();
  std::u16string text;
  text.reserve(size);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += kLineBreak;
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

std::u16string joinRecordTexts(const std::vector<VisibleLine>& lines, const VisibleLineText& rangeText) {
  std::u16string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const VisibleLine& line = lines[i];
    if (i > 0 && !line.continuation) text += kLineBreak;
    if (line.coversByteRange && rangeText) {
      text += rangeText(line);
    } else {
      text += line.text;
    }
  }
  return text;
}

}  // namespace qv
