/*
 * Recognises the time layouts found in logs and turns them into a RecordTime, or measures how much
 * of a line's head is a time. parseTimestamp trims the text, tries the single-pass ISO reader,
 * then picks one slower parser by the first characters; those parsers lean on the shared cursor
 * readers and makeTicks. A parser must consume the whole text, and failure is a result of kind
 * none. timestampPrefixLength repeats the rules of the dated form by hand, so a change to what the
 * parsers accept has to be made there too.
 */
#include "core/time/TimestampParse.h"

#include <algorithm>

#include "core/text/cursor/TextCursor.h"
#include "core/text/find/CharClass.h"
#include "core/time/TimeValue.h"
#include "core/time/TimestampPieces.h"

namespace qv {
namespace {

constexpr std::size_t kMinTimestampUnits = 5;
constexpr std::size_t kMaxTimestampUnits = 64;
// A tick is 100 ns, so seven fraction digits are exactly a count of ticks; further digits are
// dropped, not rounded.
constexpr int kKeptFractionDigits = 7;
constexpr std::int64_t kEarliestEpochSecond = 946'684'800;                         // 2000-01-01
constexpr std::int64_t kLatestEpochSecond = kEarliestEpochSecond + 3'155'760'000;  // 2100-01-01
constexpr std::size_t kEpochSecondDigits = 10;
constexpr std::size_t kEpochMillisecondDigits = 13;
// Message headers (HL7 among them) write YYYYMMDDHHMM or YYYYMMDDHHMMSS: no epoch count has these lengths.
constexpr std::size_t kDigitsDateTimeToMinute = 12;
constexpr std::size_t kDigitsDateTimeToSecond = 14;
// "Jun 14 15:16:01": the shortest year-less syslog time.
constexpr std::size_t kYearlessUnits = 15;
// A 29 February needs up to eight years back (1896 to 1904 had no leap day between them).
constexpr int kMaxYearsBack = 8;

bool isTrimmed(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'"' || c == u'\'' || c == u'[' || c == u']';
}

std::u16string_view trim(std::u16string_view text) {
  return trimIf(text, isTrimmed);
}

RecordTime fromTimeAndZone(TimeAndZone value) {
  switch (value.kind) {
    case TimeAndZoneKind::utc:
      return {TimeKind::instant, value.ticks};
    case TimeAndZoneKind::wallClock:
      return {TimeKind::local, value.ticks};
    default:
      return {};
  }
}

// The caller has made sure that the text holds only digits and dots, so the loop below can
// subtract '0' unchecked. The length of the whole part picks the unit: 10 digits are seconds, 13
// are milliseconds. "1700000000.5" gives that second plus 5,000,000 ticks.
RecordTime parseEpoch(std::u16string_view text) {
  std::size_t dot = text.find(u'.');
  std::u16string_view whole = text.substr(0, dot);
  if (whole.size() != kEpochSecondDigits && whole.size() != kEpochMillisecondDigits) return {};
  std::int64_t fraction = 0;
  if (dot != std::u16string_view::npos) {
    TextCursor cursor{text, dot + 1};
    auto digits = readFraction(cursor);
    // A dot with no digit after it, or a second dot, makes the text no epoch count.
    if (!digits || cursor.pos != text.size()) return {};
    fraction = *digits;
  }
  std::int64_t count = 0;
  for (char16_t c : whole) count = count * 10 + (c - u'0');
  bool millis = whole.size() == kEpochMillisecondDigits;
  std::int64_t seconds = millis ? count / 1000 : count;
  // Both limits are inclusive. They keep ordinary long numbers, such as ten-digit ids below the
  // range, from being taken for times.
  if (seconds < kEarliestEpochSecond || seconds > kLatestEpochSecond) return {};
  std::int64_t ticks = millis ? count * kTicksPerMillisecond : count * kTicksPerSecond + fraction;
  return {TimeKind::instant, kTicksTo1970 + ticks};
}

// YYYY-MM-DD or YYYY/MM/DD, then "T", "t" or a blank, then the time and an optional zone.
RecordTime parseIsoLike(std::u16string_view text) {
  TextCursor cursor{text, 0};
  // The year is used below without a check because parseTimestamp comes here only after
  // startsWithYearAndSeparator has seen four digits and the separator.
  auto year = readDigits(cursor, 4);
  char16_t separator = cursor.peek();
  ++cursor.pos;
  auto month = readDigits(cursor, 2);
  // The second separator must equal the first, so "2024-05/01" is refused.
  if (!month || !cursor.expect(separator)) return {};
  auto day = readDigits(cursor, 2);
  if (!day) return {};
  if (!cursor.expect(u'T') && !cursor.expect(u't') && !cursor.expect(u' ')) return {};
  return fromTimeAndZone(readTimeAndZone(cursor, *year, *month, *day));
}

// Reads two units without a bounds check: the caller must know that at + 1 lies within the text.
// `value` is written only on success.
bool digitPair(std::u16string_view text, std::size_t at, int& value) {
  const char16_t tens = text[at];
  const char16_t ones = text[at + 1];
  if (!isAsciiDigit(tens) || !isAsciiDigit(ones)) return false;
  value = (tens - u'0') * 10 + (ones - u'0');
  return true;
}

// YYYY-MM-DDTHH:MM[:SS[.f]] with "Z" or nothing after it, the way nearly every log writes its times,
// read in one pass: what parseIsoLike gives it. False for any other text (and for an impossible date or
// time), which parseIsoLike reads.
bool parseCommonIso(std::u16string_view text, RecordTime& time) {
  constexpr std::size_t kMinuteEnd = 16;
  // This length test covers every fixed index up to 15 read below, so it has to come first.
  if (text.size() < kMinuteEnd) return false;
  int century = 0;
  int yearInCentury = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  const char16_t separator = text[4];
  if (!digitPair(text, 0, century) || !digitPair(text, 2, yearInCentury) ||
      (separator != u'-' && separator != u'/') || !digitPair(text, 5, month) || text[7] != separator ||
      !digitPair(text, 8, day) || (text[10] != u'T' && text[10] != u't' && text[10] != u' ') ||
      !digitPair(text, 11, hour) || text[13] != u':' || !digitPair(text, 14, minute)) {
    return false;
  }
  std::size_t pos = kMinuteEnd;
  int second = 0;
  std::int64_t fraction = 0;
  if (pos < text.size() && text[pos] == u':') {
    // A colon after the minutes promises seconds; two units must follow it before digitPair may
    // look at them.
    if (pos + 3 > text.size() || !digitPair(text, pos + 1, second)) return false;
    pos += 3;
    // A mark without a digit after it is not consumed, and the end test below then hands the text
    // on to the slower parser.
    if (pos + 1 < text.size() && (text[pos] == u'.' || text[pos] == u',') && isAsciiDigit(text[pos + 1])) {
      // As readFraction: every digit read, the first seven kept.
      int kept = 0;
      for (++pos; pos < text.size() && isAsciiDigit(text[pos]); ++pos) {
        if (kept < kKeptFractionDigits) {
          fraction = fraction * 10 + (text[pos] - u'0');
          ++kept;
        }
      }
      for (; kept < kKeptFractionDigits; ++kept) fraction *= 10;
    }
  }
  // Second 60, a leap second, is let through here and stored as 59, since makeTicks refuses 60.
  // Two log lines at :59 and :60 can therefore get the same ticks.
  if (hour > 23 || minute > 59 || second > 60) return false;
  bool utc = false;
  if (pos < text.size()) {
    // Numeric offsets such as "+02:00" end up here and are left to parseIsoLike, as is anything
    // else after the time.
    if ((text[pos] != u'Z' && text[pos] != u'z') || pos + 1 != text.size()) return false;
    utc = true;
  }
  const auto ticks = makeTicks(century * 100 + yearInCentury, month, day, hour, minute,
                               second == 60 ? 59 : second, fraction);
  if (!ticks) return false;
  time = {utc ? TimeKind::instant : TimeKind::local, *ticks};
  return true;
}

// YYYYMMDD-HH:MM[:SS[.f]][zone]
RecordTime parseCompactDate(std::u16string_view text) {
  if (text.size() < 9 || text[8] != u'-') return {};
  TextCursor cursor{text, 0};
  auto year = readDigits(cursor, 4);
  auto month = readDigits(cursor, 2);
  auto day = readDigits(cursor, 2);
  if (!year || !month || !day) return {};
  // Steps over the '-' at index 8, which the first line has checked.
  cursor.pos = 9;
  return fromTimeAndZone(readTimeAndZone(cursor, *year, *month, *day));
}

// YYYYMMDDHHMM[SS[.f]][zone]: the date and time written without separators.
RecordTime parseDigitsDateTime(std::u16string_view text) {
  TextCursor cursor{text, 0};
  auto year = readDigits(cursor, 4);
  auto month = readDigits(cursor, 2);
  auto day = readDigits(cursor, 2);
  auto hour = readDigits(cursor, 2);
  auto minute = readDigits(cursor, 2);
  if (!year || !month || !day || !hour || !minute) return {};
  int second = 0;
  std::int64_t fraction = 0;
  // With only twelve digits this read fails without moving the cursor, so the seconds stay 0 and
  // the zone is looked for right after the minutes.
  if (auto seconds = readDigits(cursor, 2)) {
    second = *seconds == 60 ? 59 : *seconds;
    if (cursor.expect(u'.') || cursor.expect(u',')) {
      auto digits = readFraction(cursor);
      if (!digits) return {};
      fraction = *digits;
    }
  }
  auto ticks = makeTicks(*year, *month, *day, *hour, *minute, second, fraction);
  if (!ticks) return {};
  // Without a zone the time stays local. With one, the offset is taken off: "20240501100000+0200"
  // becomes 08:00:00 UTC.
  if (cursor.pos == text.size()) return {TimeKind::local, *ticks};
  auto offset = readZoneOffset(cursor);
  if (!offset || cursor.pos != text.size()) return {};
  return {TimeKind::instant, *ticks - *offset};
}

// 10/Oct/2000:13:55:36 -0700
RecordTime parseAccessLogDate(std::u16string_view text) {
  // The separators stand at fixed places, so the day is at 0, the month name at 3, the year at 7
  // and the time at 12. The length test must precede the indexing. "10/Oct/2000:13:55:36 -0700"
  // gives the instant 20:55:36 UTC; without a zone the same text is a local time.
  if (text.size() < 12 || text[2] != u'/' || text[6] != u'/' || text[11] != u':') return {};
  int month = monthFromAbbreviation(text.substr(3, 3));
  TextCursor cursor{text, 0};
  auto day = readDigits(cursor, 2);
  cursor.pos = 7;
  auto year = readDigits(cursor, 4);
  if (!day || !year || month == 0) return {};
  cursor.pos = 12;
  return fromTimeAndZone(readTimeAndZone(cursor, *year, month, *day));
}

std::int64_t timeOfDayTicks(int hour, int minute, int second, std::int64_t fraction) {
  // Each factor is a 64-bit constant, so the products do not overflow int. 9:05:07.5 gives
  // 327,075,000,000 ticks.
  return hour * kTicksPerHour + minute * kTicksPerMinute + second * kTicksPerSecond + fraction;
}

// H:MM:SS[.f] with a one-digit hour.
RecordTime parseShortTimeOfDay(std::u16string_view text) {
  // Indexes 0 and 1 are read without a length test; the minimum length checked in parseTimestamp
  // covers them.
  if (!isAsciiDigit(text[0]) || text[1] != u':') return {};
  TextCursor cursor{text, 2};
  auto minute = readDigits(cursor, 2);
  if (!minute || !cursor.expect(u':')) return {};
  auto second = readDigits(cursor, 2);
  // Second 60 is refused in this layout, while parseTimeOfDay reads it as 59.
  if (!second || *minute > 59 || *second > 59) return {};
  std::int64_t fraction = 0;
  if (cursor.expect(u'.') || cursor.expect(u',')) {
    auto digits = readFraction(cursor);
    if (!digits) return {};
    fraction = *digits;
  }
  if (cursor.pos != text.size()) return {};
  return {TimeKind::timeOfDay, timeOfDayTicks(text[0] - u'0', *minute, *second, fraction)};
}

// HH:MM:SS[.f]
RecordTime parseTimeOfDay(std::u16string_view text) {
  TextCursor cursor{text, 0};
  // Seconds are required, so "10:30" alone is not taken for a time. No zone may follow either.
  auto time = readTimeOfDay(cursor, true);
  if (!time || cursor.pos != text.size()) return {};
  int second = time->second == 60 ? 59 : time->second;
  return {TimeKind::timeOfDay, timeOfDayTicks(time->hour, time->minute, second, time->fraction)};
}

bool startsWithYearAndSeparator(std::u16string_view text) {
  TextCursor cursor{text, 0};
  return cursor.digitsAt(0, 4) && text.size() > 4 && (text[4] == u'-' || text[4] == u'/');
}

}  // namespace

RecordTime parseTimestamp(std::u16string_view text) {
  text = trim(text);
  if (text.size() < kMinTimestampUnits || text.size() > kMaxTimestampUnits) return {};
  // The quick reader declines whatever it does not fully understand, so a false here decides
  // nothing; the branches below look at the text again.
  if (RecordTime common; parseCommonIso(text, common)) return common;
  // Text of digits and dots alone could be a packed date or an epoch count. The number of digits
  // before the first dot decides: 12 or 14 mean a date and time, other lengths go to parseEpoch,
  // which accepts only 10 and 13.
  if (text.find_first_not_of(u"0123456789.") == std::u16string_view::npos) {
    const std::size_t whole = std::min(text.find(u'.'), text.size());
    const bool dateTime = whole == kDigitsDateTimeToMinute || whole == kDigitsDateTimeToSecond;
    return dateTime ? parseDigitsDateTime(text) : parseEpoch(text);
  }
  if (startsWithYearAndSeparator(text)) return parseIsoLike(text);
  if (TextCursor{text, 0}.digitsAt(0, 8)) {
    // Eight leading digits followed by '-' are a date with a separate time. Otherwise the time
    // runs straight on, with a zone or other text after it, as in "202405011000-0500".
    return text.size() > 8 && text[8] == u'-' ? parseCompactDate(text) : parseDigitsDateTime(text);
  }
  // The three layouts exclude each other by their second and third characters ('/' third, ':'
  // second, ':' third), so their order does not change the result.
  for (auto layout : {parseAccessLogDate, parseShortTimeOfDay, parseTimeOfDay}) {
    RecordTime time = layout(text);
    if (time.kind != TimeKind::none) return time;
  }
  return {};
}

RecordTime parseYearlessTimestamp(std::u16string_view text, std::int64_t referenceLocalTicks) {
  text = trim(text);
  if (text.size() < kYearlessUnits || text.size() > kMaxTimestampUnits || text[3] != u' ') return {};
  const int month = monthFromAbbreviation(text.substr(0, 3));
  if (month == 0) return {};
  TextCursor cursor{text, 4};
  // A second blank means a padded one-digit day, as in "Jun  4"; otherwise two digits are needed,
  // as in "Jun 04".
  auto day = cursor.expect(u' ') ? readDigits(cursor, 1) : readDigits(cursor, 2);
  if (!day || !cursor.expect(u' ')) return {};
  auto time = readTimeOfDay(cursor, true);
  if (!time || cursor.pos != text.size()) return {};
  const int second = time->second == 60 ? 59 : time->second;
  const std::int64_t latest = referenceLocalTicks + kTicksPerDay;
  const std::int64_t year = splitTicks(referenceLocalTicks).date.year;
  // Starts at the reference's own year and steps back until the date exists and is not too late.
  // With a reference of 2024-01-02, "Dec 31 23:59:59" is too late in 2024 and lands in 2023. For
  // 29 February makeTicks gives nothing in common years, so a reference in June 2023 leads to
  // 2020.
  for (int back = 0; back <= kMaxYearsBack; ++back) {
    auto ticks = makeTicks(static_cast<int>(year - back), month, *day, time->hour, time->minute, second,
                           time->fraction);
    if (ticks && *ticks <= latest) return {TimeKind::local, *ticks};
  }
  return {};
}

std::size_t timestampPrefixLength(std::u16string_view text) {
  text = text.substr(0, kMaxTimestampUnits);
  // Both forms open with two digits; layout learning asks this of every word of a line's head.
  if (text.size() < 2 || !isAsciiDigit(text[0]) || !isAsciiDigit(text[1])) return 0;
  if (!startsWithYearAndSeparator(text)) {
    TextCursor cursor{text, 0};
    // A time of day needs its seconds, and its length includes the fraction but no zone.
    auto time = readTimeOfDay(cursor, true);
    return time ? cursor.pos : 0;
  }
  // The dated form is read at its fixed places, without the cursor: it is the head of nearly every line
  // of a sampled log, and the whole reading is needed only for its length.
  const std::size_t size = text.size();
  const auto digit = [&](std::size_t i) { return i < size && isAsciiDigit(text[i]); };
  // Does not check its two places; digit() must have accepted both of them first.
  const auto number = [&](std::size_t i) { return (text[i] - u'0') * 10 + (text[i + 1] - u'0'); };
  const char16_t separator = text[4];
  if (!digit(5) || !digit(6) || size <= 7 || text[7] != separator || !digit(8) || !digit(9)) return 0;
  if (size <= 10 || (text[10] != u'T' && text[10] != u't' && text[10] != u' ')) return 0;
  if (!digit(11) || !digit(12) || size <= 13 || text[13] != u':' || !digit(14) || !digit(15)) return 0;
  const int year = number(0) * 100 + number(2);
  const int month = number(5);
  const int day = number(8);
  const int hour = number(11);
  const int minute = number(14);
  int second = 0;
  std::size_t length = 16;
  if (length < size && text[length] == u':') {
    if (!digit(17) || !digit(18)) return 0;
    second = number(17);
    length = 19;
    // A mark counts only with a digit after it, so the comma in "2024-05-01 10:00:00, start" stays
    // outside and the length is 19.
    if (length < size && (text[length] == u'.' || text[length] == u',') && digit(length + 1)) {
      length += 2;
      while (digit(length)) ++length;
    }
  }
  // What the reading of the time and the making of its ticks refuse; a kept fraction is always in range.
  if (hour > 23 || minute > 59 || second > 60) return 0;
  // The upper year limit needs no test, as four digits cannot exceed 9999. A bad month has 0 days
  // and fails the day test.
  if (year < 1601 || day < 1 || day > daysInMonth(year, month)) return 0;
  const char16_t next = length < size ? text[length] : u'\0';
  if (next == u'Z' || next == u'z') return length + 1;
  if (next != u'+' && next != u'-') return length;
  // A sign that no valid zone hour follows is ordinary text after the time, for example a dash
  // before a word.
  if (!digit(length + 1) || !digit(length + 2) || number(length + 1) > 23) return length;
  const std::size_t zoneHours = length + 3;
  // Zone minutes may follow with or without a colon: "2024-05-01T10:00:00+02:00" has length 25,
  // with "+0200" it is 24. If they are missing or above 59, the length ends after the zone hours,
  // before any colon.
  const std::size_t minutes = zoneHours < size && text[zoneHours] == u':' ? zoneHours + 1 : zoneHours;
  return digit(minutes) && digit(minutes + 1) && number(minutes) < 60 ? minutes + 2 : zoneHours;
}

}  // namespace qv
