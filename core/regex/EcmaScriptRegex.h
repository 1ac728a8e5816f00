#pragma once
// Patterns written in the ECMAScript grammar (format profiles and the custom pattern format), compiled
// by the same engine as every other pattern, under options that make it read them as ECMAScript does.

#include <string_view>

#include "core/regex/Regex.h"

namespace qv {

// The classes of syntax errors, numbered as the standard regular-expression error codes.
enum class RegexSyntaxClass : int {
  Collate = 0,
  CharacterClass = 1,
  Escape = 2,
  BackReference = 3,
  Bracket = 4,
  Parenthesis = 5,
  Brace = 6,
  BadBrace = 7,
  Range = 8,
  Space = 9,
  BadRepeat = 10,
  Complexity = 11,
  Stack = 12,
  Other = 13,
};

// Compiles a pattern already in the engine's syntax: UTF with invalid units tolerated in subjects, no
// Unicode properties (\d, \w and \b stay ASCII), "[]" the empty class, "." stops at any line terminator,
// "$" only at the very end. A refused pattern is invalid data ("regex: invalid pattern"), a compile
// context that cannot be made an internal error ("regex: out of memory"); `syntaxClass`, when given,
// receives the class of either (Space for the second).
Result<RegexCode> compileEcmaScriptRegex(std::u16string_view pattern, bool caseless,
                                         RegexSyntaxClass* syntaxClass = nullptr);

}  // namespace qv
