/*
 * Turns durations and times into the texts the activation dialogs show, and reads typed dates and
 * times back. The readers trim spaces and tabs around the text and return nothing unless the whole
 * rest fits and every part is in range.
 */
#include "app/activationdialog/ActivationDlgTexts.h"

#include <cstdio>

#include "core/base/Format.h"
#include "core/text/find/CharClass.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"
#include "core/time/TimeValue.h"

namespace qv::app {

namespace {

constexpr std::int64_t kMsPerMinute = 60'000;
constexpr std::int64_t kMsPerHour = 3'600'000;

std::u16string_view trimmed(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::u16string activationDurationText(std::int64_t ms) {
  // Zero is tested first, because it also divides evenly by an hour and would read "0 h".
  if (ms == 0) return u"until revoked";
  if (ms % kMsPerHour == 0) return format(u"{} h", ms / kMsPerHour);
  // 5,400,000 ms is no whole number of hours and gives "90 min", while 7,200,000 gives "2 h".
  return format(u"{} min", ms / kMsPerMinute);
}

std::u16string zoneTimeText(const TimeZoneRules* rules, std::u16string_view zone, std::int64_t utc) {
  std::optional<std::int64_t> local;
  if (rules != nullptr) local = rules->toZoneTime(zone, utc);
  // Without rules, or when the zone cannot be converted, the UTC time is shown and marked as such
  // below.
  const TimeParts parts = splitTicks(local.value_or(utc));
  return format(u"{:04}-{:02}-{:02} {:02}:{:02}{}", parts.date.year, parts.date.month, parts.date.day,
                parts.hour, parts.minute, local ? u"" : u" UTC");
}

std::optional<std::int64_t> readWallClockTime(std::u16string_view text) {
  const std::string narrow = toUtf8(trimmed(text));
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  int consumed = 0;
  // sscanf does not count %n in its result, so 5 means all five numbers were read; only then is
  // `consumed` set. Comparing it with the length refuses trailing text, as in "2026-11-13 10:00x".
  if (std::sscanf(narrow.c_str(), "%d-%d-%d %d:%d%n", &year, &month, &day, &hour, &minute, &consumed) != 5 ||
      static_cast<std::size_t>(consumed) != narrow.size())
    return std::nullopt;
  // The month is checked before the day, so daysInMonth is asked only about real months.
  if (year < 1601 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59)
    return std::nullopt;
  return ticksFromParts(year, month, day, hour, minute, 0, 0);
}

std::optional<std::uint16_t> readTimeOfDay(std::u16string_view text) {
  text = trimmed(text);
  if (text.size() == 4) {
    if (!isAsciiDigit(text[0])) return std::nullopt;
    // "7:30" becomes "07:30" and is read by the five-character path, giving 7 * 60 + 30 = 450.
    return readTimeOfDay(u"0" + std::u16string(text));
  }
  if (text.size() != 5 || text[2] != u':' || !isAsciiDigit(text[0]) || !isAsciiDigit(text[1]) ||
      !isAsciiDigit(text[3]) || !isAsciiDigit(text[4]))
    return std::nullopt;
  const int hours = (text[0] - u'0') * 10 + (text[1] - u'0');
  const int minutes = (text[3] - u'0') * 10 + (text[4] - u'0');
  if (hours > 23 || minutes > 59) return std::nullopt;
  return static_cast<std::uint16_t>(hours * 60 + minutes);
}

}  // namespace qv::app
