#include "search/prefilter/RegexRequiredLiterals.h"

#include <optional>

namespace qv {

namespace {

bool isAsciiAlnum(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Printable ASCII that stands for itself outside a class (no extended mode: that needs a group).
bool isPlainCharacter(char16_t c) {
  if (c < 0x20 || c > 0x7E) return false;
  return std::u16string_view(u"\\^$.[|()?*+{").find(c) == std::u16string_view::npos;
}

// Escapes that stand for a set of characters or a position, never a literal.
bool isClassOrAssertionEscape(char16_t c) {
  return std::u16string_view(u"dDwWsShHvVRNXbBAzZG").find(c) != std::u16string_view::npos;
}

// The end (one past) of the class that starts at `at` ('['), or none when the walk cannot follow it.
std::optional<std::size_t> classEnd(std::u16string_view p, std::size_t at) {
  std::size_t i = at + 1;
  if (i < p.size() && p[i] == u'^') ++i;
  if (i < p.size() && p[i] == u']') ++i;  // a leading ']' is a member
  while (i < p.size()) {
    const char16_t c = p[i];
    if (c == u']') return i + 1;
    if (c == u'\\') {
      // \Q may hide a ']' until \E.
      if (i + 1 >= p.size() || p[i + 1] == u'Q') return std::nullopt;
      i += 2;
    } else if (c == u'[' && i + 1 < p.size() && p[i + 1] == u':') {
      const std::size_t close = p.find(u":]", i + 2);
      if (close == std::u16string_view::npos) return std::nullopt;
      i = close + 2;
    } else {
      ++i;
    }
  }
  return std::nullopt;
}

// The end of a brace quantifier at `at` ('{'): digits, optionally a comma and more digits, nothing else.
std::optional<std::size_t> braceQuantifierEnd(std::u16string_view p, std::size_t at) {
  std::size_t i = at + 1;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < p.size() && p[i] >= u'0' && p[i] <= u'9') ++i;
    return i - start;
  };
  const std::size_t low = digits();
  std::size_t high = 0;
  bool comma = false;
  if (i < p.size() && p[i] == u',') {
    comma = true;
    ++i;
    high = digits();
  }
  if (i >= p.size() || p[i] != u'}' || (low == 0 && (!comma || high == 0))) return std::nullopt;
  return i + 1;
}

}  // namespace

std::vector<std::u16string> regexRequiredLiterals(std::u16string_view p, std::size_t minLength) {
  std::vector<std::u16string> literals;
  if (p.find(u'|') != std::u16string_view::npos) return literals;
  std::u16string run;
  const auto endRun = [&] {
    if (run.size() >= std::max<std::size_t>(minLength, 1)) literals.push_back(run);
    run.clear();
  };
  // Where the walk gives up, what stops it may be nothing (\E, a comment) before a quantifier of the
  // character just taken.
  const auto giveUp = [&](bool mayQuantifyBefore = true) {
    if (mayQuantifyBefore && !run.empty()) run.pop_back();
    endRun();
    return literals;
  };
  std::size_t i = 0;
  while (i < p.size()) {
    // One atom: a literal character (kept in `run`) or something else (the run ends).
    std::optional<char16_t> literal;
    const char16_t c = p[i];
    if (isPlainCharacter(c)) {
      literal = c;
      ++i;
    } else if (c == u'\\') {
      if (i + 1 >= p.size()) return giveUp();
      const char16_t next = p[i + 1];
      if (next < 0x80 && !isAsciiAlnum(next) && next > 0x20) {
        literal = next;  // an escaped punctuation character is itself
      } else if (!isClassOrAssertionEscape(next)) {
        // \x, \u, \p, back references... stand for something; \E, \Q, \K... may stand for nothing.
        return giveUp(std::u16string_view(u"xupPgk0123456789ntrfeao").find(next) ==
                      std::u16string_view::npos);
      }
      i += 2;
    } else if (c == u'[') {
      const auto end = classEnd(p, i);
      if (!end) return giveUp();
      i = *end;
    } else if (c == u'.' || c == u'^' || c == u'$' || c >= 0x80 || c < 0x20) {
      ++i;
    } else {
      // A capturing group is something; an option setting, a comment or a verb may be nothing.
      const bool plainGroup = c == u'(' && i + 1 < p.size() && p[i + 1] != u'?' && p[i + 1] != u'*';
      return giveUp(!plainGroup);
    }
    // Its quantifier, if any: a quantified character is not required where it stands.
    bool quantified = false;
    if (i < p.size() && (p[i] == u'*' || p[i] == u'+' || p[i] == u'?')) {
      quantified = true;
      ++i;
    } else if (i < p.size() && p[i] == u'{') {
      const auto end = braceQuantifierEnd(p, i);
      if (!end) {
        // PCRE2 reads some braces as quantifiers that this does not (with blanks, say): stop here.
        endRun();
        return literals;
      }
      quantified = true;
      i = *end;
    }
    if (quantified && i < p.size() && (p[i] == u'?' || p[i] == u'+')) ++i;  // lazy or possessive
    if (quantified && i < p.size() && (p[i] == u'*' || p[i] == u'+' || p[i] == u'?' || p[i] == u'{'))
      return giveUp();
    if (literal && !quantified) {
      run.push_back(*literal);
    } else {
      endRun();
    }
  }
  endRun();
  return literals;
}

}  // namespace qv
