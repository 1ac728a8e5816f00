#pragma once
// Schedules in words, for people and AI clients: "Mon-Fri 07:00-18:00 - this computer's time zone".

#include <cstdint>
#include <string>

#include "alerts/activation/Schedule.h"

namespace qv {

// "every day", "Mon-Fri", "Mon, Wed, Sat, Sun", "no day".
std::u16string weekdaysText(std::uint8_t days);
// "Mon-Fri 07:00-18:00", "every day 22:00-06:00 (next day)", "Sat 00:00-00:00 (24 hours)".
std::u16string windowText(const ScheduleWindow& window);
// The recurring windows and their zone, then the one-off windows; "no window" for none.
std::u16string scheduleText(const Schedule& schedule);
// "5 s" from 1,000 ms on, else "250 ms".
std::u16string intervalText(std::uint32_t ms);

}  // namespace qv
