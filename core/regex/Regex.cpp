#include "core/regex/Regex.h"

#include <algorithm>
#include <array>

#include "core/base/Format.h"
#include "core/regex/RegexProgram.h"
#include "core/text/find/CharClass.h"

namespace qv {

// Regex.h spells these values out so that its users need no pcre2.h; a library header with other
// numbers stops the build here.
static_assert(kRegexDuplicateNames == PCRE2_DUPNAMES);
static_assert(kRegexMatchLimitCode == PCRE2_ERROR_MATCHLIMIT);
static_assert(kRegexNoMemoryCode == PCRE2_ERROR_NOMEMORY);
static_assert(kRegexDepthLimitCode == PCRE2_ERROR_DEPTHLIMIT);
static_assert(kRegexHeapLimitCode == PCRE2_ERROR_HEAPLIMIT);

namespace {

// The engine's (negative) match failure codes are kept in errors as their magnitude above this base,
// a range of the engines' codes of its own.
constexpr std::uint32_t kRegexCodes = kEngineCodeBase + 0x0052'0000u;

// UCP makes \d, \w and \b follow Unicode properties. \C is refused because it could stop between
// the halves of a surrogate pair, and "$" does not match before a final newline.
constexpr std::uint32_t kDialectOptions =
    PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | PCRE2_NEVER_BACKSLASH_C | PCRE2_DOLLAR_ENDONLY;
constexpr std::size_t kErrorTextUnits = 256;
constexpr std::size_t kMinLiteralPrefix = 3;

struct CompileContextDeleter {
  void operator()(pcre2_compile_context_16* context) const { pcre2_compile_context_free_16(context); }
};

// The value of `\u` and four hex digits at `at`, or -1.
long unicodeEscapeAt(std::u16string_view text, std::size_t at) {
  // The length test comes first because `at` may be the end of the text, as when plainPiece looks
  // for a second escape after the last one.
  if (at + 6 > text.size() || text[at] != u'\\' || text[at + 1] != u'u') return -1;
  long value = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    if (!isHexDigit(text[i])) return -1;
    value = value * 16 + hexDigitValue(text[i]);
  }
  return value;
}

// Rewrites one pattern, piece by piece. An instance serves for a single run, which moves the
// output away. Entries are appended to `positions`, so offsets into the output index it directly
// only if the vector started empty.
class Translator {
 public:
  Translator(std::u16string_view pattern, std::vector<std::size_t>* positions)
      : pattern_(pattern), positions_(positions) {}

  std::u16string run() {
    std::size_t i = 0;
    while (i < pattern_.size()) i = quoted_ ? quotedPiece(i) : plainPiece(i);
    return std::move(out_);
  }

 private:
  std::size_t quotedPiece(std::size_t i) {
    if (pattern_[i] == u'\\' && i + 1 < pattern_.size() && pattern_[i + 1] == u'E') {
      quoted_ = false;
      emit(pattern_.substr(i, 2), i);
      return i + 2;
    }
    emit(pattern_.substr(i, 1), i);
    return i + 1;
  }

  std::size_t plainPiece(std::size_t i) {
    // A lone backslash at the end is copied as it is, which leaves it to PCRE2 to report.
    if (pattern_[i] != u'\\' || i + 1 == pattern_.size()) {
      emit(pattern_.substr(i, 1), i);
      return i + 1;
    }
    if (pattern_[i + 1] == u'Q') quoted_ = true;
    long value = unicodeEscapeAt(pattern_, i);
    if (value < 0) {
      emit(pattern_.substr(i, 2), i);
      return i + 2;
    }
    std::size_t next = i + 6;
    long low = unicodeEscapeAt(pattern_, next);
    if (isHighSurrogate(static_cast<char16_t>(value)) && low >= 0 &&
        isLowSurrogate(static_cast<char16_t>(low))) {
      value = 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
      next += 6;
    }
    emit(qv::format(u"\\x{{{:04X}}}", value), i);
    return next;
  }

  void emit(std::u16string_view piece, std::size_t from) {
    out_.append(piece);
    if (positions_) positions_->insert(positions_->end(), piece.size(), from);
  }

  std::u16string_view pattern_;
  std::vector<std::size_t>* positions_;
  std::u16string out_;
  bool quoted_ = false;
};

// PCRE2 reports offsets into the translated pattern; people count characters of what they typed.
std::size_t userPosition(std::u16string_view pattern, const std::vector<std::size_t>& positions,
                         std::size_t translatedOffset) {
  std::size_t end = translatedOffset < positions.size() ? positions[translatedOffset] : pattern.size();
  std::size_t count = 0;
  for (std::size_t i = 0; i < end && i < pattern.size(); ++i) {
    if (i > 0 && isLowSurrogate(pattern[i]) && isHighSurrogate(pattern[i - 1])) continue;
    ++count;
  }
  std::size_t limit = pattern.empty() ? 1 : pattern.size();
  return std::min(std::max<std::size_t>(count + 1, 1), limit);
}

// Characters that stand for themselves in a pattern. "(" is not among them, so an inline option
// such as (?i) or (?x) ends the prefix before it can change the meaning of what follows.
bool isPrefixCharacter(char16_t c) {
  if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) return true;
  return std::u16string_view(u" _:=,;'\"/@%&~<>!-").find(c) != std::u16string_view::npos;
}

bool isQuantifier(char16_t c) {
  return c == u'*' || c == u'+' || c == u'?' || c == u'{';
}

}  // namespace

std::u16string translateRegexDialect(std::u16string_view pattern, std::vector<std::size_t>* positions) {
  return Translator(pattern, positions).run();
}

Checked<RegexCode> compileRegex(std::u16string_view pattern, bool matchCase, std::uint32_t extraOptions) {
  std::vector<std::size_t> positions;
  std::u16string translated = translateRegexDialect(pattern, &positions);

  std::unique_ptr<pcre2_compile_context_16, CompileContextDeleter> context(
      pcre2_compile_context_create_16(nullptr));
  if (!context)
    return Refusal{u"Out of memory for the regular expression",
                   makeError(ErrorKind::Internal, "compileRegex: allocation")};
  // CR, LF and CRLF each count as a line end, whatever default the library was built with.
  pcre2_set_newline_16(context.get(), PCRE2_NEWLINE_ANYCRLF);

  std::uint32_t options = kDialectOptions | extraOptions | (matchCase ? 0u : PCRE2_CASELESS);
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code_16* compiled =
      pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(translated.c_str()), translated.size(), options,
                       &errorCode, &errorOffset, context.get());
  if (compiled == nullptr) {
    // Memory that ran out is no fault of the pattern: it is said as what it is.
    if (errorCode == PCRE2_ERROR_HEAP_FAILED)
      return Refusal{u"Out of memory for the regular expression",
                     makeError(ErrorKind::Internal, "compileRegex: allocation")};
    std::array<PCRE2_UCHAR16, kErrorTextUnits> buffer{};
    int length = pcre2_get_error_message_16(errorCode, buffer.data(), buffer.size());
    // A negative length, which PCRE2 returns when the message does not fit the buffer, leaves the
    // text empty.
    std::u16string_view text(reinterpret_cast<const char16_t*>(buffer.data()),
                             length > 0 ? static_cast<std::size_t>(length) : 0);
    return Refusal{qv::format(u"Invalid regular expression at position {}: {}",
                              userPosition(pattern, positions, errorOffset), text)};
  }
  return adoptRegexCode(compiled);
}

// Defined here because RegexProgram is incomplete in Regex.h; users of that header can destroy a
// RegexCode without knowing the engine's type.
void RegexProgramDeleter::operator()(RegexProgram* program) const {
  delete program;
}

RegexCode adoptRegexCode(pcre2_code_16* code) {
  RegexCode result;
  if (code == nullptr) return result;
  result.program.reset(new RegexProgram{code});
  // A failed JIT compile is no error, since the interpreter can run the same code. Only complete
  // matching is compiled, not the partial mode.
  result.jit = pcre2_jit_compile_16(code, PCRE2_JIT_COMPLETE) == 0;
  return result;
}

std::uint32_t RegexCode::captureCount() const {
  std::uint32_t count = 0;
  if (program) pcre2_pattern_info_16(program->code, PCRE2_INFO_CAPTURECOUNT, &count);
  return count;
}

std::optional<std::uint32_t> RegexCode::groupNumber(std::u16string_view name) const {
  if (!program) return std::nullopt;
  const std::u16string terminated(name);  // the engine wants it terminated
  const int number =
      pcre2_substring_number_from_name_16(program->code, reinterpret_cast<PCRE2_SPTR16>(terminated.c_str()));
  // PCRE2 reports an unknown name and an ambiguous one as negative codes.
  if (number < 1) return std::nullopt;
  return static_cast<std::uint32_t>(number);
}

// The engine's table is ordered by name, so each name is placed by its group number:
// (?<year>\d+)(\d+)(?<day>\d+) gives "year", "", "day". The names are copied and do not depend on
// the compiled pattern's lifetime.
std::vector<std::u16string> RegexCode::groupNames() const {
  const std::uint32_t groups = captureCount();
  std::vector<std::u16string> names(groups);
  if (!program) return names;
  std::uint32_t count = 0;
  std::uint32_t entrySize = 0;
  PCRE2_SPTR16 table = nullptr;
  pcre2_pattern_info_16(program->code, PCRE2_INFO_NAMECOUNT, &count);
  pcre2_pattern_info_16(program->code, PCRE2_INFO_NAMEENTRYSIZE, &entrySize);
  pcre2_pattern_info_16(program->code, PCRE2_INFO_NAMETABLE, &table);
  // Each entry: the group number in its first unit, then the name up to a zero or the entry's end.
  for (std::uint32_t i = 0; i < count && table != nullptr && entrySize > 1; ++i) {
    const char16_t* entry =
        reinterpret_cast<const char16_t*>(table) + static_cast<std::size_t>(i) * entrySize;
    const std::uint32_t number = entry[0];
    std::u16string_view name(entry + 1, entrySize - 1);
    name = name.substr(0, name.find(u'\0'));
    if (number >= 1 && number <= groups) names[number - 1] = std::u16string(name);
  }
  return names;
}

std::u16string regexLiteralPrefix(std::u16string_view pattern) {
  // Gives up on a "|" anywhere, even an escaped one, since an alternative could begin differently;
  // an empty result merely means no prefix is known.
  if (pattern.find(u'|') != std::u16string_view::npos) return {};
  std::u16string prefix;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (!isPrefixCharacter(pattern[i])) break;
    // A quantified character may be absent or repeated, so it is left out: "colou?r" gives "colo",
    // while "abc+" leaves "ab", which is too short and becomes empty.
    if (i + 1 < pattern.size() && isQuantifier(pattern[i + 1])) break;
    prefix.push_back(pattern[i]);
  }
  if (prefix.size() < kMinLiteralPrefix) prefix.clear();
  return prefix;
}

const char* regexFailureText(int code) {
  switch (code) {
    case PCRE2_ERROR_HEAPLIMIT:
    case PCRE2_ERROR_NOMEMORY:
      return "Regex memory limit exceeded on a line - simplify the pattern";
    case PCRE2_ERROR_DEPTHLIMIT:
      return "Regex depth limit exceeded on a line - simplify the pattern";
    case PCRE2_ERROR_MATCHLIMIT:
      return "Regex complexity limit exceeded on a line - simplify the pattern";
    default:
      return "Regex matching failed on a line";
  }
}

Error regexMatchError(int code) {
  bool limit = code == PCRE2_ERROR_HEAPLIMIT || code == PCRE2_ERROR_NOMEMORY ||
               code == PCRE2_ERROR_DEPTHLIMIT || code == PCRE2_ERROR_MATCHLIMIT;
  // The magnitude stays within 1 to 0xFFFF, so it cannot spill into a neighbouring range of codes:
  // -47 is stored as the base plus 47. Codes that do not fit become 0xFFFF.
  const std::uint32_t magnitude = code < 0 && code > -0x10000 ? static_cast<std::uint32_t>(-code) : 0xFFFF;
  return makeError(limit ? ErrorKind::LimitExceeded : ErrorKind::InvalidData, regexFailureText(code),
                   kRegexCodes + magnitude);
}

int regexFailureCode(const Error& error) {
  // The base itself is excluded because no failure has magnitude 0, which leaves 0 free to mean
  // "not a match failure".
  if (error.code <= kRegexCodes || error.code >= kRegexCodes + 0x10000) return 0;
  return -static_cast<int>(error.code - kRegexCodes);
}

std::u16string regexEngineVersion() {
  // With a null buffer PCRE2 returns the units needed, terminating zero included; the final resize
  // drops that zero.
  const int units = pcre2_config_16(PCRE2_CONFIG_VERSION, nullptr);
  if (units <= 0) return {};
  std::u16string buffer(static_cast<std::size_t>(units), u'\0');
  pcre2_config_16(PCRE2_CONFIG_VERSION, buffer.data());
  buffer.resize(buffer.find(u'\0') == std::u16string::npos ? buffer.size() : buffer.find(u'\0'));
  return buffer;
}

}  // namespace qv
