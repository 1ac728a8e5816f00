/*
 * Reads a time from text and quotes one argument for a command line. parseTimeValue tries a
 * duration first, then a date, then a date with clock and zone; the date forms must use up the
 * whole text. The small readers share one cursor, pos, and move it past what they accept, so they
 * must run in the order the text is written.
 */
#include "cli/text/ValueSyntax.h"

#include "core/settings/SettingValues.h"
#include "core/time/TimeValue.h"

namespace qv {
namespace {

// 134,774 days of 1,440 minutes, added to turn a count from 1970 into one from 1601.
constexpr std::int64_t kMinutes1601To1970 = 194'074'560;

// Exactly `count` ASCII digits at `pos`.
std::optional<int> readValueDigits(std::u16string_view text, std::size_t& pos, std::size_t count) {
  if (pos + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t c = text[pos + i];
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  // Moves only on success, so a failed read leaves pos where it was.
  pos += count;
  return value;
}

bool take(std::u16string_view text, std::size_t& pos, char16_t expected) {
  if (pos >= text.size() || text[pos] != expected) return false;
  ++pos;
  return true;
}

struct Clock {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millis = 0;
};

std::optional<Clock> readClock(std::u16string_view text, std::size_t& pos) {
  Clock clock;
  const auto hour = readValueDigits(text, pos, 2);
  if (!hour || *hour > 23 || !take(text, pos, u':')) return std::nullopt;
  const auto minute = readValueDigits(text, pos, 2);
  if (!minute || *minute > 59) return std::nullopt;
  clock.hour = *hour;
  clock.minute = *minute;
  // Seconds may be left out: "10:00" ends here with second and millis at 0.
  if (!take(text, pos, u':')) return clock;
  const auto second = readValueDigits(text, pos, 2);
  if (!second || *second > 59) return std::nullopt;
  clock.second = *second;
  if (!take(text, pos, u'.')) return clock;
  std::size_t digits = 0;
  int scale = 100;
  while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
    // Digits past the third are consumed but dropped, not rounded: ".5" gives 500 and ".1239"
    // gives 123.
    if (digits < 3) {
      clock.millis += (text[pos] - u'0') * scale;
      scale /= 10;
    }
    ++digits;
    ++pos;
  }
  if (digits == 0) return std::nullopt;
  return clock;
}

// Minutes east of UTC.
std::optional<int> readZone(std::u16string_view text, std::size_t& pos) {
  if (take(text, pos, u'Z') || take(text, pos, u'z')) return 0;
  int sign = 0;
  if (take(text, pos, u'+')) {
    sign = 1;
  } else if (take(text, pos, u'-')) {
    sign = -1;
  } else {
    return std::nullopt;
  }
  const auto hours = readValueDigits(text, pos, 2);
  if (!hours || *hours > 14 || !take(text, pos, u':')) return std::nullopt;
  const auto minutes = readValueDigits(text, pos, 2);
  if (!minutes || *minutes > 59) return std::nullopt;
  // "-05:30" gives -330; the caller subtracts it, so 10:00 in that zone is 15:30 UTC.
  return sign * (*hours * 60 + *minutes);
}

}  // namespace

std::optional<ParsedTimeValue> parseTimeValue(std::u16string_view text) {
  if (const auto duration = parseDurationUnits(text)) {
    return ParsedTimeValue{ParsedTimeValue::Kind::Duration, *duration, 0, 0, 0, 0};
  }
  std::size_t pos = 0;
  const auto year = readValueDigits(text, pos, 4);
  if (!year || !take(text, pos, u'-')) return std::nullopt;
  const auto month = readValueDigits(text, pos, 2);
  if (!month || !take(text, pos, u'-')) return std::nullopt;
  const auto day = readValueDigits(text, pos, 2);
  // The month range is tested before daysInMonth, which therefore gets a month from 1 to 12.
  if (!day || *year < 1601 || *month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month)) {
    return std::nullopt;
  }
  if (pos == text.size()) return ParsedTimeValue{ParsedTimeValue::Kind::Date, 0, 0, *year, *month, *day};
  if (!take(text, pos, u'T') && !take(text, pos, u't')) return std::nullopt;
  const auto clock = readClock(text, pos);
  if (!clock) return std::nullopt;
  // A clock without a zone is refused, not read as local time.
  const auto zone = readZone(text, pos);
  if (!zone || pos != text.size()) return std::nullopt;
  const std::int64_t minutes = daysFromCivil(*year, *month, *day) * 1440 + clock->hour * 60 + clock->minute -
                               *zone + kMinutes1601To1970;
  const std::int64_t instant = ((minutes * 60 + clock->second) * 1000 + clock->millis) * 10'000;
  // A zone can push the first day before 1601: 1601-01-01T00:30+01:00 comes to -30 minutes.
  if (instant < 0) return std::nullopt;
  return ParsedTimeValue{ParsedTimeValue::Kind::Instant, 0, instant, 0, 0, 0};
}

std::u16string quoteCommandLineArgument(std::u16string_view argument) {
  // An empty argument needs its quotes, or it would vanish from the command line.
  if (!argument.empty() && argument.find_first_of(u" \t\n\v\"") == std::u16string_view::npos) {
    return std::u16string(argument);
  }
  std::u16string quoted = u"\"";
  std::size_t backslashes = 0;
  for (const char16_t c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    if (c == u'"') {
      // A run of n backslashes before a quote becomes 2n + 1: the pairs read back as n, and the
      // odd one escapes the quote.
      quoted.append(backslashes * 2 + 1, u'\\');
    } else {
      quoted.append(backslashes, u'\\');
    }
    backslashes = 0;
    quoted.push_back(c);
  }
  // The closing quote comes next, so a trailing run is doubled to keep it from escaping that
  // quote.
  quoted.append(backslashes * 2, u'\\');
  quoted.push_back(u'"');
  return quoted;
}

}  // namespace qv
