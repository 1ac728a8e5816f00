/*
 * Provides the small readers from which the timestamp parsers are built: each takes a piece at the
 * cursor and moves past it, or returns nothing. readTimeAndZone chains them, from time of day
 * through makeTicks to the zone offset, and yields wall-clock or UTC ticks. The digit, fraction,
 * time and zone readers leave the cursor where it was on failure, so a caller can try something
 * else there. looksLikeTimestamp and readHexQuad stand apart and use none of this chain.
 */
#include "core/time/TimestampPieces.h"

#include "core/text/find/CharClass.h"
#include "core/time/TimeValue.h"

namespace qv {
namespace {

constexpr int kFractionDigits = 7;
constexpr int kFirstYear = 1601;
constexpr int kLastYear = 9999;
constexpr std::int64_t kMaxFraction = kTicksPerSecond - 1;

bool restIs(const TextCursor& cursor, std::u16string_view word) {
  // The position is tested first because substr throws when it starts beyond the end.
  return cursor.pos <= cursor.text.size() && cursor.text.substr(cursor.pos) == word;
}

}  // namespace

std::optional<int> readDigits(TextCursor& cursor, int count) {
  // All digits are checked before the first is consumed, which keeps a failed read free of side
  // effects. More digits may follow; that is for the caller to judge.
  if (!cursor.digitsAt(cursor.pos, static_cast<std::uint64_t>(count))) return std::nullopt;
  int value = 0;
  for (int i = 0; i < count; ++i) value = value * 10 + (cursor.text[cursor.pos++] - u'0');
  return value;
}

// Returns ticks within the second: "25" gives 2,500,000 and "123456789" gives 1,234,567, with the
// cursor past all nine digits. Padding with zeros is what gives short fractions their right
// weight.
std::optional<std::int64_t> readFraction(TextCursor& cursor) {
  if (!isAsciiDigit(cursor.peek())) return std::nullopt;
  std::int64_t value = 0;
  int kept = 0;
  for (; isAsciiDigit(cursor.peek()); ++cursor.pos) {
    if (kept < kFractionDigits) {
      value = value * 10 + (cursor.peek() - u'0');
      ++kept;
    }
  }
  for (; kept < kFractionDigits; ++kept) value *= 10;
  return value;
}

std::optional<TimeOfDay> readTimeOfDay(TextCursor& cursor, bool secondsRequired) {
  const std::uint64_t start = cursor.pos;
  auto fail = [&]() -> std::optional<TimeOfDay> {
    cursor.pos = start;
    return std::nullopt;
  };
  TimeOfDay time;
  auto hour = readDigits(cursor, 2);
  if (!hour || !cursor.expect(u':')) return fail();
  auto minute = readDigits(cursor, 2);
  if (!minute) return fail();
  time.hour = *hour;
  time.minute = *minute;
  if (cursor.expect(u':')) {
    auto second = readDigits(cursor, 2);
    if (!second) return fail();
    time.second = *second;
    char16_t mark = cursor.peek();
    // A mark with no digit behind it stays unread, so punctuation after a time does not spoil it.
    // The same test guarantees that readFraction below has a value.
    if ((mark == u'.' || mark == u',') && cursor.digitsAt(cursor.pos + 1, 1)) {
      ++cursor.pos;
      time.fraction = *readFraction(cursor);
    }
  } else if (secondsRequired) {
    return fail();
  }
  // Second 60 is passed on as it is; callers turn it into 59 before makeTicks, which would refuse
  // it.
  if (time.hour > 23 || time.minute > 59 || time.second > 60) return fail();
  return time;
}

// The result is local time minus UTC, so callers subtract it: "-0700" gives -252,000,000,000
// ticks, and subtracting that moves the time seven hours later. Blanks before the zone are
// skipped, but given back when no zone follows.
std::optional<std::int64_t> readZoneOffset(TextCursor& cursor) {
  const std::uint64_t start = cursor.pos;
  while (cursor.peek() == u' ') ++cursor.pos;
  if (cursor.expect(u'Z') || cursor.expect(u'z')) return 0;
  if (restIs(cursor, u"UTC") || restIs(cursor, u"GMT")) {
    cursor.pos = cursor.text.size();
    return 0;
  }
  char16_t sign = cursor.peek();
  if (sign == u'+' || sign == u'-') {
    ++cursor.pos;
    auto hours = readDigits(cursor, 2);
    std::optional<int> minutes = 0;
    if (hours && cursor.expect(u':')) {
      // After a colon the minutes are mandatory; without one they may be absent, as in "+02".
      minutes = readDigits(cursor, 2);
    } else if (hours && cursor.pos < cursor.text.size()) {
      minutes = readDigits(cursor, 2).value_or(0);  // not digits: no minutes, the cursor stays on them
    }
    if (hours && minutes && *hours <= 23 && *minutes < 60) {
      std::int64_t offset = *hours * kTicksPerHour + *minutes * kTicksPerMinute;
      return sign == u'-' ? -offset : offset;
    }
  }
  cursor.pos = start;
  return std::nullopt;
}

TimeAndZone readTimeAndZone(TextCursor& cursor, int year, int month, int day) {
  auto time = readTimeOfDay(cursor, false);
  if (!time) return {};
  auto ticks = makeTicks(year, month, day, time->hour, time->minute, time->second == 60 ? 59 : time->second,
                         time->fraction);
  if (!ticks) return {};
  // Text that ends with the time has no zone and stays wall-clock time; anything left over must be
  // a zone in full, or the whole reading fails.
  if (cursor.pos == cursor.text.size()) return {TimeAndZoneKind::wallClock, *ticks};
  auto offset = readZoneOffset(cursor);
  if (!offset || cursor.pos != cursor.text.size()) return {};
  return {TimeAndZoneKind::utc, *ticks - *offset};
}

std::optional<std::int64_t> makeTicks(int year, int month, int day, int hour, int minute, int second,
                                      std::int64_t fraction) {
  // Narrower than ticksFromParts in its years, which end at 9999, but finer in its fraction, which
  // is in ticks rather than milliseconds.
  if (year < kFirstYear || year > kLastYear || month < 1 || month > 12) return std::nullopt;
  if (day < 1 || day > daysInMonth(year, month)) return std::nullopt;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
  if (fraction < 0 || fraction > kMaxFraction) return std::nullopt;
  // The day count is 64-bit and carries the sum with it. It is negative before 1970; adding
  // kTicksTo1970 at the end brings every accepted date to 0 or above.
  std::int64_t seconds = daysFromCivil(year, month, day) * 86'400 + hour * 3'600 + minute * 60 + second;
  return seconds * kTicksPerSecond + fraction + kTicksTo1970;
}

// Case matters, and 0 stands for no month.
int monthFromAbbreviation(std::u16string_view text) {
  static constexpr std::u16string_view kMonths[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                    u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  for (int i = 0; i < 12; ++i) {
    if (text == kMonths[i]) return i + 1;
  }
  return 0;
}

// Tests the shape only, not the ranges: "99:99" and "2024-13-45" both pass. A date alone is enough
// here, though parseTimestamp wants a time with it.
bool looksLikeTimestamp(std::u16string_view text) {
  TextCursor cursor{text, 0};
  auto digits = [&](std::uint64_t count) {
    if (!cursor.digitsAt(cursor.pos, count)) return false;
    cursor.pos += count;
    return true;
  };
  auto atEnd = [&] { return cursor.pos == text.size(); };

  if (text.size() > 4 && cursor.digitsAt(0, 4) && (text[4] == u'-' || text[4] == u'/')) {
    char16_t separator = text[4];
    cursor.pos = 5;
    if (!digits(2) || !cursor.expect(separator) || !digits(2)) return false;
    if (atEnd()) return true;
    if (!cursor.expect(u' ') && !cursor.expect(u'T')) return false;
  }
  if (!digits(2) || !cursor.expect(u':') || !digits(2)) return false;
  if (atEnd()) return true;
  if (cursor.expect(u':') && !digits(2)) return false;
  char16_t mark = cursor.peek();
  if ((mark == u'.' || mark == u',') && cursor.digitsAt(cursor.pos + 1, 1)) {
    ++cursor.pos;
    while (isAsciiDigit(cursor.peek())) ++cursor.pos;
  }
  if (atEnd()) return true;
  if (cursor.expect(u'Z')) return atEnd();
  if (!cursor.expect(u'+') && !cursor.expect(u'-')) return false;
  if (!digits(2)) return false;
  cursor.expect(u':');
  if (atEnd()) return true;
  return digits(2) && atEnd();
}

std::optional<std::uint16_t> readHexQuad(std::string_view bytes, std::size_t& pos) {
  // The first test keeps the unsigned subtraction from wrapping when pos is past the end.
  if (pos > bytes.size() || bytes.size() - pos < 4) return std::nullopt;
  std::uint16_t value = 0;
  for (std::size_t i = pos; i < pos + 4; ++i) {
    int digit = hexDigitValue(bytes[i]);
    if (digit < 0) return std::nullopt;
    value = static_cast<std::uint16_t>(value * 16 + digit);
  }
  // The position moves only after all four digits were good, so a failed read can be retried or
  // reported at the same place. "0041" gives 65.
  pos += 4;
  return value;
}

}  // namespace qv
