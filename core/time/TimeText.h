#pragma once
// Time values as text: for people (the record's own clock, no zone conversion) and for machines
// (ISO 8601 UTC), and ISO text read back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/time/TimeValue.h"

namespace qv {

// "2024-03-01 08:00:00.000" for local times, the same with " UTC" for instants, "25:00:00.000" for a
// time of day (hours not reduced), empty for none.
std::u16string formatRecordTime(const RecordTime& time);
// "08:00:00.250", with "2024-03-01 " first when withDate is set (never for a time of day) and " UTC"
// after it for instants. The fraction keeps up to seven digits.
std::u16string formatTimePoint(const RecordTime& time, bool withDate);
// ".000", ".100", ".1234567": the seven-digit fraction with trailing zeros dropped down to three digits.
std::u16string formatTickFraction(std::int64_t ticksWithinSecond);
// formatTimePoint without the date and without " UTC".
std::u16string formatTimeOfDayPart(const RecordTime& time);

// "2024-05-01T10:00:00.250Z", the time form of the JSON files the program writes; negative ticks print
// the zero time "1601-01-01T00:00:00.000Z".
std::string formatIsoUtc(std::int64_t ticks);
// The same form for any tick value, a negative one included; milliseconds are truncated.
std::u16string formatIsoUtcMillis(std::int64_t ticks);
// "2024-05-01T10:00:00Z" for a whole second (sub-millisecond parts too), else "...T10:00:00.250Z".
std::u16string formatRecordTimeIso(std::int64_t ticks);
// "2024-05-01T10:00:00.1234567Z"; empty for ticks below 1.
std::u16string formatTicksIso(std::int64_t ticks);
// The machine text of a record time by kind: ISO UTC for instants, the same digits without "Z" for local
// times, "HH:MM:SS.mmm" within the day for a time of day, empty for none.
std::u16string formatTimeWithMillis(const RecordTime& time);

// Reads exactly "YYYY-MM-DDTHH:MM:SS.mmmZ"; any other shape or an impossible date or time gives nothing.
std::optional<std::int64_t> parseIsoUtc(std::string_view text);
std::optional<std::int64_t> parseIsoUtc(std::u16string_view text);

// "2024-03-01".
std::u16string formatCalendarDate(const CalendarDate& date);

}  // namespace qv
