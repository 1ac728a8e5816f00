#include "formats/families/LineRecognisers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>

#include "core/base/CpuFeatures.h"
#include "core/base/Narrow.h"
#include "core/text/find/CharClass.h"
#include "core/text/find/FindText.h"
#include "formats/families/LayoutLearning.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace qv {

namespace {

constexpr std::size_t kTimestampBracketLimit = 50;
constexpr std::size_t kLevelTokenLimit = 16;
constexpr std::size_t kLoggerTokenLimit = 200;
constexpr std::size_t kExtraTokenLimit = 64;
constexpr std::size_t kTimestampRunLimit = 64;
constexpr std::size_t kLevelStartLimit = 47;
constexpr std::size_t kLevelEndLimit = 56;
constexpr std::size_t kBareLevelEndLimit = 9;
constexpr std::size_t kScriptTraceCut = 4096;
constexpr std::size_t kReservedSampleLines = 256;
constexpr std::size_t kLoadArrowLimit = 256;
constexpr std::size_t kMaxCountUnits = 40;  // the longest grouped whole number read

constexpr std::u16string_view kMonths[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                           u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

constexpr std::u16string_view kBracketLevels[] = {
    u"TRACE", u"TRC",         u"VERBOSE", u"VRB",      u"DEBUG", u"DBG",     u"INFO",
    u"INF",   u"INFORMATION", u"NOTICE",  u"WARN",     u"WRN",   u"WARNING", u"ERROR",
    u"ERR",   u"FATAL",       u"FTL",     u"CRITICAL", u"CRIT",  u"CRT",
};

constexpr std::u16string_view kHeaderLevels[] = {u"FATAL",   u"CRITICAL", u"ERROR",  u"ERR",
                                                 u"WARNING", u"WARN",     u"NOTICE", u"INFO",
                                                 u"DEBUG",   u"TRACE",    u"VERBOSE"};
// Windows servicing and setup logs write the level capitalised ("2024-03-01 10:00:00, Warning  CBS ...").
constexpr std::u16string_view kTitleHeaderLevels[] = {u"Fatal",   u"Critical", u"Error",  u"Err",
                                                      u"Warning", u"Warn",     u"Notice", u"Info",
                                                      u"Debug",   u"Trace",    u"Verbose"};
static_assert(std::size(kTitleHeaderLevels) == std::size(kHeaderLevels));

// For each capital letter, the indices of the words of both lists (the title-case list following the
// upper-case one) that begin with it, ascending, padded with an index past both lists.
constexpr std::size_t kLevelInitialSlots = 4;
constexpr std::uint8_t kNoLevelIndex = 0xFF;
using LevelsByInitial = std::array<std::array<std::uint8_t, kLevelInitialSlots>, 26>;

constexpr LevelsByInitial makeLevelsByInitial() {
  LevelsByInitial table{};
  for (auto& slots : table) slots.fill(kNoLevelIndex);
  constexpr std::size_t kWords = std::size(kHeaderLevels);
  for (std::size_t index = 0; index < 2 * kWords; ++index) {
    const char16_t initial = index < kWords ? kHeaderLevels[index][0] : kTitleHeaderLevels[index - kWords][0];
    auto& slots = table[initial - u'A'];
    std::size_t free = 0;
    while (slots[free] != kNoLevelIndex) ++free;
    slots[free] = static_cast<std::uint8_t>(index);
  }
  return table;
}

constexpr LevelsByInitial kLevelsByInitial = makeLevelsByInitial();

// Each word of both lists as the eight bytes it starts, so that one load and one compare try it.
struct PackedLevel {
  std::uint64_t bits = 0;
  std::uint64_t mask = 0;
  std::uint8_t length = 0;
};
constexpr std::size_t kPackedLevelUnits = 8;

constexpr std::array<PackedLevel, 2 * std::size(kHeaderLevels)> kPackedLevels = [] {
  std::array<PackedLevel, 2 * std::size(kHeaderLevels)> packed{};
  constexpr std::size_t kWords = std::size(kHeaderLevels);
  for (std::size_t index = 0; index < packed.size(); ++index) {
    const std::u16string_view word =
        index < kWords ? kHeaderLevels[index] : kTitleHeaderLevels[index - kWords];
    for (std::size_t i = 0; i < word.size(); ++i) {
      packed[index].bits |= std::uint64_t{word[i]} << (8 * i);
      packed[index].mask |= std::uint64_t{0xFF} << (8 * i);
    }
    packed[index].length = static_cast<std::uint8_t>(word.size());
  }
  return packed;
}();
static_assert(std::all_of(std::begin(kHeaderLevels), std::end(kHeaderLevels),
                          [](std::u16string_view w) { return w.size() <= kPackedLevelUnits; }));

// The recognisers of a line's head read UTF-16 text, or the bytes of a line that is ASCII alone (where
// every byte is the unit it decodes to), so that a scan can frame such lines without decoding them.
template <class Char>
using TextOf = std::basic_string_view<Char>;

constexpr std::size_t kNowhere = std::u16string_view::npos;

// Sets of ASCII characters as bits, for the tests made at every head.
constexpr std::array<std::uint64_t, 2> asciiSet(std::string_view chars) {
  std::array<std::uint64_t, 2> bits{};
  for (const char c : chars) bits[static_cast<unsigned char>(c) >> 6] |= std::uint64_t{1} << (c & 63);
  return bits;
}

constexpr bool inAsciiSet(const std::array<std::uint64_t, 2>& set, char16_t c) {
  return c < 128 && ((set[c >> 6] >> (c & 63)) & 1) != 0;
}

// The eight units from `at` as bytes, zero past the end; a unit past ASCII reads as 0x80, which no level
// word holds.
template <class Char>
std::uint64_t eightUnitsAt(TextOf<Char> text, std::size_t at) {
  if constexpr (sizeof(Char) == 1 && std::endian::native == std::endian::little) {
    if (at + kPackedLevelUnits <= text.size()) {
      std::uint64_t units = 0;
      std::memcpy(&units, text.data() + at, kPackedLevelUnits);
      return units;
    }
  }
#if defined(__SSE2__) && defined(__x86_64__)
  if constexpr (sizeof(Char) == 2) {
    // Packed with saturation: a unit past 0xFF becomes 0x00 or 0xFF, no letter of a level word either.
    if (at + kPackedLevelUnits <= text.size()) {
      const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
      return static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(units, _mm_setzero_si128())));
    }
  }
#endif
  std::uint64_t units = 0;
  const std::size_t count = std::min(kPackedLevelUnits, text.size() - std::min(at, text.size()));
  for (std::size_t i = 0; i < count; ++i) {
    const auto unit = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Char>>(text[at + i]));
    units |= std::uint64_t{unit < 0x80 ? unit : 0x80u} << (8 * i);
  }
  return units;
}

#if defined(__SSE2__)
// Sixteen units from `at` as bytes: UTF-16 units are packed with saturation, so that one past 0xFF becomes
// 0x00 or 0xFF, which none of the character sets read here holds.
template <class Char>
__m128i sixteenUnitsAt(TextOf<Char> text, std::size_t at) {
  const auto* units = reinterpret_cast<const __m128i*>(text.data() + at);
  if constexpr (sizeof(Char) == 1) {
    return _mm_loadu_si128(units);
  } else {
    return _mm_packus_epi16(_mm_loadu_si128(units), _mm_loadu_si128(units + 1));
  }
}

// Bytes of `v` in [lo, hi], as 0xFF.
inline __m128i bytesInRange(__m128i v, char lo, char hi) {
  return _mm_cmpeq_epi8(_mm_min_epu8(_mm_max_epu8(v, _mm_set1_epi8(lo)), _mm_set1_epi8(hi)), v);
}
#endif

template <class Char>
bool equalsAsciiNoCase(TextOf<Char> text, std::u16string_view upperWord) {
  if (text.size() != upperWord.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (upperAsciiUnit(text[i]) != upperWord[i]) return false;
  }
  return true;
}

template <class Char>
bool startsWithUnits(TextOf<Char> text, std::u16string_view word) {
  return text.size() >= word.size() && std::equal(word.begin(), word.end(), text.begin());
}

template <class Char>
bool startsWithMonth(TextOf<Char> text) {
  return std::any_of(std::begin(kMonths), std::end(kMonths),
                     [&](std::u16string_view m) { return startsWithUnits(text, m); });
}

template <class Char>
bool isTwoDigits(TextOf<Char> text, std::size_t at) {
  return at + 1 < text.size() && isAsciiDigit(text[at]) && isAsciiDigit(text[at + 1]);
}

template <class Char>
bool startsWithIsoDateOf(TextOf<Char> text) {
  if (text.size() <= 9) return false;
  auto dash = [](char16_t c) { return c == u'-' || c == u'/'; };
  return isTwoDigits(text, 0) && isTwoDigits(text, 2) && dash(text[4]) && isTwoDigits(text, 5) &&
         dash(text[7]) && isTwoDigits(text, 8);
}

// A date or a time of day at the start: the timestamps whose run of timestamp characters opens the line.
template <class Char>
bool startsWithDateOrClockOf(TextOf<Char> text) {
  if (startsWithIsoDateOf(text)) return true;
  return text.size() > 7 && isTwoDigits(text, 0) && text[2] == u':' && isTwoDigits(text, 3) &&
         text[5] == u':' && isTwoDigits(text, 6);
}

template <class Char>
bool startsWithTimestampOf(TextOf<Char> text) {
  if (!text.empty() && text[0] == u'[') text.remove_prefix(1);
  if (startsWithDateOrClockOf(text)) return true;
  return text.size() > 6 && startsWithMonth(text) && text[3] == u' ';
}

template <class Char>
std::size_t skipBlanksOf(TextOf<Char> text, std::size_t pos) {
  while (pos < text.size() && isSpaceOrTab(text[pos])) ++pos;
  return pos;
}

// A token "[" ... "]" starting at `open` whose content is at most `limit` units and holds no "[".
// Gives the position of the "]" or npos.
template <class Char>
std::size_t closeOfToken(TextOf<Char> text, std::size_t open, std::size_t limit, bool refuseWhite) {
  if (open >= text.size() || text[open] != u'[') return kNowhere;
  std::size_t end = std::min(text.size(), open + 1 + limit + 1);
  for (std::size_t i = open + 1; i < end; ++i) {
    const char16_t c = static_cast<char16_t>(text[i]);
    if (c == u']') return i;
    if (c == u'[' || (refuseWhite && isAsciiSpace(c))) return kNowhere;
  }
  return kNowhere;
}

template <class Char>
TextSpan trimmedSpaces(TextOf<Char> text, std::size_t begin, std::size_t end) {
  while (begin < end && text[begin] == u' ') ++begin;
  while (end > begin && text[end - 1] == u' ') --end;
  return {u32(begin), u32(end)};
}

bool isPrefixTimestampChar(char16_t c) {
  if (isAsciiDigit(c)) return true;
  switch (c) {
    case u' ':
    case u'+':
    case u',':
    case u'-':
    case u'.':
    case u'/':
    case u':':
    case u'C':
    case u'T':
    case u'U':
    case u'Z':
      return true;
    default:
      return false;
  }
}

// The characters of a logger name: a logger is read on every head.
constexpr std::array<std::uint64_t, 2> kLoggerChars =
    asciiSet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789$+-./<>_`");

bool isLoggerChar(char16_t c) {
  return inAsciiSet(kLoggerChars, c);
}

// The characters of a timestamp run: the run is read at every line's start.
constexpr std::array<std::uint64_t, 2> kRunTimestampChars = asciiSet("0123456789+,-./:TZ");

bool isRunTimestampChar(char16_t c) {
  return inAsciiSet(kRunTimestampChars, c);
}

constexpr std::array<std::uint64_t, 2> kLevelLeads = asciiSet("\t (-:[|");
constexpr std::array<std::uint64_t, 2> kLevelTrails = asciiSet("\t )-:]|");

bool isLevelLead(char16_t c) {
  return inAsciiSet(kLevelLeads, c);
}

bool isLevelTrail(char16_t c) {
  return inAsciiSet(kLevelTrails, c);
}

bool isAfterLevelSeparator(char16_t c) {
  return c == u' ' || c == u'-' || c == u':' || c == u']' || c == u'|';
}

#if defined(__SSE2__)
// Bit i: the unit at `at` + i is a capital after a lead, a place where a level word may begin. Needs a unit
// before `at` and sixteen from it.
template <class Char>
std::uint32_t levelPlacesAt(TextOf<Char> text, std::size_t at) {
  const __m128i units = sixteenUnitsAt(text, at);
  const __m128i before = sixteenUnitsAt(text, at - 1);
  const auto is = [&before](char c) { return _mm_cmpeq_epi8(before, _mm_set1_epi8(c)); };
  const __m128i leads =
      _mm_or_si128(_mm_or_si128(_mm_or_si128(is('\t'), is(' ')), _mm_or_si128(is('('), is('-'))),
                   _mm_or_si128(_mm_or_si128(is(':'), is('[')), is('|')));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_and_si128(bytesInRange(units, 'A', 'Z'), leads)));
}
#endif

// Finds a level word of the header analysis beginning in [from, lastBegin] and ending by `endLimit`: of
// the words in list order the first with an occurrence between a lead and a trail, at its first such
// occurrence, into `out` when given. Every word begins with a capital letter after a lead, so only those
// places are tried.
template <class Char>
bool findHeaderLevel(TextOf<Char> text, std::size_t from, std::size_t lastBegin, std::size_t endLimit,
                     TextSpan* out) {
  // A word must end by `endLimit`: searching past it would cost a scan of the whole line per word.
  const TextOf<Char> head = text.substr(0, std::min({text.size(), endLimit, kLevelEndLimit}));
  constexpr std::size_t kWords = std::size(kHeaderLevels);
  // The places in order, each with the first word of the two lists that occurs there and comes before
  // the best found so far: the best word at its first place, as the lists' order asks.
  std::size_t best = 2 * kWords;
  std::size_t bestAt = 0;
  for (std::size_t at = from; at <= lastBegin && at < head.size() && best > 0; ++at) {
#if defined(__SSE2__)
    // Past the units that are no place, sixteen at a time: a head's time holds none.
    if (at > 0 && at + 16 <= text.size()) {
      const std::uint32_t places = levelPlacesAt(text, at);
      if (places == 0) {
        at += 15;
        continue;
      }
      at += static_cast<std::size_t>(__builtin_ctz(places));
      if (at > lastBegin || at >= head.size()) break;
    }
#endif
    const auto initial = static_cast<std::make_unsigned_t<Char>>(head[at]);
    if (initial < u'A' || initial > u'Z' || (at > 0 && !isLevelLead(text[at - 1]))) continue;
    const std::uint64_t units = eightUnitsAt(text, at);
    // Only the words that begin with this letter, in list order.
    for (const std::uint8_t index : kLevelsByInitial[initial - u'A']) {
      if (index >= best) break;
      const PackedLevel& word = kPackedLevels[index];
      const std::size_t end = at + word.length;
      if (((units ^ word.bits) & word.mask) != 0 || end > head.size()) continue;
      if (end < text.size() && !isLevelTrail(text[end])) continue;
      // Without `out` only whether there is a level is asked: the first one found answers it.
      if (!out) return true;
      best = index;
      bestAt = at;
      break;
    }
  }
  if (best == 2 * kWords) return false;
  *out = {u32(bestAt), u32(bestAt + kPackedLevels[best].length)};
  return true;
}

bool endsWithWord(std::u16string_view text, std::u16string_view word) {
  return text.ends_with(word);
}

// Where the run of logger characters from `pos` ends, at `limit` at the latest; sixteen units at a time,
// as a logger is read on every head read whole.
std::size_t loggerRunEnd(std::u16string_view text, std::size_t pos, std::size_t limit) {
#if defined(__SSE2__)
  while (pos + 16 <= limit) {
    const __m128i v = sixteenUnitsAt(text, pos);
    // Letters either way round, "-./0123456789", and "$+<>_`".
    const __m128i letters = bytesInRange(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 'z');
    const auto is = [&v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    const __m128i marks =
        _mm_or_si128(_mm_or_si128(_mm_or_si128(is('$'), is('+')), _mm_or_si128(is('<'), is('>'))),
                     _mm_or_si128(is('_'), is('`')));
    const __m128i run = _mm_or_si128(_mm_or_si128(letters, bytesInRange(v, '-', '9')), marks);
    const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(run));
    if (mask != 0xFFFF) return pos + static_cast<std::size_t>(__builtin_ctz(~mask));
    pos += 16;
  }
#endif
  while (pos < limit && isLoggerChar(text[pos])) ++pos;
  return pos;
}

// The first "[" or "]" from `pos`, or `limit`.
std::size_t bracketFrom(std::u16string_view text, std::size_t pos, std::size_t limit) {
#if defined(__SSE2__)
  while (pos + 8 <= limit) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
    const __m128i brackets =
        _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(u'[')), _mm_cmpeq_epi16(v, _mm_set1_epi16(u']')));
    const auto found = static_cast<std::uint32_t>(_mm_movemask_epi8(brackets));
    if (found != 0) return pos + static_cast<std::size_t>(__builtin_ctz(found)) / 2;
    pos += 8;
  }
#endif
  while (pos < limit && text[pos] != u']' && text[pos] != u'[') ++pos;
  return pos;
}

// A logger after the level: "[name]" or a dotted name, each followed by a space. Gives the position
// after the logger (before its spaces) or npos.
std::size_t readHeaderLogger(std::u16string_view text, std::size_t pos, TextSpan& logger) {
  if (pos >= text.size()) return std::u16string_view::npos;
  if (text[pos] == u'[') {
    const std::size_t i = loggerRunEnd(text, pos + 1, std::min(text.size(), pos + 1 + kLoggerTokenLimit));
    if (i == pos + 1 || i >= text.size() || text[i] != u']') return std::u16string_view::npos;
    logger = {u32(pos + 1), u32(i)};
    return i + 1;
  }
  if (!isAsciiLetter(text[pos])) return std::u16string_view::npos;
  std::size_t i = loggerRunEnd(text, pos, std::min(text.size(), pos + kLoggerTokenLimit));
  std::u16string_view name = text.substr(pos, i - pos);
  char16_t last = name.back();
  if (name.find(u'.') == std::u16string_view::npos || !(isAsciiLetter(last) || isAsciiDigit(last)) ||
      endsWithWord(name, u"Exception") || endsWithWord(name, u"Error")) {
    return std::u16string_view::npos;
  }
  logger = {u32(pos), u32(i)};
  if (i < text.size() && text[i] == u':') ++i;
  return i;
}

// "[thread] dotted.Logger": the bracket names the thread (spaces allowed) when a dotted logger follows it;
// moves `pos` to that logger and gives readHeaderLogger's reading of it. A bracket without one is left
// for the logger reading (npos).
std::size_t readHeaderThread(std::u16string_view text, std::size_t& pos, LineHeader& header,
                             TextSpan& logger) {
  constexpr std::size_t kNoThread = std::u16string_view::npos;
  if (pos >= text.size() || text[pos] != u'[') return kNoThread;
  const std::size_t limit = std::min(text.size(), pos + 1 + kLoggerTokenLimit);
  const std::size_t close = bracketFrom(text, pos + 1, limit);
  if (close >= limit || text[close] != u']' || close == pos + 1) return kNoThread;
  std::size_t next = close + 1;
  while (next < text.size() && text[next] == u' ') ++next;
  if (next < text.size() && text[next] == u'[') return kNoThread;  // two brackets: the logger reading decides
  const std::size_t after = readHeaderLogger(text, next, logger);
  if (next == close + 1 || after == std::u16string_view::npos || after >= text.size() || text[after] != u' ')
    return kNoThread;
  header.hasThread = true;
  header.thread = {u32(pos + 1), u32(close)};
  pos = next;
  return after;
}

// Where the timestamp run from `pos` ends, at `limit` at the latest: it takes timestamp characters, and a
// space before a digit. Units are read 16 at a time, as every head line's run is.
template <class Char>
std::size_t timestampRunEnd(TextOf<Char> text, std::size_t pos, std::size_t limit) {
#if defined(__SSE2__)
  {
    // The 16 units from `pos` and the unit after each, for the space rule.
    while (pos < limit && pos + 17 <= text.size()) {
      const __m128i v = sixteenUnitsAt(text, pos);
      const __m128i next = sixteenUnitsAt(text, pos + 1);
      const __m128i marks =
          _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('T')), _mm_cmpeq_epi8(v, _mm_set1_epi8('Z')));
      const __m128i spaces =
          _mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), bytesInRange(next, '0', '9'));
      // "+,-./0123456789:" is one range.
      const __m128i run = _mm_or_si128(_mm_or_si128(bytesInRange(v, '+', ':'), marks), spaces);
      const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(run));
      if (mask != 0xFFFF) return std::min(limit, pos + static_cast<std::size_t>(__builtin_ctz(~mask)));
      pos += 16;
    }
    if (pos >= limit) return limit;
  }
#endif
  while (pos < limit) {
    const char16_t c = static_cast<char16_t>(text[pos]);
    if (!isRunTimestampChar(c) && !(c == u' ' && pos + 1 < text.size() && isAsciiDigit(text[pos + 1]))) break;
    ++pos;
  }
  return pos;
}

// The timestamp run and the level of a header without a bracketed prefix, which decide `complete`;
// gives the end of the run. Without `levelPlace` only whether there is a level is read: the first word
// found answers it, where the level's place is the first word of the list's order.
template <class Char>
std::size_t readHeaderTimeAndLevel(TextOf<Char> text, LineHeader& header, bool levelPlace = true) {
  const std::size_t start = (!text.empty() && text[0] == u'[') ? 1 : 0;
  std::size_t runEnd = timestampRunEnd(text, start, std::min(text.size(), start + kTimestampRunLimit));
  // The run takes punctuation after the time too ("10:00:00, Warning"); it is no part of the time.
  while (runEnd > start && !isAsciiDigit(text[runEnd - 1]) && text[runEnd - 1] != u'Z') --runEnd;
  if (runEnd - start > 5) {
    header.hasTimestamp = true;
    header.timestamp = {u32(start), u32(runEnd)};
  }

  TextSpan* const level = levelPlace ? &header.level : nullptr;
  header.hasLevel = header.hasTimestamp
                        ? findHeaderLevel(text, runEnd, kLevelStartLimit, kLevelEndLimit, level)
                        : findHeaderLevel(text, start, start, kBareLevelEndLimit + start, level);
  header.complete = header.hasTimestamp && header.hasLevel && startsWithTimestampOf(text);
  return runEnd;
}

// Past the bracket that closes a bracketed time, the blanks, and a lone "-", ":" or "|" with its blanks.
std::size_t messageAfterTimestamp(std::u16string_view text, std::size_t pos, bool bracketed) {
  if (bracketed && pos < text.size() && text[pos] == u']') ++pos;
  pos = skipBlanks(text, pos);
  if (pos + 1 < text.size() && (text[pos] == u'-' || text[pos] == u':' || text[pos] == u'|') &&
      isSpaceOrTab(text[pos + 1])) {
    pos = skipBlanks(text, pos + 1);
  }
  return std::min(pos, text.size());
}

bool isCountSeparator(char16_t c) {
  return c == u',' || c == u' ' || c == u'\u00A0' || c == u'\u202F';
}

// The length of the whole number at the start of `text`, digits grouped by threes as the writer's locale
// has it ("1,234", "1 234", with U+00A0 or U+202F); 0 when none is there. Commas are read as the other
// separators, and a group that breaks the rule ends the number before its separator.
std::size_t groupedCountLength(std::u16string_view text) {
  std::size_t run = 0;
  while (run < text.size() && run < kMaxCountUnits &&
         (isAsciiDigit(text[run]) || isCountSeparator(text[run]))) {
    ++run;
  }
  char16_t units[kMaxCountUnits];
  for (std::size_t i = 0; i < run; ++i) units[i] = text[i] == u',' ? u' ' : text[i];
  for (std::size_t end = run; end > 0; --end) {
    const bool cutsGroup =
        end < run ? !isCountSeparator(units[end]) : end < text.size() && isAsciiDigit(text[end]);
    if (!isAsciiDigit(units[end - 1]) || cutsGroup) continue;
    if (parseGroupedInteger(std::u16string_view(units, end))) return end;
  }
  return 0;
}

#if defined(__x86_64__)
// The first CR or LF from `pos`, sixteen units a step, while sixteen remain; where the steps stopped
// otherwise. Each probe of each file splits two or three samples of some 100 lines.
__attribute__((target("avx2"))) std::size_t lineBreakWide(std::u16string_view text, std::size_t pos) {
  const __m256i lf = _mm256_set1_epi16(u'\n');
  const __m256i cr = _mm256_set1_epi16(u'\r');
  for (; pos + 16 <= text.size(); pos += 16) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + pos));
    const auto mask = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi16(v, lf), _mm256_cmpeq_epi16(v, cr))));
    if (mask != 0) return pos + static_cast<std::size_t>(__builtin_ctz(mask)) / 2;
  }
  return pos;
}
#endif

}  // namespace

std::vector<std::u16string_view> splitSampleLines(std::u16string_view text, std::size_t maxLines,
                                                  bool skipFirst) {
  std::vector<std::u16string_view> lines;
  // Room for a sample's usual count at once: each probe of each file splits two or three samples.
  lines.reserve(std::min(maxLines, kReservedSampleLines));
  std::size_t pos = 0;
  bool dropping = skipFirst;
  while (pos < text.size() && lines.size() < maxLines) {
    // Sixteen units at a time where the processor can, then eight, then a plain loop: find_first_of
    // tries each unit against the whole set.
    std::size_t end = pos;
#if defined(__x86_64__)
    if (cpuHasAvx2()) end = lineBreakWide(text, end);
#endif
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi16(u'\n');
    const __m128i cr = _mm_set1_epi16(u'\r');
    for (; end + 8 <= text.size(); end += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + end));
      const auto mask = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, lf), _mm_cmpeq_epi16(v, cr))));
      if (mask != 0) {
        end += static_cast<std::size_t>(__builtin_ctz(mask)) / 2;
        break;
      }
    }
#endif
    while (end < text.size() && text[end] != u'\n' && text[end] != u'\r') ++end;
    if (dropping) {
      dropping = false;
      if (end == text.size()) break;  // the whole text is one partial line
    } else if (end > pos) {
      lines.push_back(text.substr(pos, end - pos));
    }
    pos = end + 1;
    if (end < text.size() && text[end] == u'\r' && pos < text.size() && text[pos] == u'\n') ++pos;
  }
  return lines;
}

bool startsWithIsoDate(std::u16string_view text) {
  return startsWithIsoDateOf(text);
}

bool startsWithTimestamp(std::u16string_view text) {
  return startsWithTimestampOf(text);
}

bool startsWithTimestamp(std::string_view asciiText) {
  return startsWithTimestampOf(asciiText);
}

bool isTimeOfDay(std::u16string_view text) {
  text = trimSpaceTabOrCr(text);
  if (text.size() != 8 || text[2] != u':' || text[5] != u':') return false;
  if (!isTwoDigits(text, 0) || !isTwoDigits(text, 3) || !isTwoDigits(text, 6)) return false;
  auto number = [&](std::size_t at) { return (text[at] - u'0') * 10 + (text[at + 1] - u'0'); };
  return number(0) <= 23 && number(3) <= 59 && number(6) <= 59;
}

bool isBsdSyslogHeader(std::u16string_view text) {
  if (!text.empty() && text[0] == u'<') {
    std::size_t close = text.find(u'>');
    if (close == std::u16string_view::npos || close > 4) return false;
    text.remove_prefix(close + 1);
  }
  return text.size() > 16 && startsWithMonth(text) && text[3] == u' ' && text[6] == u' ' && text[9] == u':' &&
         text[12] == u':' && text[15] == u' ';
}

bool recognizeRequestLine(std::u16string_view text) {
  return text.starts_with(u"GET ") || text.starts_with(u"POST ") || text.starts_with(u"HTTP/");
}

namespace {

// The bracketed time and level that open a line ("[time] [LEVEL]"): gives the level's closing bracket, or
// kNowhere when the line does not open so.
template <class Char>
std::size_t readBracketedTimeAndLevel(TextOf<Char> text, TextSpan& stamp, TextSpan& level) {
  if (text.empty() || text[0] != u'[') return kNowhere;
  std::size_t close = closeOfToken(text, 0, kTimestampBracketLimit - 2, false);
  if (close == kNowhere) return kNowhere;
  stamp = trimmedSpaces(text, 1, close);
  TextOf<Char> stampText = text.substr(stamp.begin, stamp.end - stamp.begin);
  if (stampText.size() <= 7 || !startsWithTimestampOf(stampText) ||
      !std::all_of(stampText.begin(), stampText.end(), isPrefixTimestampChar)) {
    return kNowhere;
  }
  std::size_t pos = skipBlanksOf(text, close + 1);
  std::size_t levelClose = closeOfToken(text, pos, kLevelTokenLimit, false);
  if (levelClose == kNowhere) return kNowhere;
  level = trimmedSpaces(text, pos + 1, levelClose);
  TextOf<Char> levelText = text.substr(level.begin, level.end - level.begin);
  if (!std::any_of(std::begin(kBracketLevels), std::end(kBracketLevels),
                   [&](std::u16string_view w) { return equalsAsciiNoCase(levelText, w); })) {
    return kNowhere;
  }
  return levelClose;
}

// readHeaderTimeAndLevel's `complete` without reading the timestamp run, which nearly every line of a log
// opens with. Led by a month the run is empty, so no time; led by a date or a time of day it is longer
// than five units, and it never holds the place of a level word: a run takes no capital but T and Z, and
// the R of "TRACE" or "Trace" ends it with the T trimmed off. The level is then any level word by the
// 48th unit.
template <class Char>
bool freeHeaderCompleteOf(TextOf<Char> text) {
  const std::size_t start = (!text.empty() && text[0] == u'[') ? 1 : 0;
  return startsWithDateOrClockOf(text.substr(start)) &&
         findHeaderLevel(text, start, kLevelStartLimit, kLevelEndLimit, nullptr);
}

#if defined(__SSE2__)
// A line this long is read by whole loads alone: its first 64 bytes hold the date, every place a level
// word may begin and the eight bytes from each.
constexpr std::size_t kWholeLoadsLine = 64;

// isLevelLead and isLevelTrail by byte: one load for each long head.
constexpr auto kLevelLeadBytes = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 128; ++c) table[c] = inAsciiSet(kLevelLeads, static_cast<char16_t>(c));
  return table;
}();
constexpr auto kLevelTrailBytes = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 128; ++c) table[c] = inAsciiSet(kLevelTrails, static_cast<char16_t>(c));
  return table;
}();

// The words of each initial as kLevelsByInitial lists them, packed in place, a slot without a word
// packed as one that no text of that initial matches (its first byte NUL), so that every slot can be
// tried without a branch.
constexpr auto kPackedLevelsByInitial = [] {
  std::array<std::array<PackedLevel, kLevelInitialSlots>, 26> table{};
  for (std::size_t initial = 0; initial < table.size(); ++initial) {
    for (std::size_t slot = 0; slot < kLevelInitialSlots; ++slot) {
      const std::uint8_t index = kLevelsByInitial[initial][slot];
      table[initial][slot] = index == kNoLevelIndex ? PackedLevel{0, 0xFF, 0} : kPackedLevels[index];
    }
  }
  return table;
}();

// Whether a level word begins at `at` (1 to kLevelStartLimit) of a line of at least kWholeLoadsLine bytes:
// a capital after a lead, the word, then a trail. The lines of a log change level from one to the next,
// so which word of an initial matches is not predicted: every slot is tried, each on loads of its own.
inline bool longLineLevelAt(std::string_view text, std::size_t at) {
  const auto initial = static_cast<unsigned char>(text[at]);
  if (initial < 'A' || initial > 'Z' || !kLevelLeadBytes[static_cast<unsigned char>(text[at - 1])])
    return false;
  std::uint64_t units = 0;
  std::memcpy(&units, text.data() + at, kPackedLevelUnits);
  if constexpr (std::endian::native == std::endian::big) units = eightUnitsAt(text, at);
  const auto& words = kPackedLevelsByInitial[initial - 'A'];
  // Every word ends by the 56th unit (kLevelEndLimit) from a place by the 47th, inside the line.
  const auto matches = [&](const PackedLevel& word) {
    return static_cast<unsigned>(((units ^ word.bits) & word.mask) == 0) &
           static_cast<unsigned>(kLevelTrailBytes[static_cast<unsigned char>(text[at + word.length])]);
  };
  static_assert(kLevelInitialSlots == 4);
  return ((matches(words[0]) | matches(words[1])) | (matches(words[2]) | matches(words[3]))) != 0;
}

// freeHeaderCompleteOf of a line of at least kWholeLoadsLine bytes that does not open with "[", as almost
// every head of a log is: the date or the time found by the masks of its first sixteen bytes, the capitals
// by three masks, and at each capital after a lead the words by their initial and one load. Nearly every
// line is a head, so the yes must be as cheap as the no.
inline bool longAsciiHeaderComplete(std::string_view text) {
  const auto* bytes = reinterpret_cast<const __m128i*>(text.data());
  const __m128i first = _mm_loadu_si128(bytes);
  const auto digits = static_cast<std::uint32_t>(_mm_movemask_epi8(bytesInRange(first, '0', '9')));
  const auto dashes = static_cast<std::uint32_t>(_mm_movemask_epi8(
      _mm_or_si128(_mm_cmpeq_epi8(first, _mm_set1_epi8('-')), _mm_cmpeq_epi8(first, _mm_set1_epi8('/')))));
  const auto colons =
      static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(first, _mm_set1_epi8(':'))));
  // "dddd-dd-dd" (or with "/"), else "dd:dd:dd".
  constexpr std::uint32_t kDateDigits = 0b11'0110'1111;
  constexpr std::uint32_t kDateDashes = 0b1001'0000;
  constexpr std::uint32_t kClockDigits = 0b1101'1011;
  constexpr std::uint32_t kClockColons = 0b10'0100;
  const bool date = (digits & kDateDigits) == kDateDigits && (dashes & kDateDashes) == kDateDashes;
  const bool clock = (digits & kClockDigits) == kClockDigits && (colons & kClockColons) == kClockColons;
  if (!date && !clock) return false;
  // The lines of one log put their level in one column: the place of the last level found is tried
  // before the masks of every place. A level at any place answers, so one found there answers as the
  // search of them all would.
  thread_local std::size_t lastLevelPlace = 0;
  if (lastLevelPlace != 0 && longLineLevelAt(text, lastLevelPlace)) return true;
  // The capitals of units 1 to 47 (kLevelStartLimit) that do not follow a digit (as the T and the Z of a
  // time do), the first unit being a digit.
  const auto maskOf = [](__m128i v, char lo, char hi) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(bytesInRange(v, lo, hi))));
  };
  const __m128i second = _mm_loadu_si128(bytes + 1);
  const __m128i third = _mm_loadu_si128(bytes + 2);
  const std::uint64_t capitals =
      maskOf(first, 'A', 'Z') | maskOf(second, 'A', 'Z') << 16 | maskOf(third, 'A', 'Z') << 32;
  const std::uint64_t afterDigits = (digits | maskOf(second, '0', '9') << 16 | maskOf(third, '0', '9') << 32)
                                    << 1;
  std::uint64_t places =
      capitals & ~afterDigits & ((std::uint64_t{1} << (kLevelStartLimit + 1)) - 1) & ~std::uint64_t{1};
  while (places != 0) {
    const std::size_t at = static_cast<std::size_t>(__builtin_ctzll(places));
    places &= places - 1;
    if (longLineLevelAt(text, at)) {
      lastLevelPlace = at;
      return true;
    }
  }
  return false;
}
static_assert(kLevelStartLimit + kPackedLevelUnits <= kLevelEndLimit && kLevelEndLimit < kWholeLoadsLine);
#endif

template <class Char>
bool lineHeaderCompleteOf(TextOf<Char> text) {
  TextSpan stamp;
  TextSpan level;
  if (!text.empty() && text[0] == u'[' && readBracketedTimeAndLevel(text, stamp, level) != kNowhere)
    return true;
  return freeHeaderCompleteOf(text);
}

// The other lines, apart: the test of a long line then saves no registers for them.
[[gnu::noinline]] bool shortOrBracketedHeaderComplete(std::string_view text) {
  return lineHeaderCompleteOf(text);
}

}  // namespace

BracketedPrefix parseBracketedPrefix(std::u16string_view text, std::size_t maxExtras) {
  BracketedPrefix result;
  TextSpan stamp;
  TextSpan level;
  const std::size_t levelClose = readBracketedTimeAndLevel(text, stamp, level);
  if (levelClose == kNowhere) return result;
  result.matched = true;
  result.timestamp = stamp;
  result.level = level;
  std::size_t pos = levelClose + 1;
  result.messageStart = u32(skipBlanks(text, pos));

  std::size_t loggerOpen = skipBlanks(text, pos);
  std::size_t loggerClose = closeOfToken(text, loggerOpen, kLoggerTokenLimit, true);
  if (loggerClose == std::u16string_view::npos || loggerClose == loggerOpen + 1) return result;
  result.hasLogger = true;
  result.logger = {u32(loggerOpen + 1), u32(loggerClose)};
  pos = loggerClose + 1;

  std::size_t keep = std::min(maxExtras, kMaxPrefixExtras);
  while (result.extraCount < kMaxPrefixExtras) {
    std::size_t open = skipBlanks(text, pos);
    std::size_t extraClose = closeOfToken(text, open, kExtraTokenLimit, true);
    if (extraClose == std::u16string_view::npos || extraClose + 1 >= text.size() ||
        !isSpaceOrTab(text[extraClose + 1])) {
      break;
    }
    if (result.extraCount < keep) result.extras[result.extraCount] = {u32(open + 1), u32(extraClose)};
    ++result.extraCount;
    pos = extraClose + 1;
  }
  result.messageStart = u32(skipBlanks(text, pos));
  return result;
}

bool lineHeaderComplete(std::u16string_view text) {
  return lineHeaderCompleteOf(text);
}

bool lineHeaderComplete(std::string_view asciiText) {
#if defined(__SSE2__)
  if (asciiText.size() >= kWholeLoadsLine && asciiText[0] != '[') return longAsciiHeaderComplete(asciiText);
#endif
  return shortOrBracketedHeaderComplete(asciiText);
}

LineHeader analyzeLineHeader(std::u16string_view text, std::size_t maxExtras) {
  LineHeader header;
  BracketedPrefix prefix = parseBracketedPrefix(text, maxExtras);
  if (prefix.matched) {
    header.bracketed = header.complete = header.hasTimestamp = header.hasLevel = true;
    header.timestamp = prefix.timestamp;
    header.level = prefix.level;
    header.hasLogger = prefix.hasLogger;
    header.logger = prefix.logger;
    header.extraCount = prefix.extraCount;
    std::copy(std::begin(prefix.extras), std::end(prefix.extras), std::begin(header.extras));
    header.messageStart = prefix.messageStart;
    return header;
  }

  const std::size_t runEnd = readHeaderTimeAndLevel(text, header);
  const std::size_t start = (!text.empty() && text[0] == u'[') ? 1 : 0;
  if (!header.hasLevel) {
    // Without a level the message still begins after the time ("2025-06-24 14:36:25 startup ...").
    if (header.hasTimestamp) header.messageStart = u32(messageAfterTimestamp(text, runEnd, start > 0));
    return header;
  }

  std::size_t pos = header.level.end;
  while (pos < text.size() && isAfterLevelSeparator(text[pos])) ++pos;
  header.messageStart = u32(pos);
  TextSpan logger;
  std::size_t after = readHeaderThread(text, pos, header, logger);
  if (!header.hasThread) after = readHeaderLogger(text, pos, logger);
  if (after == std::u16string_view::npos || after >= text.size() || text[after] != u' ') return header;
  header.hasLogger = true;
  header.logger = logger;
  pos = after;
  while (pos < text.size() && text[pos] == u' ') ++pos;
  if (pos + 1 < text.size() && (text[pos] == u'-' || text[pos] == u'|' || text[pos] == u':') &&
      text[pos + 1] == u' ') {
    pos += 2;
    while (pos < text.size() && text[pos] == u' ') ++pos;
  }
  header.messageStart = u32(pos);
  return header;
}

namespace {

template <class Char>
LineHeader analyzeLineHeaderTimeOf(TextOf<Char> text, bool levelPlace = false) {
  LineHeader header;
  TextSpan stamp;
  TextSpan level;
  // As parseBracketedPrefix matches its prefix.
  if (readBracketedTimeAndLevel(text, stamp, level) != kNowhere) {
    header.bracketed = header.complete = header.hasTimestamp = header.hasLevel = true;
    header.timestamp = stamp;
    header.level = level;
    return header;
  }
  readHeaderTimeAndLevel(text, header, levelPlace);
  return header;
}

}  // namespace

LineHeader analyzeLineHeaderTime(std::u16string_view text) {
  return analyzeLineHeaderTimeOf(text);
}

LineHeader analyzeLineHeaderTime(std::string_view asciiText) {
  return analyzeLineHeaderTimeOf(asciiText);
}

LineHeader analyzeLineHeaderTimeAndLevel(std::u16string_view text) {
  return analyzeLineHeaderTimeOf(text, true);
}

namespace {

std::u16string_view scriptTraceLineOf(std::u16string_view text) {
  return trimSpaceTabOrCr(text.substr(0, std::min(text.size(), kScriptTraceCut)));
}

}  // namespace

bool isScriptTraceTimeMarker(std::u16string_view text) {
  const std::u16string_view line = scriptTraceLineOf(text);
  return !line.empty() && isTimeOfDay(line);
}

ScriptTraceLine classifyScriptTraceLine(std::u16string_view text) {
  ScriptTraceLine result;
  std::u16string_view line = scriptTraceLineOf(text);
  std::size_t offset = line.empty() ? 0 : static_cast<std::size_t>(line.data() - text.data());
  if (line.empty()) return result;
  if (isTimeOfDay(line)) {
    result.lineClass = ScriptTraceLineClass::TimeMarker;
    return result;
  }
  constexpr std::u16string_view kFetched = u"Lines fetched: ";
  if (line.starts_with(kFetched)) {
    const std::size_t length = groupedCountLength(line.substr(kFetched.size()));
    if (length > 0) {
      result.lineClass = ScriptTraceLineClass::LinesFetched;
      result.span = {u32(offset + kFetched.size()), u32(offset + kFetched.size() + length)};
      return result;
    }
  }
  for (std::u16string_view lead : {std::u16string_view(u"Found an "), std::u16string_view(u"Found a ")}) {
    if (!line.starts_with(lead)) continue;
    std::size_t open = findText(line, u" statement, but there is no open ", lead.size());
    if (open == std::u16string_view::npos) break;
    if (findText(line, u" statement.: ", open + 1) == std::u16string_view::npos) break;
    result.lineClass = ScriptTraceLineClass::StatementError;
    result.span = {u32(offset + lead.size()), u32(offset + open)};
    return result;
  }
  // One pass tells whether the line holds a "<" or a "=" at all: most lines hold no arrow, and then need
  // neither search of their own.
  const UnitsSeen seen = unitsSeen(line, u'<', u'=');
  constexpr std::u16string_view kArrow = u" << ";
  std::size_t arrow = seen.first ? findText(line, kArrow) : std::u16string_view::npos;
  if (arrow != std::u16string_view::npos && arrow + kArrow.size() <= kLoadArrowLimit &&
      findText(line, kArrow, arrow + 1) == std::u16string_view::npos) {
    result.lineClass = ScriptTraceLineClass::Load;
    result.span = {u32(offset + arrow), u32(offset + arrow + kArrow.size())};
    return result;
  }
  // Statement errors and load lines are mostly long and free of "=": tested before the plain class, which
  // would otherwise swallow them. A line with an arrow that is no load line is no plain text either.
  if (line.size() > 9 && !seen.second && arrow == std::u16string_view::npos) {
    result.lineClass = ScriptTraceLineClass::Plain;
    return result;
  }
  result.lineClass = ScriptTraceLineClass::Other;
  return result;
}

}  // namespace qv
