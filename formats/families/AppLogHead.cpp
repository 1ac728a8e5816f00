#include "formats/families/AppLogHead.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>

#include "core/base/Narrow.h"
#include "core/text/find/FindText.h"
#include "core/time/TimestampParse.h"
#include "formats/catalogue/SemanticRole.h"
#include "formats/detection/DetectionTests.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

namespace {

constexpr std::size_t kHeadScanUnits = 400;
constexpr std::size_t kBracketReach = 200;
constexpr std::size_t kMinTimestampUnits = 8;
constexpr std::size_t kMinLoggerUnits = 3;
constexpr std::size_t kMaxLoggerUnits = 200;
constexpr std::size_t kMaxOtherUnits = 64;
constexpr std::size_t kMaxLevelWordUnits = 11;
// Sized views: a suffix given as a pointer has its length counted on every call.
constexpr std::u16string_view kExceptionSuffix = u"Exception";
constexpr std::u16string_view kErrorSuffix = u"Error";

constexpr std::u16string_view kContextNames[kMaxHeadContexts] = {u"context", u"context2", u"context3"};
constexpr std::uint32_t kTimestampBit = 1;
constexpr std::uint32_t kLevelBit = 2;
static_assert((kTimestampBit | kLevelBit) == kTimeAndLevelHeadFields);
constexpr std::uint32_t kComponentBit = 4;
constexpr std::uint32_t kThreadBit = 8;
constexpr std::uint32_t kFirstContextBit = 16;

bool isSeparatorMark(char16_t c) {
  return c == u'-' || c == u':' || c == u'|';
}

// Blanks, and a lone "-", ":" or "|" standing between blanks (or before the end).
std::size_t skipHeadSeparators(std::u16string_view line, std::size_t pos) {
  pos = skipBlanks(line, pos);
  while (pos > 0 && pos < line.size() && isSeparatorMark(line[pos]) && isSpaceOrTab(line[pos - 1]) &&
         (pos + 1 == line.size() || isSpaceOrTab(line[pos + 1]))) {
    pos = skipBlanks(line, pos + 1);
  }
  return pos;
}

// The ASCII units a logger name may hold: digits, letters and . $ + - < > _ `, one lookup a unit.
constexpr std::array<bool, 128> kLoggerAscii = [] {
  std::array<bool, 128> table{};
  for (char16_t c = u'0'; c <= u'9'; ++c) table[c] = true;
  for (char16_t c = u'a'; c <= u'z'; ++c) table[c] = table[c - u'a' + u'A'] = true;
  for (char16_t c : std::u16string_view(u".$+-<>_`")) table[c] = true;
  return table;
}();

// isLetterChar and isAlnumChar, with ASCII answered here: they are asked of every head word.
bool isLetterUnit(char16_t c) {
  return c < 128 ? (c | 0x20) >= u'a' && (c | 0x20) <= u'z' : isLetterChar(c);
}

bool isAlnumUnit(char16_t c) {
  return c < 128 ? isAsciiDigit(c) || isLetterUnit(c) : isAlnumChar(c);
}

#if defined(__SSE2__)
// Of eight units, whether each is ASCII and a logger unit (as kLoggerAscii has it), as the byte mask of
// _mm_movemask_epi8 (0xFFFF: all are).
inline unsigned loggerAsciiMask(__m128i units) {
  const auto is = [&](char16_t c) { return _mm_cmpeq_epi16(units, _mm_set1_epi16(static_cast<short>(c))); };
  const auto within = [&](char16_t lo, char16_t hi) {
    // lo <= unit <= hi: the distance from lo, wrapped below it, is at most the range's width.
    const __m128i distance = _mm_sub_epi16(units, _mm_set1_epi16(static_cast<short>(lo)));
    return _mm_cmpeq_epi16(_mm_subs_epu16(distance, _mm_set1_epi16(static_cast<short>(hi - lo))),
                           _mm_setzero_si128());
  };
  const __m128i letters = _mm_or_si128(within(u'a', u'z'), within(u'A', u'Z'));
  const __m128i marks =
      _mm_or_si128(_mm_or_si128(_mm_or_si128(is(u'.'), is(u'$')), _mm_or_si128(is(u'+'), is(u'-'))),
                   _mm_or_si128(_mm_or_si128(is(u'<'), is(u'>')), _mm_or_si128(is(u'_'), is(u'`'))));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letters, within(u'0', u'9')), marks)));
}
#endif

bool isLoggerName(std::u16string_view text) {
  if (text.size() < kMinLoggerUnits || text.size() > kMaxLoggerUnits) return false;
  if (!isLetterUnit(text.front()) || !isAlnumUnit(text.back())) return false;
  // Most head words are not dotted (a thread's name, the message's first word): one eight-unit pass
  // rules them out before the other tests.
  if (findUnit(text, u'.') == std::u16string_view::npos) return false;
  // Both suffixes end in a unit few names end in: the comparisons only for those.
  if ((text.back() == kExceptionSuffix.back() && text.ends_with(kExceptionSuffix)) ||
      (text.back() == kErrorSuffix.back() && text.ends_with(kErrorSuffix)))
    return false;
  // Eight ASCII units a step, then unit by unit: every head token of every sampled line may come here.
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 8 <= text.size(); i += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    if (loggerAsciiMask(units) != 0xFFFF) break;
  }
#endif
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 128) {
      if (!isAlnumChar(c)) return false;
      continue;
    }
    if (!kLoggerAscii[c]) return false;
  }
  return true;
}

bool isOtherName(std::u16string_view text) {
  if (text.empty() || text.size() > kMaxOtherUnits) return false;
  const auto stops = [](char16_t c) {
    return c == u' ' || c == u'\t' || c == u'(' || c == u')' || c == u'[' || c == u']';
  };
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 8 <= text.size(); i += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    const auto is = [&](char16_t c) { return _mm_cmpeq_epi16(units, _mm_set1_epi16(static_cast<short>(c))); };
    const __m128i found = _mm_or_si128(_mm_or_si128(_mm_or_si128(is(u' '), is(u'\t')), is(u'(')),
                                       _mm_or_si128(_mm_or_si128(is(u')'), is(u'[')), is(u']')));
    if (_mm_movemask_epi8(found) != 0) return false;
  }
#endif
  return std::none_of(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(), stops);
}

// timestampPrefixLength's own first test, here so that the words that fail it cost no call.
bool mayOpenTimestamp(std::u16string_view text) {
  return text.size() >= 2 && isAsciiDigit(text[0]) && isAsciiDigit(text[1]);
}

bool coversAsTimestamp(std::u16string_view text) {
  return text.size() >= kMinTimestampUnits && mayOpenTimestamp(text) &&
         timestampPrefixLength(text) >= text.size();
}

// Kind of a bracketed token's text, or nothing when it stops the head.
std::optional<AppLogTokenKind> bracketedKind(std::u16string_view inner) {
  if (coversAsTimestamp(inner)) return AppLogTokenKind::Timestamp;
  if (isLevelWord(inner)) return AppLogTokenKind::Level;
  if (isLoggerName(inner)) return AppLogTokenKind::Component;
  if (isOtherName(inner)) return AppLogTokenKind::Bracketed;
  return std::nullopt;
}

// The first space or tab from `pos`, or the line's end: where a bare head word ends, eight units a step.
std::size_t blankFrom(std::u16string_view line, std::size_t pos) {
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi16(u' ');
  const __m128i tab = _mm_set1_epi16(u'\t');
  for (; pos + 8 <= line.size(); pos += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + pos));
    const auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(units, space), _mm_cmpeq_epi16(units, tab))));
    if (mask != 0) return pos + static_cast<std::size_t>(__builtin_ctz(mask)) / 2;
  }
#endif
  while (pos < line.size() && !isSpaceOrTab(line[pos])) ++pos;
  return pos;
}

// Reads the token at `pos`; false when it stops the head.
bool readHeadToken(std::u16string_view line, std::size_t& pos, HeadToken& token) {
  token.begin = u32(pos);
  char16_t first = line[pos];
  if (first == u'[' || first == u'(') {
    char16_t closer = first == u'[' ? u']' : u')';
    const std::size_t reach = std::min(line.size(), pos + 1 + kBracketReach);
    // Eight units a step: every head token of every sampled line of every probed file comes here.
    const std::size_t close = findUnitAmong(line.substr(0, reach), closer, u'[', u'(', pos + 1);
    if (close == std::u16string_view::npos || line[close] != closer) return false;
    std::u16string_view inner = trimSpaceTabOrCr(line.substr(pos + 1, close - pos - 1));
    auto kind = bracketedKind(inner);
    if (!kind) return false;
    token.kind = *kind;
    token.innerBegin = u32(inner.empty() ? pos + 1 : inner.data() - line.data());
    token.innerEnd = u32(token.innerBegin + inner.size());
    pos = close + 1;
    return true;
  }
  std::u16string_view rest = line.substr(pos);
  std::size_t stamp = mayOpenTimestamp(rest) ? timestampPrefixLength(rest) : 0;
  if (stamp >= kMinTimestampUnits && (stamp == rest.size() || !isAlnumUnit(rest[stamp]))) {
    token.kind = AppLogTokenKind::Timestamp;
    token.innerBegin = u32(pos);
    token.innerEnd = u32(pos + stamp);
    pos += stamp;
    return true;
  }
  const std::size_t end = blankFrom(line, pos);
  std::size_t wordEnd = end > pos && line[end - 1] == u':' ? end - 1 : end;
  std::u16string_view word = line.substr(pos, wordEnd - pos);
  if (isLevelWord(word)) {
    token.kind = AppLogTokenKind::Level;
  } else if (end < line.size() && isLoggerName(word)) {
    token.kind = AppLogTokenKind::Component;
  } else {
    return false;
  }
  token.innerBegin = u32(pos);
  token.innerEnd = u32(wordEnd);
  pos = end;
  return true;
}

bool startSuitsKind(std::u16string_view line, AppLogTokenKind kind) {
  switch (kind) {
    case AppLogTokenKind::Timestamp:
      return isAsciiDigit(line[0]);
    case AppLogTokenKind::Level: {
      std::size_t run = 0;
      while (run < line.size() && run <= kMaxLevelWordUnits && isLetterChar(line[run])) ++run;
      return run >= 1 && run <= kMaxLevelWordUnits && isLevelWord(line.substr(0, run));
    }
    case AppLogTokenKind::Component:
      return isLetterChar(line[0]);
    default:
      return false;  // a bracketed name needs its bracket
  }
}

TextSpan innerSpan(const HeadToken& token) {
  return {token.innerBegin, token.innerEnd};
}

LineHead headFromHeader(const LineHeader& header, std::size_t keepContexts) {
  LineHead head;
  head.hasTimestamp = header.hasTimestamp;
  head.complete = header.complete;
  head.timestamp = header.timestamp;
  head.hasLevel = header.hasLevel;
  head.level = header.level;
  head.hasLogger = header.hasLogger;
  head.logger = header.logger;
  head.hasThread = header.hasThread;
  head.thread = header.thread;
  head.contextCount = u32(std::min<std::size_t>({header.extraCount, keepContexts, kMaxHeadContexts}));
  std::copy_n(header.extras, head.contextCount, head.contexts);
  head.messageStart = header.messageStart;
  return head;
}

void addHeadSpanField(std::u16string_view text, std::size_t shift, std::u16string_view name, TextSpan span,
                      SemanticRole role, ParsedRecord& record) {
  record.addField(text, name, 0, 0, u32(shift + span.begin), u32(shift + span.end), role);
}

// headFitsLayout of an ASCII line. Apart from the test of every line, so that the test does not set up
// the widened copy when there is no layout.
[[gnu::noinline]] bool asciiHeadFitsLayout(std::string_view line, const AppLogLayout& layout) {
  // The layout reads no further than kHeadScanUnits, where an ASCII line's units are its bytes widened.
  char16_t head[kHeadScanUnits];
  const std::size_t units = std::min(line.size(), kHeadScanUnits);
  std::copy_n(line.begin(), units, head);
  return headFitsLayout({head, units}, layout);
}

}  // namespace

HeadTokens tokenizeHead(std::u16string_view line) {
  line = line.substr(0, std::min(line.size(), kHeadScanUnits));
  HeadTokens result;
  std::size_t pos = skipBlanks(line, 0);
  while (result.count < kAppLogLayoutTokens && pos < line.size()) {
    HeadToken token;
    if (!readHeadToken(line, pos, token)) break;
    result.tokens[result.count++] = token;
    pos = skipHeadSeparators(line, pos);
  }
  result.end = u32(std::min(skipHeadSeparators(line, pos), line.size()));
  return result;
}

LineHead matchHeadLayout(std::u16string_view line, const AppLogLayout& layout) {
  LineHead head;
  if (layout.count == 0 || line.empty() || isSpaceOrTab(line[0])) return head;
  if (line[0] != u'[' && line[0] != u'(' && !startSuitsKind(line, layout.tokenKinds[0])) return head;
  HeadTokens tokens = tokenizeHead(line);
  std::size_t count = std::min<std::size_t>(layout.count, kAppLogLayoutTokens);
  if (tokens.count < count) return head;
  for (std::size_t i = 0; i < count; ++i) {
    if (tokens.tokens[i].kind != layout.tokenKinds[i]) return head;
  }
  for (std::size_t i = 0; i < count; ++i) {
    TextSpan span = innerSpan(tokens.tokens[i]);
    switch (layout.tokenRoles[i]) {
      case AppLogSlot::Timestamp:
        head.hasTimestamp = true;
        head.timestamp = span;
        break;
      case AppLogSlot::Level:
        head.hasLevel = true;
        head.level = span;
        break;
      case AppLogSlot::Component:
        head.hasLogger = true;
        head.logger = span;
        break;
      case AppLogSlot::Thread:
        head.hasThread = true;
        head.thread = span;
        break;
      default:
        if (head.contextCount < kMaxHeadContexts) head.contexts[head.contextCount++] = span;
        break;
    }
  }
  head.messageStart = tokens.count > count ? tokens.tokens[count].begin : tokens.end;
  head.complete = head.hasTimestamp && head.hasLevel;
  head.matchedLayout = true;
  return head;
}

bool headFitsLayout(std::u16string_view line, const AppLogLayout& layout) {
  if (layout.count == 0 || line.empty() || isSpaceOrTab(line[0])) return false;
  if (line[0] != u'[' && line[0] != u'(' && !startSuitsKind(line, layout.tokenKinds[0])) return false;
  // The same tokens as tokenizeHead reads, in the same reach.
  line = line.substr(0, std::min(line.size(), kHeadScanUnits));
  const std::size_t count = std::min<std::size_t>(layout.count, kAppLogLayoutTokens);
  bool timestamp = false;
  bool level = false;
  std::size_t pos = skipBlanks(line, 0);
  for (std::size_t i = 0; i < count; ++i) {
    HeadToken token;
    if (pos >= line.size() || !readHeadToken(line, pos, token) || token.kind != layout.tokenKinds[i])
      return false;
    timestamp = timestamp || layout.tokenRoles[i] == AppLogSlot::Timestamp;
    level = level || layout.tokenRoles[i] == AppLogSlot::Level;
    pos = skipHeadSeparators(line, pos);
  }
  return timestamp && level;
}

LineHead FormatContext::lineHead(std::u16string_view line) const {
  if (appLogLayout.count == 0)
    return headFromHeader(analyzeLineHeader(line, appLogBracketFields), appLogBracketFields);
  LineHead head = matchHeadLayout(line, appLogLayout);
  if (head.complete) return head;
  LineHeader analyzed = analyzeLineHeader(line, appLogBracketFields);
  if (analyzed.complete) return headFromHeader(analyzed, appLogBracketFields);
  return {};
}

bool appLogLineContinues(const FormatContext& context, std::u16string_view line, LineHead* head) {
  if (line.empty() || isSpaceOrTab(line[0])) return true;
  if (!head) {
    // A line the general reading finds a head on starts a record whether or not the layout fits it, and
    // that reading costs a fraction of the layout's: it answers first.
    if (startsWithTimestamp(line) && (context.appLogLooseHeader || lineHeaderComplete(line))) return false;
    return context.appLogLayout.count == 0 || !headFitsLayout(line, context.appLogLayout);
  }
  if (context.appLogLayout.count > 0) {
    if (LineHead matched = matchHeadLayout(line, context.appLogLayout); matched.complete) {
      *head = matched;
      return false;
    }
  }
  if (!startsWithTimestamp(line)) return true;
  if (context.appLogLooseHeader) return false;
  // Read with the contexts lineHead keeps (the count changes no other part of the header), so that the
  // head can be handed on.
  const LineHeader header = analyzeLineHeader(line, context.appLogBracketFields);
  if (!header.complete) return true;
  if (head) *head = headFromHeader(header, context.appLogBracketFields);
  return false;
}

bool appLogLineContinuesTimeAndLevel(const FormatContext& context, std::u16string_view line, LineHead& head) {
  // A layout gives the whole head as cheaply.
  if (context.appLogLayout.count > 0) return appLogLineContinues(context, line, &head);
  if (line.empty() || isSpaceOrTab(line[0])) return true;
  if (!startsWithTimestamp(line)) return true;
  if (context.appLogLooseHeader) return false;
  // analyzeLineHeader decides `complete` by the time and the level alone, and places them as this does.
  const LineHeader header = analyzeLineHeaderTimeAndLevel(line);
  if (!header.complete) return true;
  head = LineHead{};
  head.complete = true;
  head.hasTimestamp = header.hasTimestamp;
  head.timestamp = header.timestamp;
  head.hasLevel = header.hasLevel;
  head.level = header.level;
  head.timeAndLevelOnly = true;
  return false;
}

namespace {

LineHead matchHeadLayoutOf(std::u16string_view line, const AppLogLayout& layout) {
  return matchHeadLayout(line, layout);
}

// matchHeadLayout of an ASCII line, which reads no further than kHeadScanUnits.
LineHead matchHeadLayoutOf(std::string_view line, const AppLogLayout& layout) {
  char16_t head[kHeadScanUnits];
  const std::size_t units = std::min(line.size(), kHeadScanUnits);
  std::copy_n(line.begin(), units, head);
  return matchHeadLayout({head, units}, layout);
}

template <class Char>
AppLogLineTime appLogLineTimeOf(const FormatContext& context, std::basic_string_view<Char> line) {
  AppLogLineTime result;
  if (line.empty() || isSpaceOrTab(line[0])) {
    result.continues = true;
    return result;
  }
  const bool layout = context.appLogLayout.count > 0;
  if (layout) {
    const LineHead matched = matchHeadLayoutOf(line, context.appLogLayout);
    if (matched.complete) {
      result.hasTimestamp = matched.hasTimestamp;
      result.timestamp = matched.timestamp;
      return result;
    }
  }
  if (!startsWithTimestamp(line)) {
    result.continues = true;
    return result;
  }
  const LineHeader header = analyzeLineHeaderTime(line);
  if (!context.appLogLooseHeader && !header.complete) {
    result.continues = true;
    return result;
  }
  // lineHead takes the general analysis whole without a layout, and only complete when the layout failed.
  if (layout && !header.complete) return result;
  result.hasTimestamp = header.hasTimestamp;
  result.timestamp = header.timestamp;
  return result;
}

}  // namespace

AppLogLineTime appLogLineTime(const FormatContext& context, std::u16string_view line) {
  return appLogLineTimeOf(context, line);
}

AppLogLineTime appLogLineTime(const FormatContext& context, std::string_view asciiLine) {
  return appLogLineTimeOf(context, asciiLine);
}

bool appLogAsciiLineContinues(const FormatContext& context, std::string_view line) {
  if (line.empty() || isSpaceOrTab(line[0])) return true;
  // As appLogLineContinues: the general reading answers first, the layout only for a line it leaves open.
  if (context.appLogLooseHeader) {
    if (startsWithTimestamp(line)) return false;
  } else if (lineHeaderComplete(line)) {
    // The time's start is read once: a head found complete has it at the line's start, unless the head
    // is a bracketed prefix (which allows blanks inside its bracket).
    if (line[0] != '[' || startsWithTimestamp(line)) return false;
  }
  return context.appLogLayout.count == 0 || !asciiHeadFitsLayout(line, context.appLogLayout);
}

namespace {

std::uint32_t headFieldsOf(const LineHead& head) {
  std::uint32_t fields = (head.hasTimestamp ? kTimestampBit : 0) | (head.hasLevel ? kLevelBit : 0) |
                         (head.hasLogger ? kComponentBit : 0) | (head.hasThread ? kThreadBit : 0);
  for (std::size_t i = 0; i < head.contextCount; ++i) fields |= kFirstContextBit << i;
  return fields;
}

void addHeadSpanFields(std::u16string_view text, std::size_t shift, const LineHead& head,
                       std::uint32_t fields, ParsedRecord& record) {
  fields &= headFieldsOf(head);
  if (fields & kTimestampBit)
    addHeadSpanField(text, shift, u"timestamp", head.timestamp, SemanticRole::Timestamp, record);
  if (fields & kLevelBit) addHeadSpanField(text, shift, u"level", head.level, SemanticRole::Severity, record);
  if (fields & kComponentBit)
    addHeadSpanField(text, shift, u"component", head.logger, SemanticRole::Logger, record);
  if (fields & kThreadBit)
    addHeadSpanField(text, shift, u"thread", head.thread, SemanticRole::Thread, record);
  for (std::size_t i = 0; i < head.contextCount; ++i) {
    if (fields & (kFirstContextBit << i))
      addHeadSpanField(text, shift, kContextNames[i], head.contexts[i], SemanticRole::None, record);
  }
}

}  // namespace

std::uint32_t headFieldBit(std::u16string_view name) {
  constexpr std::u16string_view kNames[] = {u"timestamp", u"level", u"component", u"thread"};
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    if (sameWordNoCase(kNames[i], name)) return 1u << i;
  }
  for (std::size_t i = 0; i < kMaxHeadContexts; ++i) {
    if (sameWordNoCase(kContextNames[i], name)) return kFirstContextBit << i;
  }
  return 0;
}

bool addWantedHeadFields(std::u16string_view line, const LineHead& head, std::uint32_t wanted,
                         ParsedRecord& record) {
  if ((headFieldsOf(head) & wanted) != wanted) return false;
  addHeadSpanFields(line, 0, head, wanted, record);
  return true;
}

std::size_t addHeadFields(std::u16string_view text, std::size_t lineBegin, std::size_t lineEnd,
                          ParsedRecord& record, const FormatContext& context, const LineHead* known) {
  lineBegin = std::min(lineBegin, text.size());
  lineEnd = std::clamp(lineEnd, lineBegin, text.size());
  const LineHead head = known ? *known : context.lineHead(text.substr(lineBegin, lineEnd - lineBegin));
  addHeadSpanFields(text, lineBegin, head, kEveryHeadField, record);
  return lineBegin + std::min<std::size_t>(head.messageStart, lineEnd - lineBegin);
}

}  // namespace qv
