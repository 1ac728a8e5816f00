/*
 * Works out the name of the file still being written from a dated pattern, by cutting out the span
 * from its first to its last variable token together with one separator. An empty string stands
 * for "nothing implied" at each exit.
 */
#include <string>
#include <string_view>

#include "series/patterns/NameDigits.h"
#include "series/patterns/NamePattern.h"

namespace qv {

namespace {

bool joinsDateAndTime(std::u16string_view literal) {
  for (const char16_t c : literal) {
    if (!isDateSeparator(c) && c != u' ' && c != u'T' && c != u't') return false;
  }
  return true;
}

bool holdsLetter(std::u16string_view text) {
  for (const char16_t c : text) {
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c > 127) return true;
  }
  return false;
}

}  // namespace

std::u16string NamePattern::impliedCurrentName() const {
  std::size_t first = tokens.size();
  std::size_t last = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind == TokenKind::Literal) continue;
    if (first == tokens.size()) first = i;
    last = i;
  }
  if (first == tokens.size()) return {};
  for (std::size_t i = first; i < last; ++i) {
    // Other text inside the span, as in {YYYY-MM-DD}_web_{N}, would be lost with it, so nothing is
    // implied.
    if (tokens[i].kind == TokenKind::Literal && !joinsDateAndTime(tokens[i].text)) return {};
  }
  const std::u16string_view prefix = first > 0 ? std::u16string_view(tokens[first - 1].text) : u"";
  const std::u16string_view suffix =
      last + 1 < tokens.size() ? std::u16string_view(tokens[last + 1].text) : u"";
  std::u16string name;
  if (!prefix.empty()) {
    // At least one character must remain once the separator goes: "app-" and ".log" give app.log,
    // while "app" without a separator gives nothing.
    if (prefix.size() < 2 || !isDateSeparator(prefix.back())) return {};
    name = std::u16string(prefix.substr(0, prefix.size() - 1)) + std::u16string(suffix);
  } else {
    if (suffix.size() < 2 || !isDateSeparator(suffix.front())) return {};
    name = std::u16string(suffix.substr(1));
  }
  return holdsLetter(name) ? name : std::u16string();
}

}  // namespace qv
