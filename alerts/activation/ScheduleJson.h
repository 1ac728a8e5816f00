#pragma once
// The JSON form of a schedule, its checks and its canonical form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "alerts/activation/Schedule.h"
#include "core/base/Checked.h"

namespace qv {

inline constexpr std::size_t kMaxScheduleWindows = 16;

// The schedule in canonical form, or "schedule: " and the first problem.
Checked<Schedule> parseSchedule(std::u16string_view text);
// Compact JSON; "windows" always, "absolute" only when there is a one-off window.
std::u16string writeSchedule(const Schedule& schedule);
// Whether the schedule may be kept; a refusal names its first problem as a sentence for people.
Checked<void> validateSchedule(const Schedule& schedule);
// Recurring and one-off windows sorted without duplicates, meaningless one-off windows dropped, an empty
// zone made "local".
Schedule normalizeSchedule(Schedule schedule);
bool scheduleIsEmpty(const Schedule& schedule);

// Exactly "HH:MM", 00:00 to 23:59, as minutes of the day.
std::optional<std::uint16_t> parseTimeOfDay(std::u16string_view text);
std::u16string timeOfDayText(std::uint16_t minutes);

}  // namespace qv
