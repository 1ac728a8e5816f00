/*
 * Finds the places in a file name where a date, a time or a counter could stand, without deciding
 * which reading is right. digitRuns comes first, since dateCandidates builds on its runs, and
 * timeAfterDate needs the full list of dates to drop a time that another date also claims.
 * Positions are half-open, with `end` one past the last character. Certainty and the weak flag
 * carry doubt along with a candidate instead of discarding it.
 */
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/text/find/CaseText.h"
#include "series/patterns/NameDigits.h"
#include "series/readings/NameReading.h"

namespace qv {

namespace {

bool isAsciiDigitUnit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// Meant for runs whose width is already checked; separatedDate passes at most four digits, which
// fit an int.
int runValue(std::u16string_view name, const DigitRun& run) {
  return static_cast<int>(digitsValue(name, run.start, run.size()));
}

bool isOneOrTwoDigits(const DigitRun& run) {
  return run.size() == 1 || run.size() == 2;
}

// YYYYMMDD followed by up to three two-digit time fields, all in one run.
std::optional<DateCandidate> compactDate(std::u16string_view name, const DigitRun& run) {
  const std::size_t length = run.size();
  // Eight date digits plus zero to three pairs; an odd length or a longer run cannot be split this
  // way.
  if (length != 8 && length != 10 && length != 12 && length != 14) return std::nullopt;
  const auto day = civilDay(static_cast<std::int64_t>(digitsValue(name, run.start, 4)),
                            static_cast<int>(digitsValue(name, run.start + 4, 2)),
                            static_cast<int>(digitsValue(name, run.start + 6, 2)));
  if (!day) return std::nullopt;
  DateCandidate candidate;
  candidate.start = run.start;
  candidate.end = run.end;
  candidate.day = *day;
  // 20261014093005 has 14 digits, so (14 - 8) / 2 gives three time fields, 09, 30 and 05, and a
  // joined second of 34205.
  candidate.joinedPrecision = static_cast<std::uint8_t>((length - 8) / 2);
  if (candidate.joinedPrecision > 0) {
    int fields[3] = {0, 0, 0};
    for (std::size_t i = 0; i < candidate.joinedPrecision; ++i) {
      fields[i] = static_cast<int>(digitsValue(name, run.start + 8 + 2 * i, 2));
    }
    const auto second = secondOfDay(fields[0], fields[1], fields[2]);
    // A bad time drops the date as well, because both come from one run and the leftover digits
    // would have no meaning.
    if (!second) return std::nullopt;
    candidate.joinedSecond = *second;
  }
  // A letter touching the run lowers the certainty: log20261014 gets 1, log_20261014 gets 2.
  candidate.certainty = isWordBounded(name, run.start, run.end) ? 2 : 1;
  return candidate;
}

// Three runs joined by one and the same separator, read year first or day first.
std::optional<DateCandidate> separatedDate(std::u16string_view name, const std::vector<DigitRun>& runs,
                                           std::size_t index, NamePattern::DateOrder order) {
  if (index + 2 >= runs.size()) return std::nullopt;
  const DigitRun& a = runs[index];
  const DigitRun& b = runs[index + 1];
  const DigitRun& c = runs[index + 2];
  const bool yearFirst = order == NamePattern::DateOrder::YearFirst;
  // The four-digit run decides the order, so the same three runs never pass both as year first and
  // as day first.
  if (yearFirst ? (a.size() != 4 || !isOneOrTwoDigits(c)) : (!isOneOrTwoDigits(a) || c.size() != 4)) {
    return std::nullopt;
  }
  if (!isOneOrTwoDigits(b)) return std::nullopt;
  const char16_t separator = separatorBetweenRuns(name, a, b);
  // Mixed separators, as in 2026-10_14, do not make a date.
  if (separator == 0 || separatorBetweenRuns(name, b, c) != separator) return std::nullopt;
  const DigitRun& yearRun = yearFirst ? a : c;
  const DigitRun& dayRun = yearFirst ? c : a;
  const int dayOfMonth = runValue(name, dayRun);
  const auto day = civilDay(runValue(name, yearRun), runValue(name, b), dayOfMonth);
  if (!day) return std::nullopt;
  DateCandidate candidate;
  candidate.start = a.start;
  candidate.end = c.end;
  candidate.order = order;
  candidate.separator = separator;
  candidate.day = *day;
  bool clear = b.size() == 2 && dayRun.size() == 2 && isWordBounded(name, a.start, c.end);
  // A day of 12 or less could as well be a month.
  if (!yearFirst) clear = clear && dayOfMonth >= 13;
  candidate.certainty = clear ? 2 : 1;
  return candidate;
}

bool isTimeJoiner(char16_t c) {
  return isDateSeparator(c) || c == u' ' || c == u'T' || c == u't';
}

std::size_t digitsEnd(std::u16string_view name, std::size_t position) {
  while (position < name.size() && isAsciiDigitUnit(name[position])) ++position;
  return position;
}

}  // namespace

// Narrower than "not a letter": a "~" before digits still lets a date count as word bounded, but a
// counter needs one of these characters, a keyword or an end of the name beside it.
bool isNameDelimiter(char16_t c) {
  switch (c) {
    case u'-':
    case u'.':
    case u'_':
    case u' ':
    case u'#':
    case u'(':
    case u')':
    case u'[':
    case u']':
      return true;
    default:
      return false;
  }
}

bool isNameLetter(char16_t c) {
  // Every character beyond ASCII counts as a letter, with no finer test.
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c > 127;
}

bool isWordBounded(std::u16string_view name, std::size_t start, std::size_t end) {
  return (start == 0 || !isNameLetter(name[start - 1])) && (end >= name.size() || !isNameLetter(name[end]));
}

char16_t separatorBetweenRuns(std::u16string_view name, const DigitRun& first, const DigitRun& second) {
  // Runs are parted by at least one character, so this start means exactly one lies between them.
  // The result 0 serves as "not joined".
  if (second.start != first.end + 1 || !isDateSeparator(name[first.end])) return 0;
  return name[first.end];
}

bool followsCounterKeyword(std::u16string_view name, std::size_t position) {
  for (const std::u16string_view keyword : {u"part", u"seq", u"segment", u"chunk", u"roll"}) {
    // Keeps the subtraction below from wrapping when the name is too short for the keyword.
    if (position < keyword.size()) continue;
    const std::size_t start = position - keyword.size();
    if (!equalsIgnoreCase(name.substr(start, keyword.size()), keyword)) continue;
    // The keyword must be a word of its own: app_part3 passes, depart3 does not.
    if (start == 0 || isNameDelimiter(name[start - 1])) return true;
  }
  return false;
}

bool isCounterCandidate(std::u16string_view name, const DigitRun& run) {
  // At most nine digits, so the value stays below 10^9. A compact date of eight digits can qualify
  // too, so the same run may be both date and counter candidate.
  if (run.size() == 0 || run.size() > 9) return false;
  const bool before =
      run.start == 0 || isNameDelimiter(name[run.start - 1]) || followsCounterKeyword(name, run.start);
  const bool after = run.end >= name.size() || isNameDelimiter(name[run.end]);
  return before && after;
}

std::vector<DigitRun> digitRuns(std::u16string_view name) {
  std::vector<DigitRun> runs;
  for (std::size_t i = 0; i < name.size();) {
    if (!isAsciiDigitUnit(name[i])) {
      ++i;
      continue;
    }
    const std::size_t end = digitsEnd(name, i);
    runs.push_back({i, end});
    // Jumping to the end makes each run as long as possible; no run starts inside another.
    i = end;
  }
  return runs;
}

// One starting run yields at most one candidate, since compact dates need eight digits or more,
// year first needs four and day first one or two. Candidates from different starts may overlap:
// 2026-10-11-2026 gives both 2026-10-11 and 10-11-2026.
std::vector<DateCandidate> dateCandidates(std::u16string_view name, const std::vector<DigitRun>& runs) {
  std::vector<DateCandidate> candidates;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (auto compact = compactDate(name, runs[i])) candidates.push_back(*compact);
    for (const auto order : {NamePattern::DateOrder::YearFirst, NamePattern::DateOrder::DayFirst}) {
      if (auto separated = separatedDate(name, runs, i, order)) candidates.push_back(*separated);
    }
  }
  return candidates;
}

std::optional<TimeCandidate> readTimeAfter(std::u16string_view name, const DateCandidate& date) {
  // A date whose run already held time digits takes no second time, and a time needs a joiner and
  // at least one digit after the date.
  if (date.joinedPrecision > 0 || date.end + 1 >= name.size()) return std::nullopt;
  const char16_t joiner = name[date.end];
  if (!isTimeJoiner(joiner) || !isAsciiDigitUnit(name[date.end + 1])) return std::nullopt;
  TimeCandidate time;
  time.start = date.end + 1;
  const std::size_t runEnd = digitsEnd(name, time.start);
  int fields[3] = {0, 0, 0};
  switch (runEnd - time.start) {
    case 6:
      time.precision = 3;
      break;
    case 4:
      // Four digits after a dot, as in 2026-10-14.0930, are not taken as a time; after another
      // joiner they are, but marked weak.
      if (joiner == u'.') return std::nullopt;
      time.precision = 2;
      time.weak = true;
      break;
    case 2:
      time.precision = 1;
      break;
    default:
      return std::nullopt;
  }
  for (std::size_t i = 0; i < time.precision; ++i) {
    fields[i] = static_cast<int>(digitsValue(name, time.start + 2 * i, 2));
  }
  time.end = runEnd;
  if (runEnd - time.start == 2) {
    // HH, then up to two groups of one separator and exactly two digits.
    std::size_t position = runEnd;
    // In 2026-10-14_09-30.log the hour 09 is extended by "-30"; the dot then differs from the
    // first separator and ends the loop at precision 2. The digitsEnd test requires exactly two
    // digits, so a group such as "-005" is left out of the time.
    while (time.precision < 3 && position + 2 < name.size() && isDateSeparator(name[position]) &&
           (time.separator == 0 || name[position] == time.separator) &&
           digitsEnd(name, position + 1) == position + 3) {
      time.separator = name[position];
      fields[time.precision] = static_cast<int>(digitsValue(name, position + 1, 2));
      ++time.precision;
      position += 3;
    }
    time.end = position;
    // A lone hour is just two digits and stays weak; a second group makes it a clear time.
    time.weak = time.precision == 1;
  }
  const auto second = secondOfDay(fields[0], fields[1], fields[2]);
  // A field out of range rejects the whole time: _09-75 gives none, not the hour 09.
  if (!second) return std::nullopt;
  time.secondOfDay = *second;
  return time;
}

std::optional<TimeCandidate> timeAfterDate(std::u16string_view name, const DateCandidate& date,
                                           const std::vector<DateCandidate>& dates) {
  auto time = readTimeAfter(name, date);
  if (!time) return std::nullopt;
  for (const DateCandidate& other : dates) {
    // The list normally holds `date` itself; start, end and order together identify it.
    if (other.start == date.start && other.end == date.end && other.order == date.order) continue;
    // In 2026-10-14-10-11-2026 the time 10-11 after the first date lies inside the candidate
    // 10-11-2026, so it is dropped. Ranges that only touch do not overlap.
    if (other.start < time->end && time->start < other.end) return std::nullopt;
  }
  return time;
}

}  // namespace qv
