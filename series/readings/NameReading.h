#pragma once
// The ways one file name can be read as a file of a dated series: each reading is a name pattern with the
// date, time and counter the name holds under it. The rules would rather miss a series than follow the
// wrong file: two-digit years only in the IIS shape, never month-first dates, no counter of more than 9
// digits or glued to a word. Pure functions of the name; any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "series/patterns/NamePattern.h"

namespace qv {

struct NameReading {
  static constexpr std::size_t kMaxReadings = 24;

  NamePattern pattern;
  std::int32_t day = 0;
  std::int32_t secondOfDay = -1;
  std::uint64_t counter = 0;
  std::uint8_t certainty = 1;    // 1 probable, 2 clear
  std::uint8_t dateIndex = 0;    // which date candidate of the name
  bool counterFromTime = false;  // the counter's digits are a time in another reading
  bool impliedCounter = false;   // the first file of a period, whose counter the name leaves out

  bool hasCounter() const;
};

// A maximal run of ASCII digits, [start, end).
struct DigitRun {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t size() const { return end - start; }
};

struct DateCandidate {
  std::size_t start = 0;
  std::size_t end = 0;
  NamePattern::DateOrder order = NamePattern::DateOrder::YearFirst;
  char16_t separator = 0;
  std::int32_t day = 0;
  std::uint8_t certainty = 1;
  std::uint8_t joinedPrecision = 0;  // time fields written in the date's own run of digits
  std::int32_t joinedSecond = -1;
};

struct TimeCandidate {
  std::size_t start = 0;
  std::size_t end = 0;
  char16_t separator = 0;
  std::uint8_t precision = 1;
  std::int32_t secondOfDay = -1;
  bool weak = false;  // "HH" alone or "HHmm": could as well be a number
};

// At most 24 readings, most preferred first; none for an empty name or one above 512 characters.
std::vector<NameReading> readingsOfName(std::u16string_view name);
std::optional<NameReading> iisReading(std::u16string_view name);

std::vector<DigitRun> digitRuns(std::u16string_view name);
std::vector<DateCandidate> dateCandidates(std::u16string_view name, const std::vector<DigitRun>& runs);
std::optional<TimeCandidate> readTimeAfter(std::u16string_view name, const DateCandidate& date);
// As readTimeAfter, refusing a time that overlaps any other date candidate.
std::optional<TimeCandidate> timeAfterDate(std::u16string_view name, const DateCandidate& date,
                                           const std::vector<DateCandidate>& dates);

bool isNameDelimiter(char16_t c);
bool isNameLetter(char16_t c);
bool followsCounterKeyword(std::u16string_view name, std::size_t position);
bool isCounterCandidate(std::u16string_view name, const DigitRun& run);
bool isWordBounded(std::u16string_view name, std::size_t start, std::size_t end);
// The '-', '.' or '_' standing alone between two runs; 0 for none.
char16_t separatorBetweenRuns(std::u16string_view name, const DigitRun& first, const DigitRun& second);

NameReading addNameReading(std::u16string_view name, const DateCandidate& date, std::size_t dateIndex,
                           const std::optional<TimeCandidate>& time, const std::optional<DigitRun>& counter,
                           bool counterFromTime);
bool readingBefore(const NameReading& a, const NameReading& b);
void sortNameReadings(std::vector<NameReading>& readings);

}  // namespace qv
