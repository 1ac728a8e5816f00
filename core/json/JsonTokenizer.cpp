/*
 * Colours JSON in one forward pass: the first unit of a token picks the branch, which moves the
 * position on by at least one unit, and `addSpan` stores the result or merges it into the previous
 * span. Nesting and grammar are not checked, so fragments are coloured too. Spaces and tabs get no
 * span.
 */
#include "core/json/JsonTokenizer.h"

#include <cwctype>

#include "core/text/find/CharClass.h"

namespace qv::json {

namespace {

bool isLetter(char16_t c) {
  return std::iswalpha(static_cast<std::wint_t>(c)) != 0;
}

// Only spans that touch are merged: `]}` gives one Punctuation span, `] }` gives two.
void addSpan(std::vector<JsonSpan>& spans, std::size_t start, std::size_t end, JsonSpanKind kind) {
  if (end <= start) return;
  if (!spans.empty() && spans.back().kind == kind && spans.back().end == start) {
    spans.back().end = static_cast<std::uint32_t>(end);
    return;
  }
  spans.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end), kind});
}

// Returns the end of the number-like run at `pos` and whether it is a complete number.
std::size_t scanNumber(std::u16string_view text, std::size_t pos, bool& complete) {
  // Returns whether at least one digit was passed, which makes `1.` and `1e` incomplete. Leading
  // zeros are accepted.
  const auto digits = [&] {
    const std::size_t start = pos;
    while (pos < text.size() && isAsciiDigit(text[pos])) ++pos;
    return pos > start;
  };
  if (text[pos] == u'-') ++pos;
  complete = digits();
  if (complete && pos < text.size() && text[pos] == u'.') {
    ++pos;
    complete = digits();
  }
  if (complete && pos < text.size() && (text[pos] == u'e' || text[pos] == u'E')) {
    ++pos;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) ++pos;
    complete = digits();
  }
  // A letter right after the number spoils it as a whole: `12ab` is one Other span, not a number
  // and a word.
  if (pos < text.size() && isLetter(text[pos])) {
    complete = false;
    while (pos < text.size() && (isLetter(text[pos]) || isAsciiDigit(text[pos]))) ++pos;
  }
  return pos;
}

bool isKeyword(std::u16string_view word) {
  return word == u"true" || word == u"false" || word == u"null";
}

}  // namespace

void tokenizeJson(std::u16string_view text, std::vector<JsonSpan>& spans) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char16_t c = text[pos];
    const std::size_t start = pos;
    if (c == u' ' || c == u'\t') {
      ++pos;
    } else if (c == u'"') {
      for (++pos; pos < text.size() && text[pos] != u'"'; ++pos) {
        // Steps over the escaped unit, so `\"` does not end the string. A backslash as the last
        // unit leaves `pos` one past the size, hence the `>=` below and `text.size()` as the end.
        if (text[pos] == u'\\') ++pos;
      }
      if (pos >= text.size()) {
        addSpan(spans, start, text.size(), JsonSpanKind::Other);
        return;
      }
      ++pos;
      std::size_t next = pos;
      while (next < text.size() && (text[next] == u' ' || text[next] == u'\t')) ++next;
      // A key is known by the colon after it, not by its place in an object; a line break before
      // the colon makes it a String.
      const bool isKey = next < text.size() && text[next] == u':';
      addSpan(spans, start, pos, isKey ? JsonSpanKind::Key : JsonSpanKind::String);
    } else if (isLetter(c)) {
      while (pos < text.size() && (isLetter(text[pos]) || isAsciiDigit(text[pos]) || text[pos] == u'_'))
        ++pos;
      addSpan(spans, start, pos,
              isKeyword(text.substr(start, pos - start)) ? JsonSpanKind::Keyword : JsonSpanKind::Other);
    } else if (c == u'-' || isAsciiDigit(c)) {
      bool complete = false;
      pos = scanNumber(text, pos, complete);
      addSpan(spans, start, pos, complete ? JsonSpanKind::Number : JsonSpanKind::Other);
    } else {
      ++pos;
      const bool punctuation = std::u16string_view(u",:[]{}").find(c) != std::u16string_view::npos;
      addSpan(spans, start, pos, punctuation ? JsonSpanKind::Punctuation : JsonSpanKind::Other);
    }
  }
}

}  // namespace qv::json
