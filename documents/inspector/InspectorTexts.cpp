/*
 * Turns raw values from log data into short display strings or yes/no answers. The functions share
 * no state and call one another nowhere; each picks its result by testing ranges from the smallest
 * up or by table lookup, and odd input gives an empty or unchanged text instead of an error.
 */
#include "documents/inspector/InspectorTexts.h"

#include <array>

#include "core/base/Format.h"
#include "core/text/find/CaseText.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeValue.h"

namespace qv {

namespace {

constexpr std::int64_t kJustNowSeconds = 5;
constexpr std::int64_t kSecondsPerMinute = 60;
constexpr std::int64_t kSecondsPerHour = 3600;
constexpr std::int64_t kDateShownFromSeconds = 72'000;  // 20 hours
constexpr std::size_t kLevelWordPrefix = 16;
constexpr std::size_t kYearAndDash = 5;

constexpr std::array<std::u16string_view, 5> kErrorPrefixes = {u"ERR", u"FATAL", u"CRIT", u"ALERT", u"EMERG"};

constexpr std::array<std::u16string_view, 10> kFileEvents = {
    u"",
    u"File replaced (rotation)",
    u"File truncated",
    u"File missing",
    u"File restored",
    u"Access lost",
    u"Access recovered",
    u"Encoding or format changed",
    u"Network source unavailable",
    u"Network source back",
};

}  // namespace

bool isErrorLevelWord(std::u16string_view word) {
  std::u16string upper = toUpperCopy(word.substr(0, kLevelWordPrefix));
  // A single letter counts only as the whole word: "Failed" is no error level, while "Error"
  // passes through the ERR prefix.
  if (upper == u"E" || upper == u"F") return true;
  for (std::u16string_view prefix : kErrorPrefixes) {
    if (upper.starts_with(prefix)) return true;
  }
  return false;
}

std::u16string formatAge(std::int64_t time, std::int64_t now) {
  if (time == 0) return {};
  // A time ahead of `now` also ends here, so the difference below is positive.
  if (time >= now) return u"just now";
  std::int64_t seconds = (now - time) / kTicksPerSecond;
  if (seconds < kJustNowSeconds) return u"just now";
  if (seconds < kSecondsPerMinute) return qv::format(u"{} s ago", seconds);
  // Whole minutes, rounded down: 119 seconds gives "1 min ago".
  if (seconds < kSecondsPerHour) return qv::format(u"{} min ago", seconds / kSecondsPerMinute);
  return formatLocalTime(time, seconds >= kDateShownFromSeconds, false);
}

std::u16string_view fileEventText(std::uint8_t code) {
  // Code 0 has an empty table entry, so it reads the same as a code past the table.
  return code < kFileEvents.size() ? kFileEvents[code] : std::u16string_view();
}

std::u16string formatDurationMs(std::uint64_t milliseconds) {
  if (milliseconds < 1000) return qv::format(u"{} ms", milliseconds);
  if (milliseconds % 1000 != 0) return qv::format(u"{:.1f} s", static_cast<double>(milliseconds) / 1000);
  std::uint64_t seconds = milliseconds / 1000;
  // A larger unit is used only when it divides evenly: 90,000 ms stays "90 s", 5,400,000 ms is "90
  // min" and 7,200,000 ms is "2 h".
  if (seconds < 60 || seconds % 60 != 0) return qv::format(u"{} s", seconds);
  std::uint64_t minutes = seconds / 60;
  if (minutes < 60 || minutes % 60 != 0) return qv::format(u"{} min", minutes);
  return qv::format(u"{} h", minutes / 60);
}

std::u16string dropSharedYear(bool sharedYear, std::u16string_view dateText) {
  // Text too short to hold a year and dash is kept whole; "2024-05-01" becomes "05-01".
  if (!sharedYear || dateText.size() < kYearAndDash) return std::u16string(dateText);
  return std::u16string(dateText.substr(kYearAndDash));
}

}  // namespace qv
