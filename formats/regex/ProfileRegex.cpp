#include "formats/regex/ProfileRegex.h"

#include <memory>

namespace qv {
namespace {

// UTF with invalid units tolerated in subjects; no UCP, so \d, \w and \b stay ASCII as in ECMAScript;
// "[]" is the empty class; "." stops at any line terminator; "$" only at the very end.
constexpr std::uint32_t kProfileOptions = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_ALLOW_EMPTY_CLASS |
                                          PCRE2_DOLLAR_ENDONLY | PCRE2_NEVER_BACKSLASH_C;

struct CompileContextDeleter {
  void operator()(pcre2_compile_context_16* context) const { pcre2_compile_context_free_16(context); }
};

StandardRegexError standardError(int pcre2Code) {
  switch (pcre2Code) {
    case PCRE2_ERROR_POSIX_NO_SUPPORT_COLLATING:
      return StandardRegexError::Collate;
    case PCRE2_ERROR_UNKNOWN_POSIX_CLASS:
    case PCRE2_ERROR_POSIX_CLASS_NOT_IN_CLASS:
    case PCRE2_ERROR_MALFORMED_UNICODE_PROPERTY:
    case PCRE2_ERROR_UNKNOWN_UNICODE_PROPERTY:
      return StandardRegexError::CharacterClass;
    case PCRE2_ERROR_END_BACKSLASH:
    case PCRE2_ERROR_UNKNOWN_ESCAPE:
    case PCRE2_ERROR_ESCAPE_INVALID_IN_CLASS:
    case PCRE2_ERROR_UNSUPPORTED_ESCAPE_SEQUENCE:
    case PCRE2_ERROR_MISSING_OCTAL_OR_HEX_DIGITS:
    case PCRE2_ERROR_INVALID_OCTAL:
    case PCRE2_ERROR_INVALID_HEXADECIMAL:
    case PCRE2_ERROR_OCTAL_BYTE_TOO_BIG:
    case PCRE2_ERROR_CODE_POINT_TOO_BIG:
    case PCRE2_ERROR_UNICODE_DISALLOWED_CODE_POINT:
    case PCRE2_ERROR_NO_SURROGATES_IN_UTF16:
    case PCRE2_ERROR_BACKSLASH_O_MISSING_BRACE:
    case PCRE2_ERROR_BACKSLASH_C_SYNTAX:
    case PCRE2_ERROR_BACKSLASH_K_SYNTAX:
    case PCRE2_ERROR_BACKSLASH_N_IN_CLASS:
    case PCRE2_ERROR_BACKSLASH_G_SYNTAX:
    case PCRE2_ERROR_BACKSLASH_U_CODE_POINT_TOO_BIG:
    case PCRE2_ERROR_BACKSLASH_C_CALLER_DISABLED:
      return StandardRegexError::Escape;
    case PCRE2_ERROR_BAD_SUBPATTERN_REFERENCE:
    case PCRE2_ERROR_ZERO_RELATIVE_REFERENCE:
    case PCRE2_ERROR_BAD_RELATIVE_REFERENCE:
    case PCRE2_ERROR_SUBPATTERN_NUMBER_TOO_BIG:
      return StandardRegexError::BackReference;
    case PCRE2_ERROR_MISSING_SQUARE_BRACKET:
      return StandardRegexError::Bracket;
    case PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS:
    case PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS:
      return StandardRegexError::Parenthesis;
    case PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER:
    case PCRE2_ERROR_QUANTIFIER_TOO_BIG:
      return StandardRegexError::BadBrace;
    case PCRE2_ERROR_CLASS_RANGE_ORDER:
    case PCRE2_ERROR_CLASS_INVALID_RANGE:
      return StandardRegexError::Range;
    case PCRE2_ERROR_PATTERN_TOO_LARGE:
    case PCRE2_ERROR_HEAP_FAILED:
    case PCRE2_ERROR_PATTERN_STRING_TOO_LONG:
      return StandardRegexError::Space;
    case PCRE2_ERROR_QUANTIFIER_INVALID:
      return StandardRegexError::BadRepeat;
    case PCRE2_ERROR_PATTERN_TOO_COMPLICATED:
    case PCRE2_ERROR_PARENTHESES_NEST_TOO_DEEP:
    case PCRE2_ERROR_TOO_MANY_CAPTURES:
      return StandardRegexError::Complexity;
    case PCRE2_ERROR_PARENTHESES_STACK_CHECK:
      return StandardRegexError::Stack;
    default:
      return StandardRegexError::Other;
  }
}

}  // namespace

ProfileRegexCompilation compileProfileRegex(std::u16string_view translated, bool caseless,
                                            int expectedGroups) {
  ProfileRegexCompilation result;
  std::u16string pattern = translateRegexDialect(translated);
  std::unique_ptr<pcre2_compile_context_16, CompileContextDeleter> context(
      pcre2_compile_context_create_16(nullptr));
  if (!context) {
    result.error = StandardRegexError::Space;
    return result;
  }
  pcre2_set_newline_16(context.get(), PCRE2_NEWLINE_ANY);
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  result.code.code.reset(pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(pattern.c_str()), pattern.size(),
                                          kProfileOptions | (caseless ? PCRE2_CASELESS : 0u), &errorCode,
                                          &errorOffset, context.get()));
  if (!result.code) {
    result.error = standardError(errorCode);
    return result;
  }
  std::uint32_t groups = 0;
  pcre2_pattern_info_16(result.code.get(), PCRE2_INFO_CAPTURECOUNT, &groups);
  if (expectedGroups >= 0 && groups != static_cast<std::uint32_t>(expectedGroups)) {
    result.code.code.reset();
    result.error = StandardRegexError::Other;
    return result;
  }
  result.code.jit = pcre2_jit_compile_16(result.code.get(), PCRE2_JIT_COMPLETE) == 0;
  return result;
}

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
