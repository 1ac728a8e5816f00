/*
 * Colours one line of YAML without any state from the lines before it. highlightYamlLine() tries a
 * document marker, a comment line, a key and then a value with an optional trailing comment, and
 * scalarStyle() picks the style of the value. Runs are appended from left to right, so the caller
 * clears the vector when it wants one line's runs.
 */
#include "formats/colouring/YamlLineColouring.h"

#include "core/text/find/CharClass.h"
#include "formats/extraction/FieldBuilding.h"
#include "formats/record/ParsedRecord.h"

namespace qv {

namespace {

void addRun(std::vector<StyleSpan>& runs, std::size_t start, std::size_t end, TextStyle style) {
  if (end > start)
    runs.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end), style});
}

TextStyle scalarStyle(std::u16string_view value) {
  value = trimWhitespace(value);
  // These words match in this exact spelling; for other text only the Integer and Number types
  // matter, and the rest is Scalar.
  if (value == u"true" || value == u"false" || value == u"null" || value == u"~" || value == u"yes" ||
      value == u"no") {
    return TextStyle::Literal;
  }
  ValueType type = classifyValue(value);
  return type == ValueType::Integer || type == ValueType::Number ? TextStyle::Number : TextStyle::Scalar;
}

}  // namespace

void highlightYamlLine(std::u16string_view line, std::vector<StyleSpan>& runs) {
  if (line.starts_with(u"---") || line.starts_with(u"...")) {
    addRun(runs, 0, line.size(), TextStyle::DocumentMarker);
    return;
  }
  std::size_t pos = 0;
  while (pos < line.size() && (line[pos] == u' ' || line[pos] == u'-')) ++pos;
  // Tested before the key search, or a comment such as "# note: x" would be split into a key and a
  // value.
  if (pos < line.size() && line[pos] == u'#') {
    addRun(runs, pos, line.size(), TextStyle::Comment);
    return;
  }
  std::size_t valueStart = pos;
  std::size_t colon = line.find(u": ", pos);
  if (colon != std::u16string_view::npos) {
    addRun(runs, pos, colon, TextStyle::Key);
    valueStart = colon + 2;
  } else if (line.size() - pos > 1 && line.back() == u':') {
    addRun(runs, pos, line.size() - 1, TextStyle::Key);
    return;
  }
  // In "key: 1 # c" the key is 0 to 3, the value 5 to 6 and the comment 6 to 10, with its leading
  // space.
  std::size_t comment = line.find(u" #", valueStart);
  std::size_t valueEnd = comment == std::u16string_view::npos ? line.size() : comment;
  std::u16string_view value = line.substr(valueStart, valueEnd - valueStart);
  if (!trimWhitespace(value).empty()) addRun(runs, valueStart, valueEnd, scalarStyle(value));
  if (comment != std::u16string_view::npos) addRun(runs, comment, line.size(), TextStyle::Comment);
}

}  // namespace qv
