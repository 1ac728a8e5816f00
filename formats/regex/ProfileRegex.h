#pragma once
// The engine behind the profile pattern dialect (the patterns of format profiles and of the custom
// pattern format). Profile patterns are written in the ECMAScript grammar; they run on PCRE2, with the
// same match limits as every other pattern, under options that make PCRE2 read them as ECMAScript does.

#include <string_view>

#include "core/regex/EcmaScriptRegex.h"

namespace qv {

// The standard regular-expression error codes whose texts `regexErrorText` gives.
using StandardRegexError = RegexSyntaxClass;

struct ProfileRegexCompilation {
  RegexCode code;                                        // empty when the engine refused the pattern
  StandardRegexError error = StandardRegexError::Other;  // meaningful only without code
};

// Compiles a pattern that the profile scan has already translated (named groups made plain). Also turns
// \uXXXX into the engine's form. `expectedGroups`, when not negative, is the number of capturing groups
// the scan counted; an engine that counts otherwise refuses the pattern, so that names never shift.
ProfileRegexCompilation compileProfileRegex(std::u16string_view translated, bool caseless,
                                            int expectedGroups);

// The text of a standard regular-expression error code.
std::u16string_view regexErrorText(int code);

}  // namespace qv
