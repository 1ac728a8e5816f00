/*
 * Turns a file name into patterns of literal, date, time and counter tokens, together with the
 * values the name holds for them. A name in the IIS shape gets that one reading and nothing else.
 * For other names the date candidates are found first, each is paired with the time that follows
 * it, and the digit runs left over are tried as counters. A reading is built by cutting the name
 * into spans and keeping the text between them as literals. Sorting comes last, so the front of
 * the list is the preferred reading.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/find/CaseText.h"
#include "series/patterns/NameDigits.h"
#include "series/readings/NameReading.h"

namespace qv {

namespace {

constexpr std::size_t kMaxReadableName = 512;

using ReadingToken = NamePattern::Token;
using ReadingTokenKind = NamePattern::TokenKind;

struct ReadingSpan {
  std::size_t start = 0;
  std::size_t end = 0;
  ReadingToken token;
};

ReadingToken readingToken(ReadingTokenKind kind, char16_t separator = 0, std::uint8_t precision = 1) {
  ReadingToken token;
  token.kind = kind;
  token.separator = separator;
  token.precision = precision;
  return token;
}

// The spans must not overlap: a literal runs from the end of one span to the start of the next,
// and an overlap would make that unsigned length wrap. "app-2026-10-14_3.log" with a date and a
// counter becomes "app-", Date, "_", Counter, ".log".
NamePattern patternOfSpans(std::u16string_view name, std::vector<ReadingSpan>& spans) {
  // A counter may stand before the date although it is added after it, so the order of arrival
  // says nothing about the order in the name.
  std::sort(spans.begin(), spans.end(),
            [](const ReadingSpan& a, const ReadingSpan& b) { return a.start < b.start; });
  NamePattern pattern;
  std::size_t position = 0;
  for (ReadingSpan& span : spans) {
    pattern.appendLiteral(name.substr(position, span.start - position));
    pattern.tokens.push_back(std::move(span.token));
    position = span.end;
  }
  pattern.appendLiteral(name.substr(position));
  return pattern;
}

// Both ranges are half-open, so runs that merely touch do not overlap.
bool overlapsAny(const DigitRun& run, const std::vector<DigitRun>& spans) {
  return std::any_of(spans.begin(), spans.end(),
                     [&](const DigitRun& span) { return run.start < span.end && span.start < run.end; });
}

// The plain reading with a separator and a counter added after its date or time: it matches the plain
// name with counter 0 and the period's later files with their numbers.
NameReading withImpliedCounter(const NameReading& plain, char16_t separator) {
  NameReading reading = plain;
  // The last date or time token is the anchor, so a counter goes behind the time when the name has
  // one. "app-2026-10-14.log" with '_' gives a pattern that fits "app-2026-10-14_1.log".
  std::size_t last = 0;
  for (std::size_t i = 0; i < reading.pattern.tokens.size(); ++i) {
    const auto kind = reading.pattern.tokens[i].kind;
    if (kind == ReadingTokenKind::Date || kind == ReadingTokenKind::Time) last = i;
  }
  ReadingToken literal;
  literal.text = std::u16string(1, separator);
  auto& tokens = reading.pattern.tokens;
  const auto place = tokens.begin() + static_cast<std::ptrdiff_t>(last + 1);
  tokens.insert(place, {literal, readingToken(ReadingTokenKind::Counter)});
  reading.impliedCounter = true;
  return reading;
}

}  // namespace

bool NameReading::hasCounter() const {
  return std::any_of(pattern.tokens.begin(), pattern.tokens.end(),
                     [](const NamePattern::Token& token) { return token.kind == ReadingTokenKind::Counter; });
}

NameReading addNameReading(std::u16string_view name, const DateCandidate& date, std::size_t dateIndex,
                           const std::optional<TimeCandidate>& time, const std::optional<DigitRun>& counter,
                           bool counterFromTime) {
  std::vector<ReadingSpan> spans;
  ReadingToken dateToken = readingToken(ReadingTokenKind::Date, date.separator);
  dateToken.order = date.order;
  // Date and time share one run of digits here: the first 8 are the date and the rest the time, so
  // "2026101423" splits into "20261014" and "23".
  if (date.joinedPrecision > 0) {
    spans.push_back({date.start, date.start + 8, dateToken});
    spans.push_back(
        {date.start + 8, date.end, readingToken(ReadingTokenKind::Time, 0, date.joinedPrecision)});
  } else {
    spans.push_back({date.start, date.end, dateToken});
  }
  if (time)
    spans.push_back(
        {time->start, time->end, readingToken(ReadingTokenKind::Time, time->separator, time->precision)});
  if (counter) spans.push_back({counter->start, counter->end, readingToken(ReadingTokenKind::Counter)});
  NameReading reading;
  reading.pattern = patternOfSpans(name, spans);
  reading.day = date.day;
  // A time joined to the date wins over a separate one; -1 means the name gives no time.
  reading.secondOfDay = date.joinedPrecision > 0 ? date.joinedSecond : (time ? time->secondOfDay : -1);
  reading.counter = counter ? digitsValue(name, counter->start, counter->size()) : 0;
  reading.certainty = date.certainty;
  reading.dateIndex = static_cast<std::uint8_t>(dateIndex);
  reading.counterFromTime = counterFromTime;
  return reading;
}

// Accepts a prefix, yyMMdd, an optional HH and ".log", with nothing in between. "u_ex26101423.log"
// gives 2026-10-14 and second 82800; without the "23" the second stays -1. Once a prefix fits, a
// failed check ends the search, since no two prefixes in the list can start the same name.
std::optional<NameReading> iisReading(std::u16string_view name) {
  if (name.size() <= 4 || !equalsIgnoreCase(name.substr(name.size() - 4), u".log")) return std::nullopt;
  for (const std::u16string_view prefix : {u"u_ex", u"u_in", u"u_nc", u"ex", u"in", u"nc"}) {
    if (name.size() < prefix.size() + 4 || !startsWithNoCase(name, prefix)) continue;
    // The length check above keeps this unsigned subtraction from wrapping. "index.log" starts
    // with "in" but leaves 3 characters, so it is turned down on the next line.
    const std::size_t digits = name.size() - 4 - prefix.size();
    if (digits != 6 && digits != 8) return std::nullopt;
    if (readDigits(name, prefix.size(), digits, false) != prefix.size() + digits) return std::nullopt;
    const auto day = civilDay(2000 + static_cast<std::int64_t>(digitsValue(name, prefix.size(), 2)),
                              static_cast<int>(digitsValue(name, prefix.size() + 2, 2)),
                              static_cast<int>(digitsValue(name, prefix.size() + 4, 2)));
    if (!day) return std::nullopt;
    NameReading reading;
    reading.day = *day;
    reading.certainty = 2;
    reading.pattern.appendLiteral(name.substr(0, prefix.size()));
    ReadingToken date = readingToken(ReadingTokenKind::Date);
    date.twoDigitYear = true;
    reading.pattern.tokens.push_back(date);
    if (digits == 8) {
      const auto second = secondOfDay(static_cast<int>(digitsValue(name, prefix.size() + 6, 2)), 0, 0);
      if (!second) return std::nullopt;
      reading.secondOfDay = *second;
      reading.pattern.tokens.push_back(readingToken(ReadingTokenKind::Time));
    }
    // The ending is copied from the name itself, which keeps its letter case in the pattern.
    reading.pattern.appendLiteral(name.substr(name.size() - 4));
    return reading;
  }
  return std::nullopt;
}

std::vector<NameReading> readingsOfName(std::u16string_view name) {
  std::vector<NameReading> readings;
  if (name.empty() || name.size() > kMaxReadableName) return readings;
  if (auto iis = iisReading(name)) {
    readings.push_back(std::move(*iis));
    return readings;
  }
  const std::vector<DigitRun> runs = digitRuns(name);
  const std::vector<DateCandidate> dates = dateCandidates(name, runs);
  std::vector<std::optional<TimeCandidate>> times;
  // Filled for all dates before any counter is tried, so the digits of one date or its time cannot
  // become the counter in another date's reading.
  std::vector<DigitRun> taken;
  for (const DateCandidate& date : dates) {
    times.push_back(timeAfterDate(name, date, dates));
    taken.push_back({date.start, date.end});
    if (times.back()) taken.push_back({times.back()->start, times.back()->end});
  }
  const auto full = [&] { return readings.size() >= NameReading::kMaxReadings; };
  for (std::size_t i = 0; i < dates.size() && !full(); ++i) {
    const auto& time = times[i];
    readings.push_back(addNameReading(name, dates[i], i, time, std::nullopt, false));
    // A copy, because the push_back calls below can move the vector's elements.
    const NameReading plain = readings.back();
    bool counted = false;
    for (const DigitRun& run : runs) {
      if (full()) break;
      if (overlapsAny(run, taken) || !isCounterCandidate(name, run)) continue;
      readings.push_back(addNameReading(name, dates[i], i, time, run, false));
      counted = true;
    }
    // Without a counter in the name, later files of the same period may still carry one, so one
    // reading is added for each separator that could introduce it.
    if (!counted) {
      for (const char16_t separator : {u'_', u'-', u'.'}) {
        if (full()) break;
        readings.push_back(withImpliedCounter(plain, separator));
      }
    }
    // The loop above skips these digits because they are in `taken`. A lone "23" is thus read once
    // as the hour and once more as counter 23, the second time without a time.
    if (time && time->weak && !full() && isCounterCandidate(name, {time->start, time->end})) {
      readings.push_back(
          addNameReading(name, dates[i], i, std::nullopt, DigitRun{time->start, time->end}, true));
    }
  }
  sortNameReadings(readings);
  return readings;
}

// Certainty decides first; at equal certainty a reading without a counter comes first. Readings
// with an implied counter hold a Counter token too, so they sort behind their plain form.
bool readingBefore(const NameReading& a, const NameReading& b) {
  if (a.certainty != b.certainty) return a.certainty > b.certainty;
  return !a.hasCounter() && b.hasCounter();
}

void sortNameReadings(std::vector<NameReading>& readings) {
  // Stability matters: readings that tie keep the order in which they were found, earlier date
  // candidates first.
  std::stable_sort(readings.begin(), readings.end(), readingBefore);
}

}  // namespace qv
