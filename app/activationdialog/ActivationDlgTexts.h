#pragma once
// Texts and readings shared by the Activation dialog and its small dialogs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/time/TimeZoneRules.h"

namespace qv::app {

// "until revoked", "2 h", "90 min".
std::u16string activationDurationText(std::int64_t ms);
// "2026-11-13 10:00" in the zone, or the UTC time with " UTC" when it cannot be converted.
std::u16string zoneTimeText(const TimeZoneRules* rules, std::u16string_view zone, std::int64_t utc);
// "YYYY-MM-DD HH:MM" read as wall-clock ticks of no zone; nothing when it does not read.
std::optional<std::int64_t> readWallClockTime(std::u16string_view text);
// "HH:MM" or "H:MM" as minutes of the day.
std::optional<std::uint16_t> readTimeOfDay(std::u16string_view text);

}  // namespace qv::app
