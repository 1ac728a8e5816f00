/*
 * Turns tick counts into text in two styles: formatElapsed keeps up to four decimals of a
 * millisecond below one second, while formatShortDuration drops whatever is smaller than a
 * millisecond. Both set the sign apart and work on the unsigned magnitude. formatTimeRange chooses
 * one of the two ranges, formats its ends in full, and takes the dates and the compact times out
 * of those texts by fixed positions.
 */
#include "core/text/numbers/DurationText.h"

#include <string_view>

#include "core/base/Format.h"
#include "core/time/TimeText.h"

namespace qv {

namespace {

constexpr std::u16string_view kRangeArrow = u" \u2192 ";
// These positions fit only texts laid out as in the examples, so they must change together with
// the layout formatTimePoint writes.
constexpr std::size_t kDateLength = 10;       // "2024-05-01"
constexpr std::size_t kYearLength = 4;        // "2024"
constexpr std::size_t kYearPrefixLength = 5;  // "2024-"
constexpr std::size_t kTimeStart = 11;        // after "2024-05-01 "
constexpr std::size_t kSecondsLength = 8;     // "23:59:00"
constexpr std::size_t kMinutesLength = 5;     // "23:59"

std::uint64_t magnitudeOf(std::int64_t value) {
  // Converting to unsigned before negating gives the right magnitude even for the lowest 64-bit
  // value, whose signed negation would overflow.
  return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

std::u16string_view signOf(std::int64_t value, bool plus) {
  if (value < 0) return u"-";
  return plus ? u"+" : u"";
}

std::u16string trimmedMilliseconds(std::uint64_t ticks) {
  std::u16string text = format(u"{:.4f}", static_cast<double>(ticks) / kTicksPerMillisecond);
  // Looking for the point ends the loop once the point itself is gone: "10.0000" shrinks to "10"
  // and not to "1", and "0.0000" to "0".
  while (text.find(u'.') != std::u16string::npos && (text.back() == u'0' || text.back() == u'.')) {
    text.pop_back();
  }
  return text;
}

}  // namespace

std::u16string formatElapsed(std::int64_t ticks, bool plus) {
  const std::u16string_view sign = signOf(ticks, plus);
  const std::uint64_t m = magnitudeOf(ticks);
  constexpr std::uint64_t kSecond = kTicksPerSecond;
  if (m < kSecond) return format(u"{}{} ms", sign, trimmedMilliseconds(m));

  std::u16string fraction = formatTickFraction(static_cast<std::int64_t>(m % kSecond));
  if (fraction == u".000") fraction.clear();
  const std::uint64_t seconds = m / kSecond;
  if (seconds < 60) return format(u"{}{}{} s", sign, seconds, fraction);
  if (seconds < 3'600) return format(u"{}{} min {}{} s", sign, seconds / 60, seconds % 60, fraction);
  if (seconds < 86'400) {
    return format(u"{}{} h {} min {}{} s", sign, seconds / 3'600, seconds / 60 % 60, seconds % 60, fraction);
  }
  // From one day on, seconds and fraction are left out: 183,845 seconds give "2 d 3 h 4 min",
  // without the last 5 seconds.
  return format(u"{}{} d {} h {} min", sign, seconds / 86'400, seconds / 3'600 % 24, seconds / 60 % 60);
}

void appendDurationPart(std::u16string& out, std::int64_t count, std::u16string_view unit) {
  if (count <= 0) return;
  out += format(u"{}{} {}", out.empty() ? u"" : u" ", count, unit);
}

std::u16string formatShortDuration(std::int64_t ticks) {
  const std::int64_t milliseconds = ticks / kTicksPerMillisecond;  // truncates toward zero
  if (milliseconds == 0) return u"0 s";
  const std::u16string_view sign = milliseconds < 0 ? u"-" : u"";
  const std::uint64_t ms = magnitudeOf(milliseconds);
  if (ms < 1'000) return format(u"{}{} ms", sign, ms);
  // Only a time under a minute with a broken second is written as a decimal: 1,500 gives "1.5 s",
  // while 2,000 goes on to the parts below and gives "2 s". The remainder is not zero here, so the
  // trimming stops at a digit before it reaches the point.
  if (ms < 60'000 && ms % 1'000 != 0) {
    std::u16string seconds = format(u"{}.{:03}", ms / 1'000, ms % 1'000);
    while (seconds.back() == u'0') seconds.pop_back();
    return format(u"{}{} s", sign, seconds);
  }
  std::u16string text;
  appendDurationPart(text, static_cast<std::int64_t>(ms / 3'600'000), u"h");
  appendDurationPart(text, static_cast<std::int64_t>(ms / 60'000 % 60), u"min");
  appendDurationPart(text, static_cast<std::int64_t>(ms / 1'000 % 60), u"s");
  appendDurationPart(text, static_cast<std::int64_t>(ms % 1'000), u"ms");
  // The sign goes on last, because appendDurationPart puts a blank before its part whenever the
  // text is not empty.
  return std::u16string(sign) + text;
}

std::optional<TimeRangeText> formatTimeRange(const TimeSpanRanges& span) {
  TimeKind kind = TimeKind::local;
  TickRange range;
  if (span.local) {
    range = *span.local;
  } else if (span.instant) {
    kind = TimeKind::instant;
    range = *span.instant;
  } else {
    return std::nullopt;
  }
  const RecordTime start{kind, range.start};
  const RecordTime end{kind, range.end};
  const std::u16string_view suffix = kind == TimeKind::instant ? u" UTC" : u"";

  TimeRangeText texts;
  texts.startText = formatTimePoint(start, true);
  texts.endText = formatTimePoint(end, true);
  texts.durationText = formatElapsed(range.end - range.start, false);

  // Both are views into `texts`, so startText and endText must stay unchanged until the range
  // texts are built.
  const std::u16string_view a = texts.startText;
  const std::u16string_view b = texts.endText;
  if (a.substr(0, kDateLength) != b.substr(0, kDateLength)) {
    const bool sameYear = a.substr(0, kYearLength) == b.substr(0, kYearLength);
    // Within one year the year is cut from both dates: 2024-05-01 23:59:00 to 2024-05-02 00:10:00
    // starts with "05-01 23:59:00". Across years both dates keep it.
    const std::size_t dateFrom = sameYear ? kYearPrefixLength : 0;
    const std::u16string_view startDate = a.substr(dateFrom, kDateLength - dateFrom);
    const std::u16string_view endDate = b.substr(dateFrom, kDateLength - dateFrom);
    texts.rangeText = format(u"{} {}{}{} {}{}", startDate, a.substr(kTimeStart, kSecondsLength), kRangeArrow,
                             endDate, b.substr(kTimeStart, kSecondsLength), suffix);
    texts.compactRangeText = format(u"{} {}{}{} {}{}", startDate, a.substr(kTimeStart, kMinutesLength),
                                    kRangeArrow, endDate, b.substr(kTimeStart, kMinutesLength), suffix);
  } else {
    texts.rangeText =
        format(u"{}{}{}{}", formatTimeOfDayPart(start), kRangeArrow, formatTimeOfDayPart(end), suffix);
    texts.compactRangeText = format(u"{}{}{}{}", a.substr(kTimeStart, kMinutesLength), kRangeArrow,
                                    b.substr(kTimeStart, kMinutesLength), suffix);
  }
  return texts;
}

}  // namespace qv
