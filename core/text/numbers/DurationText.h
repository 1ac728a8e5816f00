#pragma once
// Durations and time ranges as text for people.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// "12.5 ms", "5.250 s", "1 min 30.250 s", "1 h 2 min 3 s", "2 d 3 h 4 min"; "-" for a negative value and
// "+" for a non-negative one when `plus` is set.
std::u16string formatElapsed(std::int64_t ticks, bool plus);
// Truncated to milliseconds: "0 s", "-250 ms", "1.5 s", "1 min", "1 h 1 min 1 s 500 ms".
std::u16string formatShortDuration(std::int64_t ticks);
// Appends "{count} {unit}" after a blank when `out` is not empty; nothing for a count of 0 or less.
void appendDurationPart(std::u16string& out, std::int64_t count, std::u16string_view unit);

struct TickRange {
  std::int64_t start = 0;
  std::int64_t end = 0;
};

// What a span of records offers: a range of wall-clock times as written in the log, and a range of
// instants. The wall-clock range is preferred when both are present.
struct TimeSpanRanges {
  std::optional<TickRange> local;
  std::optional<TickRange> instant;
};

struct TimeRangeText {
  std::u16string startText;
  std::u16string endText;
  std::u16string durationText;
  std::u16string rangeText;         // to the second, dates shown when the ends lie on different days
  std::u16string compactRangeText;  // to the minute
};

// Nothing when the span has neither range.
std::optional<TimeRangeText> formatTimeRange(const TimeSpanRanges& span);

}  // namespace qv
