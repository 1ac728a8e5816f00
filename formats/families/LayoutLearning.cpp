/*
 * Judges by shape alone what a sample line or token is. The token tests check digits and
 * separators but not whether the values make sense, and the IIS tests build on them: a line is
 * screened at fixed positions, cut at single spaces, then searched for a method, an address and a
 * status. The column count runs that test first, cuts the line again and demands each token in its
 * exact place. The remaining functions are steps for reading log heads and numbers, while the
 * learning of a head's order is left to the tally.
 */
#include "formats/families/LayoutLearning.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/text/find/CharClass.h"
#include "formats/detection/DetectionTests.h"
#include "formats/families/AppLogHead.h"
#include "formats/families/AppLogLayoutTally.h"
#include "formats/families/LineRecognisers.h"

namespace qv {

namespace {

constexpr std::size_t kMinIisLineUnits = 30;
constexpr std::size_t kMinIisTokens = 8;
constexpr std::size_t kIisMethodFirst = 2;
constexpr std::size_t kIisMethodLast = 6;
constexpr std::size_t kMaxCountDigits = 10;
constexpr std::size_t kMaxGroupedUnits = 40;
// 1,844,674,407,370,955,160 times 10 plus 9 is 18,446,744,073,709,551,609, just under the 64-bit
// maximum that ends in 615. The few values above that are refused too, which keeps the check to
// one comparison.
constexpr std::uint64_t kLastSafeValue = 1'844'674'407'370'955'160ULL;  // times 10 plus 9 still fits
constexpr std::size_t kMinIpv6Units = 2;
constexpr std::size_t kMaxIpv6Units = 45;

// Words must be in capitals, because isLevelWord raises the case of the text only.
constexpr std::u16string_view kLearnedLevelWords[] = {
    u"TRACE", u"TRC",         u"VERBOSE", u"VRB",      u"DEBUG", u"DBG",     u"INFO",
    u"INF",   u"INFORMATION", u"NOTICE",  u"WARN",     u"WRN",   u"WARNING", u"ERROR",
    u"ERR",   u"FATAL",       u"FTL",     u"CRITICAL", u"CRIT",  u"CRT",
};
constexpr std::size_t kShortestLevelWord = 3;
constexpr std::size_t kLongestLevelWord = 11;
// Ties the two lengths to the table, so that a new word outside them stops the build instead of
// never matching. It also keeps the letter index below within 26 entries and the longest shift,
// 11, within 16 bits.
static_assert(std::all_of(std::begin(kLearnedLevelWords), std::end(kLearnedLevelWords), [](auto word) {
  return word.size() >= kShortestLevelWord && word.size() <= kLongestLevelWord && word[0] >= u'A' &&
         word[0] <= u'Z';
}));

// For each capital letter, the lengths of the level words that begin with it, as bits: most words a head
// holds fail this one look-up.
constexpr std::array<std::uint16_t, 26> kLevelWordLengths = [] {
  std::array<std::uint16_t, 26> lengths{};
  // E has ERROR and ERR, so bits 5 and 3 are set, which makes 40. "EVENT" therefore passes the
  // look-up and is turned away only by the word comparison.
  for (const std::u16string_view word : kLearnedLevelWords)
    lengths[static_cast<std::size_t>(word[0] - u'A')] |= static_cast<std::uint16_t>(1u << word.size());
  return lengths;
}();

constexpr std::u16string_view kHttpMethods[] = {
    u"GET",     u"POST",     u"PUT",       u"DELETE",    u"HEAD",        u"OPTIONS",      u"PATCH", u"TRACE",
    u"CONNECT", u"PROPFIND", u"PROPPATCH", u"MKCOL",     u"COPY",        u"MOVE",         u"LOCK",  u"UNLOCK",
    u"SEARCH",  u"MERGE",    u"REPORT",    u"BITS_POST", u"RPC_IN_DATA", u"RPC_OUT_DATA",
};

bool isDateToken(std::u16string_view token) {
  auto separator = [](char16_t c) { return c == u'-' || c == u'/'; };
  // Looks at the first ten units only, so a longer token or a whole line that begins with a date
  // passes. Callers that need a bare date must check the size themselves.
  return token.size() >= 10 && isAsciiDigit(token[0]) && isAsciiDigit(token[1]) && isAsciiDigit(token[2]) &&
         isAsciiDigit(token[3]) && separator(token[4]) && isAsciiDigit(token[5]) && isAsciiDigit(token[6]) &&
         separator(token[7]) && isAsciiDigit(token[8]) && isAsciiDigit(token[9]);
}

bool isHttpMethod(std::u16string_view token) {
  return std::find(std::begin(kHttpMethods), std::end(kHttpMethods), token) != std::end(kHttpMethods);
}

bool isUriToken(std::u16string_view token) {
  // Setting bit 0x20 turns an ASCII capital into its small letter, so "HTTP" and "http" both
  // match.
  return token.starts_with(u'/') || token == u"*" ||
         (token.size() >= 4 && (token[0] | 0x20) == u'h' && (token[1] | 0x20) == u't' &&
          (token[2] | 0x20) == u't' && (token[3] | 0x20) == u'p');
}

bool isCountToken(std::u16string_view token) {
  return token.size() <= kMaxCountDigits && isAsciiDigits(token);
}

bool isGroupSeparator(char16_t c) {
  return c == u' ' || c == u'\u00A0' || c == u'\u202F';
}

}  // namespace

AppLogLayout learnAppLogLayout(std::span<const std::u16string_view> lines) {
  AppLogLayoutTally tally;
  tally.addLines(lines);
  return tally.layout();
}

bool isLevelWord(std::u16string_view text) {
  // Layout learning asks this of every word at the start of every sampled line: most fail at once.
  if (text.size() < kShortestLevelWord || text.size() > kLongestLevelWord) return false;
  // The subtraction below needs a letter from A to Z, so the range test has to come before the
  // table is indexed.
  const char16_t initial = upperAsciiUnit(text[0]);
  if (initial < u'A' || initial > u'Z' ||
      ((kLevelWordLengths[static_cast<std::size_t>(initial - u'A')] >> text.size()) & 1u) == 0) {
    return false;
  }
  return std::any_of(std::begin(kLearnedLevelWords), std::end(kLearnedLevelWords),
                     [&](std::u16string_view word) {
                       if (word.size() != text.size() || word[0] != initial) return false;
                       for (std::size_t i = 1; i < word.size(); ++i) {
                         if (upperAsciiUnit(text[i]) != word[i]) return false;
                       }
                       return true;
                     });
}

bool isTimeOfDayToken(std::u16string_view token) {
  if (token.size() < 8) return false;
  bool shape = isAsciiDigit(token[0]) && isAsciiDigit(token[1]) && token[2] == u':' &&
               isAsciiDigit(token[3]) && isAsciiDigit(token[4]) && token[5] == u':' &&
               isAsciiDigit(token[6]) && isAsciiDigit(token[7]);
  // A fraction is accepted by its "." alone: "12:30:45.123" passes and "12:30:45,123" does not.
  // What follows the point is not looked at.
  return shape && (token.size() == 8 || token[8] == u'.');
}

bool isHttpStatusToken(std::u16string_view token) {
  return token.size() == 3 && token[0] >= u'1' && token[0] <= u'5' && isAsciiDigit(token[1]) &&
         isAsciiDigit(token[2]);
}

bool isIpAddressToken(std::u16string_view token) {
  if (token.find(u':') == std::u16string_view::npos) {
    // parts counts the dots, so four numbers give 3, and the last number is checked by digits > 0
    // after the loop. A fourth digit in a row falls through to the refusal.
    std::size_t parts = 0;
    std::size_t digits = 0;
    for (char16_t c : token) {
      if (c == u'.') {
        if (digits == 0) return false;
        ++parts;
        digits = 0;
      } else if (isAsciiDigit(c) && digits < 3) {
        ++digits;
      } else {
        return false;
      }
    }
    return digits > 0 && parts == 3;
  }
  if (token.size() < kMinIpv6Units || token.size() > kMaxIpv6Units) return false;
  // Two colons are the least an IPv6 address has. A time such as "12:30:45" also fits this shape,
  // so a time token must be kept away from this test.
  if (std::count(token.begin(), token.end(), u':') < 2) return false;
  return std::all_of(token.begin(), token.end(),
                     [](char16_t c) { return isHexDigit(c) || c == u':' || c == u'.'; });
}

bool splitAtSpaces(std::u16string_view line, std::array<std::u16string_view, kMaxSpaceTokens>& tokens,
                   std::size_t& count) {
  count = 0;
  if (line.empty() || line.find_first_of(u"\"\t") != std::u16string_view::npos) return false;
  std::size_t pos = 0;
  while (true) {
    std::size_t end = line.find(u' ', pos);
    if (end == std::u16string_view::npos) end = line.size();
    // An empty token shows as end == pos, also after a trailing space, where pos has reached the
    // line's size. The count is tested before the store, so a 49th token is refused rather than
    // written past the array.
    if (end == pos || count == kMaxSpaceTokens) return false;
    tokens[count++] = line.substr(pos, end - pos);
    if (end == line.size()) return true;
    pos = end + 1;
  }
}

bool looksLikeIisDefaultLine(std::u16string_view line) {
  // The size test makes the fixed positions readable. In "2024-01-02 03:04:05" they hold the first
  // dash, the blank after the date and the first colon, so most other lines are dropped before any
  // splitting.
  if (line.size() < kMinIisLineUnits || line[4] != u'-' || line[10] != u' ' || line[13] != u':') return false;
  if (!isDateToken(line)) return false;
  std::array<std::u16string_view, kMaxSpaceTokens> tokens;
  std::size_t count = 0;
  if (!splitAtSpaces(line, tokens, count) || count < kMinIisTokens) return false;
  // The earlier date test saw the whole line; here the token must be the date and nothing more,
  // and with dashes, since isDateToken takes slashes as well.
  if (tokens[0].size() != 10 || tokens[0][4] != u'-' || !isDateToken(tokens[0])) return false;
  if (!isTimeOfDayToken(tokens[1])) return false;

  // Zero can stand for "not found" because the search starts at token 2, after date and time.
  std::size_t method = 0;
  for (std::size_t i = kIisMethodFirst; i <= kIisMethodLast && i + 1 < count; ++i) {
    if (isHttpMethod(tokens[i]) && isUriToken(tokens[i + 1])) {
      method = i;
      break;
    }
  }
  if (method == 0) return false;
  bool address = false;
  for (std::size_t i = 2; i < count && !address; ++i) address = i != method && isIpAddressToken(tokens[i]);
  if (!address) return false;
  // Starts after the method and its URI. The status must be followed directly by two counts, as in
  // "200 0 0"; a lone three-digit number elsewhere does not pass.
  for (std::size_t i = method + 2; i + 2 < count; ++i) {
    if (isHttpStatusToken(tokens[i]) && isCountToken(tokens[i + 1]) && isCountToken(tokens[i + 2]))
      return true;
  }
  return false;
}

int iisDefaultLayoutColumns(std::u16string_view line) {
  constexpr std::size_t kWithoutReferer = 14;
  constexpr std::size_t kWithReferer = 15;
  constexpr std::size_t kMaxPortDigits = 5;
  if (!looksLikeIisDefaultLine(line)) return 0;
  std::array<std::u16string_view, kMaxSpaceTokens> tokens;
  std::size_t count = 0;
  if (!splitAtSpaces(line, tokens, count) || (count != kWithoutReferer && count != kWithReferer)) return 0;
  const std::u16string_view uri = tokens[4];
  const std::u16string_view port = tokens[6];
  bool placed = isIpAddressToken(tokens[2]) && isHttpMethod(tokens[3]) &&
                (uri.starts_with(u'/') || uri == u"*") && port.size() <= kMaxPortDigits &&
                isCountToken(port) && isIpAddressToken(tokens[8]);
  // Counted from the end, because the optional referer comes before the status and would shift it:
  // the status is token 10 of 14 or token 11 of 15.
  bool tail = isHttpStatusToken(tokens[count - 4]) && isCountToken(tokens[count - 3]) &&
              isCountToken(tokens[count - 2]) && isCountToken(tokens[count - 1]);
  return placed && tail ? static_cast<int>(count) : 0;
}

std::size_t countIisDefaultLines(std::span<const std::u16string_view> lines, std::size_t& considered) {
  considered = 0;
  std::size_t matching = 0;
  for (std::u16string_view line : lines) {
    // Directive lines are left out of both counts, so they do not lower the share of matching
    // lines.
    if (line.starts_with(u'#')) continue;
    ++considered;
    matching += looksLikeIisDefaultLine(line);
  }
  return matching;
}

std::optional<BracketToken> readBracketToken(std::u16string_view line, std::size_t pos, std::size_t maximum) {
  if (pos >= line.size() || line[pos] != u'[') return std::nullopt;
  // Leaves room for maximum units and the "]". With pos 0 and maximum 5 the bracket may stand at 6
  // at the latest. Spaces inside count towards the limit, as they are trimmed only afterwards.
  std::size_t reach = std::min(line.size(), pos + 1 + maximum + 1);
  for (std::size_t i = pos + 1; i < reach; ++i) {
    if (line[i] == u'[') return std::nullopt;
    if (line[i] != u']') continue;
    std::size_t begin = pos + 1;
    // Brackets holding only spaces give an empty inner, not nullopt, so callers have to expect
    // one.
    std::size_t end = i;
    while (begin < end && line[begin] == u' ') ++begin;
    while (end > begin && line[end - 1] == u' ') --end;
    return BracketToken{line.substr(begin, end - begin), i};
  }
  return std::nullopt;
}

std::size_t skipBlanks(std::u16string_view line, std::size_t pos) {
  while (pos < line.size() && isSpaceOrTab(line[pos])) ++pos;
  return pos;
}

bool isCompactToken(std::u16string_view line, std::size_t start, std::size_t end, std::size_t maximum) {
  // start >= end is tested first, so the unsigned subtraction cannot wrap, and end is checked
  // before iterators are built from it.
  if (start >= end || end > line.size() || end - start > maximum) return false;
  return std::none_of(line.begin() + start, line.begin() + end, isAsciiSpace);
}

std::optional<std::uint64_t> parseGroupedInteger(std::u16string_view text) {
  if (text.empty() || text.size() > kMaxGroupedUnits || !isAsciiDigit(text.front()) ||
      !isAsciiDigit(text.back())) {
    return std::nullopt;
  }
  bool grouped = std::any_of(text.begin(), text.end(), isGroupSeparator);
  std::uint64_t value = 0;
  std::size_t groupDigits = 0;
  bool firstGroup = true;
  for (char16_t c : text) {
    if (isGroupSeparator(c)) {
      // The first group may have one to three digits and later ones exactly three; two separators
      // in a row leave a group of none. "1 234 567" passes, "1234 567" fails on its first group.
      if (groupDigits == 0 || (firstGroup ? groupDigits > 3 : groupDigits != 3)) return std::nullopt;
      firstGroup = false;
      groupDigits = 0;
      continue;
    }
    // Tested before the multiplication, so value never wraps.
    if (!isAsciiDigit(c) || value > kLastSafeValue) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - u'0');
    ++groupDigits;
  }
  // The last group has no separator after it and is checked here: "12 34" fails. Digits without
  // any separator may be of any length that fits.
  if (grouped && (firstGroup ? groupDigits > 3 : groupDigits != 3)) return std::nullopt;
  return value;
}

}  // namespace qv
