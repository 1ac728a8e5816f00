/*
 * Matches a file name against a pattern's tokens in one pass from left to right, without
 * backtracking. NamePattern::match picks a NameWalk method for each token; the method checks the
 * shape, advances the shared position and stores what it read in the result. A wrong shape ends
 * the match at once, whereas an impossible date or time only sets a flag and the walk goes on, so
 * InvalidValue is reported only for names whose whole shape fits.
 */
#include "core/text/find/CaseText.h"
#include "core/text/find/CharClass.h"
#include "series/patterns/NameDigits.h"
#include "series/patterns/NamePattern.h"

namespace qv {

namespace {

constexpr std::size_t kMaxMatchedNameLength = 512;
// 18 decimal digits stay below 10^18, so digitsValue cannot overflow its 64 bits.
constexpr std::size_t kMaxCounterDigits = 18;

// One pass over a name: where it stands, and what the tokens read so far found.
struct NameWalk {
  explicit NameWalk(std::u16string_view walked) : name(walked) {}

  std::u16string_view name;
  std::size_t position = 0;
  NameMatch result;
  bool invalid = false;

  bool digitAt(std::size_t at) const { return at < name.size() && isAsciiDigit(name[at]); }

  // Exactly `count` digits; a digit after them only when the next token is variable and takes it.
  std::optional<std::size_t> fixedDigits(std::size_t count, bool nextVariable) {
    const auto end = readDigits(name, position, count, false);
    // With {YYYYMMDD}{N}, 20261014001 gives the date eight digits and leaves 001 to the counter.
    // Before a literal, a ninth digit means the name has another shape.
    if (!end || (!nextVariable && digitAt(*end))) return std::nullopt;
    const std::size_t start = position;
    position = *end;
    return start;
  }

  // 1 to `max` digits with no digit after them; their value, with how many there were.
  std::optional<std::pair<std::uint64_t, std::size_t>> field(std::size_t max) {
    const auto end = readDigits(name, position, max, true);
    if (!end || digitAt(*end)) return std::nullopt;
    const std::size_t count = *end - position;
    const std::uint64_t value = digitsValue(name, position, count);
    position = *end;
    return std::pair{value, count};
  }

  bool separator(char16_t c) {
    if (position >= name.size() || name[position] != c) return false;
    ++position;
    return true;
  }

  bool literal(std::u16string_view text) {
    // The position never passes the end of the name, so the subtraction cannot wrap.
    if (name.size() - position < text.size()) return false;
    if (!equalsIgnoreCase(name.substr(position, text.size()), text)) return false;
    position += text.size();
    return true;
  }

  void setDate(std::int64_t year, int month, int day, bool dayFirst) {
    if (const auto days = civilDay(year, month, day)) {
      result.day = *days;
      return;
    }
    invalid = true;
    // For a day-first pattern, 10.14.2026 has month 14 and fails, but 14 October works with the
    // two exchanged. The name stays invalid and `day` stays 0; the flag only records that the
    // exchange would help.
    if (dayFirst && civilDay(year, day, month)) result.monthFirst = true;
  }

  bool date(const NamePattern::Token& token, bool nextVariable) {
    if (token.separator == 0) {
      const std::size_t count = token.twoDigitYear ? 6 : 8;
      const auto start = fixedDigits(count, nextVariable);
      if (!start) return false;
      // The year takes what month and day leave: four of eight digits, or two of six, so 261014 is
      // read as 2026-10-14.
      const std::size_t yearDigits = count - 4;
      const std::int64_t year =
          static_cast<std::int64_t>(digitsValue(name, *start, yearDigits)) + (token.twoDigitYear ? 2000 : 0);
      setDate(year, static_cast<int>(digitsValue(name, *start + yearDigits, 2)),
              static_cast<int>(digitsValue(name, *start + yearDigits + 2, 2)), false);
      return true;
    }
    const bool dayFirst = token.order == NamePattern::DateOrder::DayFirst;
    const std::size_t widths[3] = {dayFirst ? 2u : 4u, 2u, dayFirst ? 4u : 2u};
    std::uint64_t values[3] = {};
    for (int i = 0; i < 3; ++i) {
      if (i > 0 && !separator(token.separator)) return false;
      const auto read = field(widths[i]);
      if (!read) return false;
      // The year has all four digits; day and month may drop a leading zero.
      if (widths[i] == 4 && read->second != 4) return false;
      values[i] = read->first;
    }
    const std::uint64_t year = dayFirst ? values[2] : values[0];
    const std::uint64_t day = dayFirst ? values[0] : values[2];
    setDate(static_cast<std::int64_t>(year), static_cast<int>(values[1]), static_cast<int>(day), dayFirst);
    return true;
  }

  bool time(const NamePattern::Token& token, bool nextVariable) {
    int parts[3] = {};
    if (token.separator == 0) {
      const auto start = fixedDigits(2u * token.precision, nextVariable);
      if (!start) return false;
      for (int i = 0; i < token.precision; ++i)
        parts[i] = static_cast<int>(digitsValue(name, *start + 2 * i, 2));
    } else {
      for (int i = 0; i < token.precision; ++i) {
        if (i > 0 && !separator(token.separator)) return false;
        const auto read = field(2);
        // Unlike day and month, time fields keep their leading zero: 9-05 does not match where
        // 09-05 does.
        if (!read || read->second != 2) return false;
        parts[i] = static_cast<int>(read->first);
      }
    }
    // Fields beyond the precision are still 0, so a lone hour 09 gives 32400.
    if (const auto second = secondOfDay(parts[0], parts[1], parts[2])) {
      result.secondOfDay = *second;
    } else {
      invalid = true;
    }
    return true;
  }

  bool counter() {
    std::size_t end = position;
    while (digitAt(end)) ++end;
    const std::size_t count = end - position;
    // The loop takes the whole run of digits, so a counter that is too long fails the match
    // instead of being cut short.
    if (count == 0 || count > kMaxCounterDigits) return false;
    result.counter = digitsValue(name, position, count);
    position = end;
    return true;
  }
};

}  // namespace

NameMatch NamePattern::match(std::u16string_view name) const {
  if (tokens.empty() || name.size() > kMaxMatchedNameLength) return {};
  NameWalk walk(name);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    // Two variable tokens side by side have no text to part them, so the first may stop in the
    // middle of a digit run.
    const bool nextVariable = i + 1 < tokens.size() && tokens[i + 1].kind != TokenKind::Literal;
    bool matched = false;
    switch (token.kind) {
      case TokenKind::Literal:
        // The separator counts as present only with a digit behind it. With
        // app_{YYYY-MM-DD}.{N}.log, the dot in app_2026-10-14.log is followed by "l", so it is
        // left for the ".log" literal. The length test comes first and keeps the indexing within
        // the name.
        if (isOptionalSeparator(i) &&
            !(name.size() - walk.position >= 2 && name[walk.position] == token.text[0] &&
              walk.digitAt(walk.position + 1))) {
          ++i;  // the separator and its counter are both left out: the counter stays 0
          matched = true;
        } else {
          matched = walk.literal(token.text);
        }
        break;
      case TokenKind::Date:
        matched = walk.date(token, nextVariable);
        break;
      case TokenKind::Time:
        matched = walk.time(token, nextVariable);
        break;
      case TokenKind::Counter:
        matched = walk.counter();
        break;
    }
    if (!matched) return {};
  }
  // Leftover characters mean another shape: a pattern ending in .log does not match a name ending
  // in .log.gz.
  if (walk.position != name.size()) return {};
  walk.result.status = walk.invalid ? NameMatch::Status::InvalidValue : NameMatch::Status::Match;
  return walk.result;
}

}  // namespace qv
