/*
 * Compiles already translated profile patterns and words the errors that compiling them can give.
 * Callers tell success from refusal by whether the result holds code, and turn the error into text
 * with regexErrorText.
 */
#include "formats/regex/ProfileRegex.h"

#include <utility>

namespace qv {

ProfileRegexCompilation compileProfileRegex(std::u16string_view translated, bool caseless,
                                            int expectedGroups) {
  ProfileRegexCompilation result;
  auto compiled = compileEcmaScriptRegex(translateRegexDialect(translated), caseless, &result.error);
  if (!compiled) return result;
  // Names are looked up by group number, so a differing count would attach them to the wrong
  // groups. A negative expectation skips the comparison.
  if (expectedGroups >= 0 && compiled->captureCount() != static_cast<std::uint32_t>(expectedGroups)) {
    result.error = StandardRegexError::Other;
    return result;
  }
  result.code = std::move(*compiled);
  return result;
}

// checkRegexDialect passes a StandardRegexError cast to int, so these case numbers have to stay in
// step with the values of that enum.
std::u16string_view regexErrorText(int code) {
  switch (code) {
    case 0:
      return u"invalid collating element";
    case 1:
      return u"invalid character class";
    case 2:
      return u"invalid escape";
    case 3:
      return u"invalid back reference";
    case 4:
      return u"unmatched '['";
    case 5:
      return u"unmatched parenthesis";
    case 6:
      return u"unmatched '{'";
    case 7:
      return u"invalid repetition count in '{}'";
    case 8:
      return u"invalid character range";
    case 9:
      return u"the pattern is too large";
    case 10:
      return u"a repetition (*, +, ?, {}) has nothing to repeat";
    case 11:
      return u"the pattern is too complex";
    case 12:
      return u"the pattern needs too much memory";
    default:
      return u"invalid pattern";
  }
}

}  // namespace qv
