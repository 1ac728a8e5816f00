/*
 * Expands a schedule into UTC spans around the given instant, joins those that overlap or touch,
 * and reads the state from the first span that has not ended. Recurring windows go through the
 * zone rules; one-off windows are used as they are. Nothing is kept between calls.
 */
#include "alerts/activation/ScheduleEvaluation.h"

#include <algorithm>
#include <vector>

namespace qv {

namespace {

constexpr std::int64_t kDay = 864'000'000'000;
constexpr std::int64_t kMinute = 600'000'000;
constexpr std::int64_t kTwentySixHours = 936'000'000'000;

// Rounds down for negative values too: floorDiv(-1, kDay) is -1, where plain division gives 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::optional<std::int64_t> offsetAt(const TimeZoneRules& rules, std::u16string_view zone, std::int64_t utc) {
  const auto local = rules.toZoneTime(zone, utc);
  if (!local) return std::nullopt;
  return *local - utc;
}

struct Span {
  std::int64_t start = 0;
  std::int64_t end = 0;
};

}  // namespace

std::optional<std::int64_t> localToUtc(const TimeZoneRules& rules, std::u16string_view zone,
                                       std::int64_t local) {
  // Takes the offsets well before and after any nearby change and keeps a candidate only if it
  // converts back to local. If 02:30 occurs twice, at +2 h and then +1 h, both 00:30 and 01:30 UTC
  // fit and 00:30 wins.
  const auto before = offsetAt(rules, zone, local - kTwentySixHours);
  const auto after = offsetAt(rules, zone, local + kTwentySixHours);
  if (!before || !after) return std::nullopt;
  std::optional<std::int64_t> exact;
  for (const std::int64_t offset : {*before, *after}) {
    const std::int64_t candidate = local - offset;
    if (rules.toZoneTime(zone, candidate) == local && (!exact || candidate < *exact)) exact = candidate;
  }
  if (exact) return exact;
  // A time the clocks skip: the first instant whose wall clock is not before it.
  std::int64_t lo = std::min(local - *before, local - *after);
  std::int64_t hi = std::max(local - *before, local - *after);
  const auto loLocal = rules.toZoneTime(zone, lo);
  if (!loLocal || *loLocal >= local) return lo;
  // The wall clock at lo is before local, at hi it is not. When 02:00 jumps to 03:00 (+1 h to +2
  // h), 02:30 starts with 00:30 and 01:30 UTC and ends at 01:00.
  while (hi - lo > 1) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    const auto midLocal = rules.toZoneTime(zone, mid);
    if (!midLocal) return std::nullopt;
    (*midLocal < local ? lo : hi) = mid;
  }
  return hi;
}

ScheduleState evaluateSchedule(const Schedule& schedule, std::int64_t now, const TimeZoneRules& rules) {
  ScheduleState state;
  std::vector<Span> spans;
  for (const OneOffWindow& window : schedule.absolute) {
    if (window.from < window.to) spans.push_back({window.from, window.to});
  }
  if (!schedule.windows.empty()) {
    // Looked up for recurring windows only, so one-off windows still count in an unknown zone.
    const auto localNow = rules.toZoneTime(schedule.timeZone, now);
    if (!localNow) {
      state.zoneMissing = true;
    } else {
      const std::int64_t today = floorDiv(*localNow, kDay);
      // One offset per UTC midnight from two days back to seventeen ahead.
      std::vector<std::optional<std::int64_t>> offsets;
      // Covers every day the steady test below can ask for: day - 1 to day + 3.
      for (std::int64_t i = today - 2; i <= today + 17; ++i)
        offsets.push_back(offsetAt(rules, schedule.timeZone, i * kDay));
      const auto offsetOf = [&](std::int64_t day) {
        return offsets[static_cast<std::size_t>(day - (today - 2))];
      };
      // Yesterday is included because its window may run past midnight into today.
      for (std::int64_t day = today - 1; day <= today + 14; ++day) {
        const int weekday = static_cast<int>(((day % 7) + 7) % 7);
        // With one offset on all these midnights a subtraction is enough; a change or a failed
        // lookup leads to localToUtc.
        std::optional<std::int64_t> steady = offsetOf(day);
        for (std::int64_t d = day - 1; d <= day + 3 && steady; ++d) {
          if (offsetOf(d) != steady) steady.reset();
        }
        for (const ScheduleWindow& window : schedule.windows) {
          if ((window.days & (1u << weekday)) == 0) continue;
          const std::int64_t localStart = day * kDay + window.start * kMinute;
          const std::int64_t localEnd =
              day * kDay + (window.start >= window.end ? kDay : 0) + window.end * kMinute;
          const auto start =
              steady ? std::optional(localStart - *steady) : localToUtc(rules, schedule.timeZone, localStart);
          const auto end =
              steady ? std::optional(localEnd - *steady) : localToUtc(rules, schedule.timeZone, localEnd);
          // A window wholly inside skipped time has both ends at the change and is dropped.
          if (start && end && *start < *end) spans.push_back({*start, *end});
        }
      }
    }
  }
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
  });
  std::vector<Span> merged;
  for (const Span& span : spans) {
    // Needs the sort above. 22:00-06:00 followed by 06:00-08:00 becomes one span.
    if (!merged.empty() && span.start <= merged.back().end) {
      merged.back().end = std::max(merged.back().end, span.end);
    } else {
      merged.push_back(span);
    }
  }
  for (const Span& span : merged) {
    if (span.start > now) {
      state.nextStart = span.start;
      break;
    }
    // The end is exclusive: at that very instant the window is closed.
    if (span.end > now) {
      state.active = true;
      state.since = span.start;
      state.until = span.end;
      break;
    }
  }
  return state;
}

}  // namespace qv
