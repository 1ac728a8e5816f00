#pragma once
// A literal that every line matching a text or regular-expression condition must contain, so that a
// line without it can be skipped before the condition is evaluated. Only what is sound is derived: a
// regular expression gives the longest literal run of its top-level sequence that no quantifier makes
// optional (none when it has a top-level alternation or inline options), and a condition without
// match-case compares through a folding that every case-insensitive match preserves.

#include <optional>
#include <string>
#include <string_view>

namespace qv {

struct RequiredLiteral {
  std::u16string text;  // folded when `matchCase` is false
  bool matchCase = true;

  // Whether the line holds the literal as the condition compares it.
  bool containedIn(std::u16string_view line) const;
};

// Nothing when no literal can be derived soundly.
std::optional<RequiredLiteral> requiredLiteralOfText(std::u16string_view text, bool matchCase);
std::optional<RequiredLiteral> requiredLiteralOfRegex(std::u16string_view pattern, bool matchCase);

}  // namespace qv
