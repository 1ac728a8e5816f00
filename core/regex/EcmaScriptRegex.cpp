/*
 * Compiles UTF-16 patterns with PCRE2 under ECMAScript-like options. A call builds a compile
 * context to carry the newline rule and runs the compiler. It then either sorts PCRE2's error
 * number into a RegexSyntaxClass for the caller or hands the compiled code to adoptRegexCode,
 * which takes ownership and tries the JIT. No state is kept between calls.
 */
#include "core/regex/EcmaScriptRegex.h"

#include <memory>
#include <string>

#include "core/regex/RegexProgram.h"

namespace qv {
namespace {

// UTF with invalid units tolerated in subjects; no UCP, so \d, \w and \b stay ASCII as in ECMAScript;
// "[]" is the empty class; "." stops at any line terminator; "$" only at the very end.
constexpr std::uint32_t kEcmaScriptOptions = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_ALLOW_EMPTY_CLASS |
                                             PCRE2_DOLLAR_ENDONLY | PCRE2_NEVER_BACKSLASH_C;

struct EcmaCompileContextDeleter {
  void operator()(pcre2_compile_context_16* context) const { pcre2_compile_context_free_16(context); }
};

// Expects the number pcre2_compile_16 left in its error argument. For example "[z-a]" fails with
// CLASS_RANGE_ORDER and becomes Range, "a{3,1}" with QUANTIFIER_OUT_OF_ORDER and becomes BadBrace,
// and "*a" with QUANTIFIER_INVALID and becomes BadRepeat.
RegexSyntaxClass syntaxClassOf(int pcre2Code) {
  switch (pcre2Code) {
    case PCRE2_ERROR_POSIX_NO_SUPPORT_COLLATING:
      return RegexSyntaxClass::Collate;
    case PCRE2_ERROR_UNKNOWN_POSIX_CLASS:
    case PCRE2_ERROR_POSIX_CLASS_NOT_IN_CLASS:
    case PCRE2_ERROR_MALFORMED_UNICODE_PROPERTY:
    case PCRE2_ERROR_UNKNOWN_UNICODE_PROPERTY:
      return RegexSyntaxClass::CharacterClass;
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
      return RegexSyntaxClass::Escape;
    case PCRE2_ERROR_BAD_SUBPATTERN_REFERENCE:
    case PCRE2_ERROR_ZERO_RELATIVE_REFERENCE:
    case PCRE2_ERROR_BAD_RELATIVE_REFERENCE:
    case PCRE2_ERROR_SUBPATTERN_NUMBER_TOO_BIG:
      return RegexSyntaxClass::BackReference;
    case PCRE2_ERROR_MISSING_SQUARE_BRACKET:
      return RegexSyntaxClass::Bracket;
    case PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS:
    case PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS:
      return RegexSyntaxClass::Parenthesis;
    case PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER:
    case PCRE2_ERROR_QUANTIFIER_TOO_BIG:
      return RegexSyntaxClass::BadBrace;
    case PCRE2_ERROR_CLASS_RANGE_ORDER:
    case PCRE2_ERROR_CLASS_INVALID_RANGE:
      return RegexSyntaxClass::Range;
    // Exhausted memory and patterns beyond PCRE2's size limits share one class.
    case PCRE2_ERROR_PATTERN_TOO_LARGE:
    case PCRE2_ERROR_HEAP_FAILED:
    case PCRE2_ERROR_PATTERN_STRING_TOO_LONG:
      return RegexSyntaxClass::Space;
    case PCRE2_ERROR_QUANTIFIER_INVALID:
      return RegexSyntaxClass::BadRepeat;
    case PCRE2_ERROR_PATTERN_TOO_COMPLICATED:
    case PCRE2_ERROR_PARENTHESES_NEST_TOO_DEEP:
    case PCRE2_ERROR_TOO_MANY_CAPTURES:
      return RegexSyntaxClass::Complexity;
    case PCRE2_ERROR_PARENTHESES_STACK_CHECK:
      return RegexSyntaxClass::Stack;
    // Also takes the negative UTF codes: the tolerance for invalid units covers subjects only, so
    // an unpaired surrogate in the pattern itself is refused and ends up here.
    default:
      return RegexSyntaxClass::Other;
  }
}

}  // namespace

// On success `*syntaxClass` is left untouched, so a caller must look at the result before reading
// it.
Result<RegexCode> compileEcmaScriptRegex(std::u16string_view pattern, bool caseless,
                                         RegexSyntaxClass* syntaxClass) {
  std::unique_ptr<pcre2_compile_context_16, EcmaCompileContextDeleter> context(
      pcre2_compile_context_create_16(nullptr));
  if (!context) {
    if (syntaxClass) *syntaxClass = RegexSyntaxClass::Space;
    return makeError(ErrorKind::Internal, "regex: out of memory");
  }
  // ANY counts U+2028 and U+2029 as line ends, which "." must not cross in ECMAScript; the ANYCRLF
  // setting used by compileRegex would let it.
  pcre2_set_newline_16(context.get(), PCRE2_NEWLINE_ANY);
  // The copy gives a non-null pointer even for a default-constructed view. The length is passed
  // separately, so a zero unit inside the pattern does not cut it short.
  const std::u16string terminated(pattern);
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code_16* code = pcre2_compile_16(
      reinterpret_cast<PCRE2_SPTR16>(terminated.c_str()), terminated.size(),
      kEcmaScriptOptions | (caseless ? PCRE2_CASELESS : 0u), &errorCode, &errorOffset, context.get());
  if (code == nullptr) {
    if (syntaxClass) *syntaxClass = syntaxClassOf(errorCode);
    return makeError(ErrorKind::InvalidData, "regex: invalid pattern");
  }
  return adoptRegexCode(code);
}

}  // namespace qv
