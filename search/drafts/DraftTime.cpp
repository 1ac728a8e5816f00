/*
 * Turns a typed bound into local ticks by trying the log timestamp reader first and a small set of
 * scanned forms second. Blank text is reported apart from unreadable text, so a caller has to look
 * at `empty` before taking missing ticks for an error. Times without a date are counted from the
 * `today` passed in, which localToday can supply.
 */
#include "search/drafts/DraftTime.h"

#include <cstdio>
#include <string>

#include "core/text/find/CharClass.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeValue.h"
#include "core/time/TimestampParse.h"

namespace qv {

namespace {

constexpr std::size_t kDateLength = 10;         // "2026-10-06"
constexpr std::size_t kMaxDateTimeLength = 16;  // "2026-10-06 10:00"
constexpr std::size_t kMaxTimeOfDayLength = 5;  // "10:00"
constexpr int kFirstYear = 1601;
constexpr int kLastYear = 9999;

std::optional<std::int64_t> timestampTicks(std::u16string_view text, std::int64_t today) {
  const RecordTime time = parseTimestamp(text);
  switch (time.kind) {
    // An instant is converted to wall-clock time so that it compares with the other kinds; when
    // the conversion gives nothing, the typed forms are still tried.
    case TimeKind::instant:
      return fileTimeToLocal(time.ticks);
    case TimeKind::local:
      return time.ticks;
    case TimeKind::timeOfDay:
      return today + time.ticks;
    case TimeKind::none:
      break;
  }
  return std::nullopt;
}

// The typed text for the C reader; a unit it could never accept stands as "?" (a NUL would end the text
// early).
std::string asciiCopy(std::u16string_view text) {
  std::string copy;
  copy.reserve(text.size());
  for (const char16_t c : text) copy += c > 0 && c < 0x80 ? static_cast<char>(c) : '?';
  return copy;
}

bool validDate(int year, int month, int day) {
  // The month is checked before daysInMonth is asked about it. 2026-02-30 is refused here, as that
  // February has 28 days.
  return year >= kFirstYear && year <= kLastYear && month >= 1 && month <= 12 && day >= 1 &&
         day <= daysInMonth(year, month);
}

bool validTimeOfDay(int hour, int minute) {
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
}

std::optional<std::int64_t> typedTicks(std::u16string_view text, std::int64_t today) {
  const std::string copy = asciiCopy(text);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  // The exact length sends "2026-10-06 10:00" on to the next form; the scan alone would match its
  // date and drop the time.
  if (text.size() == kDateLength && std::sscanf(copy.c_str(), "%4d-%2d-%2d", &year, &month, &day) == 3 &&
      validDate(year, month, day)) {
    return ticksFromParts(year, month, day, 0, 0, 0, 0);
  }
  // The skipped separator is not counted by sscanf, so a full match is 5 values. Unpadded parts
  // fit as well, as in "2026-1-6 9:05".
  if (text.size() <= kMaxDateTimeLength &&
      std::sscanf(copy.c_str(), "%4d-%2d-%2d%*[ T]%2d:%2d", &year, &month, &day, &hour, &minute) == 5 &&
      validDate(year, month, day) && validTimeOfDay(hour, minute)) {
    return ticksFromParts(year, month, day, hour, minute, 0, 0);
  }
  if (text.size() <= kMaxTimeOfDayLength && std::sscanf(copy.c_str(), "%2d:%2d", &hour, &minute) == 2 &&
      validTimeOfDay(hour, minute)) {
    return today + hour * kTicksPerHour + minute * kTicksPerMinute;
  }
  return std::nullopt;
}

}  // namespace

DraftTimeReading parseDraftTime(std::u16string_view text, std::int64_t today) {
  // Trimming comes first because typedTicks tells the forms apart by length.
  text = trimIf(text, isSpaceOrTab);
  DraftTimeReading reading;
  if (text.empty()) {
    reading.empty = true;
    return reading;
  }
  reading.ticks = timestampTicks(text, today);
  if (!reading.ticks) reading.ticks = typedTicks(text, today);
  if (!reading.ticks) reading.message = kNotDraftTimeMessage;
  return reading;
}

std::int64_t localToday() {
  const std::int64_t now = preciseNow();
  const std::int64_t local = fileTimeToLocal(now).value_or(now);
  return local - local % kTicksPerDay;
}

}  // namespace qv
