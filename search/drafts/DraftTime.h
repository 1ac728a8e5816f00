#pragma once
// The From and To of a draft's time condition as typed: "2026-10-06 10:00", "2026-10-06", "10:00" or
// any time the logs' own timestamp reader accepts. Times are local wall-clock ticks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

inline constexpr std::u16string_view kNotDraftTimeMessage =
    u"not a date and time (e.g. 2026-10-06 10:00, 2026-10-06, 10:00)";

struct DraftTimeReading {
  std::optional<std::int64_t> ticks;  // local time
  std::u16string message;             // why the text is not a time
  bool empty = false;                 // the text held nothing but blanks: no bound, and no problem
};

// `today` is the local midnight that a time of day is counted from.
DraftTimeReading parseDraftTime(std::u16string_view text, std::int64_t today);

// Today's local midnight in ticks (UTC's when the local time cannot be had).
std::int64_t localToday();

}  // namespace qv
