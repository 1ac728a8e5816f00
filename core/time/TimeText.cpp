/*
 * Writes tick-based times as text in several layouts and reads one fixed ISO layout back. Instants
 * and local times are split into calendar fields by splitTicks, while times of day are divided
 * into hours, minutes and seconds here. Some writers edit the text of others: formatTicksIso
 * extends formatRecordTimeIso, which reworks the output of formatRecordTime, so a change to that
 * layout reaches both. Fractions are cut, not rounded.
 */
#include "core/time/TimeText.h"

#include <fmt/format.h>

#include <cstdio>

#include "core/base/Format.h"
#include "core/text/utf/Utf.h"

namespace qv {

namespace {

// The length of "2024-03-01T08:00:00.250Z", the one form parseIsoUtc accepts.
constexpr std::size_t kIsoUtcLength = 24;
// What formatIsoUtc gives for negative ticks.
constexpr char kZeroIsoUtc[] = "1601-01-01T00:00:00.000Z";

// Hours of a time of day are not reduced modulo 24: 25 hours print as 25:...
struct DayClock {
  std::int64_t hours = 0;
  int minutes = 0;
  int seconds = 0;
  std::int64_t tickOfSecond = 0;
};

DayClock clockOfTimeOfDay(std::int64_t ticks) {
  if (ticks < 0) ticks = 0;  // a time of day is never negative; print midnight rather than garbage
  DayClock clock;
  clock.hours = ticks / kTicksPerHour;
  // Each remainder strips the larger unit before the division: 90 minutes leave 30 minutes past
  // the hour, and `hours` gets 1.
  clock.minutes = static_cast<int>(ticks % kTicksPerHour / kTicksPerMinute);
  clock.seconds = static_cast<int>(ticks % kTicksPerMinute / kTicksPerSecond);
  clock.tickOfSecond = ticks % kTicksPerSecond;
  return clock;
}

std::u16string_view suffixOf(TimeKind kind) {
  return kind == TimeKind::instant ? u" UTC" : u"";
}

// The caller makes sure that `pos` + `count` lies within the text. After a failure `value` holds
// the digits read so far and must not be used.
bool digitsOnly(std::string_view text, std::size_t pos, std::size_t count, int& value) {
  value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::u16string formatRecordTime(const RecordTime& time) {
  switch (time.kind) {
    case TimeKind::none:
      return {};
    case TimeKind::timeOfDay: {
      const DayClock c = clockOfTimeOfDay(time.ticks);
      return format(u"{:02}:{:02}:{:02}.{:03}", c.hours, c.minutes, c.seconds,
                    c.tickOfSecond / kTicksPerMillisecond);
    }
    // Both kinds share the calendar layout below; only the suffix tells an instant from a local
    // time.
    case TimeKind::instant:
    case TimeKind::local:
      break;
  }
  const TimeParts p = splitTicks(time.ticks);
  return format(u"{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}{}", p.date.year, p.date.month, p.date.day, p.hour,
                p.minute, p.second, p.millisecond, suffixOf(time.kind));
}

std::u16string formatTickFraction(std::int64_t ticksWithinSecond) {
  std::u16string text = format(u".{:07}", ticksWithinSecond);
  constexpr std::size_t kMinimumLength = 4;  // "." and three digits
  while (text.size() > kMinimumLength && text.back() == u'0') text.pop_back();
  return text;
}

std::u16string formatTimePoint(const RecordTime& time, bool withDate) {
  if (time.kind == TimeKind::none) return {};
  std::u16string text;
  if (time.kind == TimeKind::timeOfDay) {
    const DayClock c = clockOfTimeOfDay(time.ticks);
    text = format(u"{:02}:{:02}:{:02}", c.hours, c.minutes, c.seconds);
    text += formatTickFraction(c.tickOfSecond);
    return text;
  }
  const TimeParts p = splitTicks(time.ticks);
  if (withDate) text = format(u"{:04}-{:02}-{:02} ", p.date.year, p.date.month, p.date.day);
  text += format(u"{:02}:{:02}:{:02}", p.hour, p.minute, p.second);
  text += formatTickFraction(p.tickOfSecond);
  text += suffixOf(time.kind);
  return text;
}

std::u16string formatTimeOfDayPart(const RecordTime& time) {
  std::u16string text = formatTimePoint(time, false);
  constexpr std::u16string_view kUtc = u" UTC";
  // Only instants carry the suffix, so texts of the other kinds pass unchanged, as does the empty
  // text of a time without a kind.
  if (text.ends_with(kUtc)) text.resize(text.size() - kUtc.size());
  return text;
}

std::string formatIsoUtc(std::int64_t ticks) {
  if (ticks < 0) return kZeroIsoUtc;
  const TimeParts p = splitTicks(ticks);
  // A four-digit year makes 24 characters, and the terminating null fits as well.
  char buffer[32];
  std::snprintf(
      buffer, sizeof buffer, "%04u-%02u-%02uT%02u:%02u:%02u.%03uZ", static_cast<unsigned>(p.date.year),
      static_cast<unsigned>(p.date.month), static_cast<unsigned>(p.date.day), static_cast<unsigned>(p.hour),
      static_cast<unsigned>(p.minute), static_cast<unsigned>(p.second), static_cast<unsigned>(p.millisecond));
  return buffer;
}

std::u16string formatIsoUtcMillis(std::int64_t ticks) {
  const TimeParts p = splitTicks(ticks);
  return format(u"{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", p.date.year, p.date.month, p.date.day, p.hour,
                p.minute, p.second, p.millisecond);
}

std::u16string formatRecordTimeIso(std::int64_t ticks) {
  std::u16string text = formatRecordTime(RecordTime{TimeKind::instant, ticks});
  // The order matters: ".000" is at the end only once " UTC" is gone. "2024-03-01 08:00:00.000
  // UTC" ends up as "2024-03-01T08:00:00Z", while a fraction such as ".250" stays.
  for (std::u16string_view tail : {std::u16string_view(u" UTC"), std::u16string_view(u".000")}) {
    if (text.ends_with(tail)) text.resize(text.size() - tail.size());
  }
  // The index of the blank after the ten characters of the date.
  constexpr std::size_t kDateTimeBlank = 10;
  if (text.size() > kDateTimeBlank && text[kDateTimeBlank] == u' ') text[kDateTimeBlank] = u'T';
  text += u'Z';
  return text;
}

std::u16string formatTicksIso(std::int64_t ticks) {
  if (ticks < 1) return {};
  // With the part below a second removed, formatRecordTimeIso leaves out its fraction, so the
  // seven digits can be appended here: a quarter second past 08:00:00 ends in "08:00:00.2500000Z".
  const std::int64_t wholeSeconds = ticks - ticks % kTicksPerSecond;
  std::u16string text = formatRecordTimeIso(wholeSeconds);
  text.pop_back();  // the "Z"
  return format(u"{}.{:07}Z", text, ticks % kTicksPerSecond);
}

std::u16string formatTimeWithMillis(const RecordTime& time) {
  switch (time.kind) {
    case TimeKind::none:
      return {};
    case TimeKind::instant:
      return asciiToUtf16(formatIsoUtc(time.ticks));
    case TimeKind::local: {
      std::u16string text = asciiToUtf16(formatIsoUtc(time.ticks));
      // Drops the "Z", since a local time must not read as UTC. formatIsoUtc never returns an
      // empty text, so there is a character to remove.
      text.pop_back();
      return text;
    }
    case TimeKind::timeOfDay:
      break;
  }
  // Here a time of day wraps at midnight, unlike in formatRecordTime: 25 hours print as
  // "01:00:00.000", and one hour below zero prints as "23:00:00.000".
  std::int64_t withinDay = time.ticks % kTicksPerDay;
  if (withinDay < 0) withinDay += kTicksPerDay;
  const std::int64_t ms = withinDay / kTicksPerMillisecond;
  return format(u"{:02}:{:02}:{:02}.{:03}", ms / 3'600'000, ms / 60'000 % 60, ms / 1'000 % 60, ms % 1'000);
}

std::optional<std::int64_t> parseIsoUtc(std::string_view text) {
  // This check comes first because the fixed indexes below, and those in digitsOnly, rely on it.
  if (text.size() != kIsoUtcLength) return std::nullopt;
  if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':' ||
      text[19] != '.' || text[23] != 'Z') {
    return std::nullopt;
  }
  int year, month, day, hour, minute, second, millisecond;
  if (!digitsOnly(text, 0, 4, year) || !digitsOnly(text, 5, 2, month) || !digitsOnly(text, 8, 2, day) ||
      !digitsOnly(text, 11, 2, hour) || !digitsOnly(text, 14, 2, minute) ||
      !digitsOnly(text, 17, 2, second) || !digitsOnly(text, 20, 3, millisecond)) {
    return std::nullopt;
  }
  // Only the layout and the digits have been checked so far; a month of 13 gets this far and is
  // handed on as read.
  return ticksFromParts(year, month, day, hour, minute, second, millisecond);
}

std::optional<std::int64_t> parseIsoUtc(std::u16string_view text) {
  if (text.size() != kIsoUtcLength) return std::nullopt;
  std::string narrow(kIsoUtcLength, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Must come before the narrowing, which would keep just the low byte: U+0130 would turn into
    // the digit "0".
    if (text[i] > 0x7F) return std::nullopt;
    narrow[i] = static_cast<char>(text[i]);
  }
  return parseIsoUtc(std::string_view(narrow));
}

std::u16string formatCalendarDate(const CalendarDate& date) {
  return format(u"{:04}-{:02}-{:02}", date.year, date.month, date.day);
}

}  // namespace qv
