/*
 * Puts schedules and intervals into short texts for people. scheduleText joins the recurring
 * windows, built by windowText and weekdaysText, then names their zone, then adds the one-off
 * windows.
 */
#include "alerts/activation/ScheduleText.h"

#include <array>

#include "alerts/activation/ScheduleJson.h"
#include "core/base/Format.h"
#include "core/time/TimeText.h"

namespace qv {

namespace {

constexpr std::array<std::u16string_view, 7> kScheduleDayNames = {u"Mon", u"Tue", u"Wed", u"Thu",
                                                                  u"Fri", u"Sat", u"Sun"};

}  // namespace

std::u16string weekdaysText(std::uint8_t days) {
  days &= 0x7f;
  if (days == 0x7f) return u"every day";
  std::u16string out;
  // Steps from run to run, not day to day. Two days in a row are listed and three or more become a
  // range: 0x57 gives "Mon-Wed, Fri, Sun". A run does not wrap, so Sunday and Monday give "Mon,
  // Sun".
  for (int day = 0; day < 7;) {
    if ((days & (1u << day)) == 0) {
      ++day;
      continue;
    }
    int last = day;
    while (last + 1 < 7 && (days & (1u << (last + 1))) != 0) ++last;
    if (!out.empty()) out += u", ";
    out += kScheduleDayNames[static_cast<std::size_t>(day)];
    if (last == day + 1) out += u", ";
    if (last > day + 1) out += u"-";
    if (last > day) out += kScheduleDayNames[static_cast<std::size_t>(last)];
    day = last + 1;
  }
  return out.empty() ? std::u16string(u"no day") : out;
}

std::u16string windowText(const ScheduleWindow& window) {
  std::u16string out =
      weekdaysText(window.days) + u" " + timeOfDayText(window.start) + u"-" + timeOfDayText(window.end);
  // Equal times get only this note, although such a window also ends the next day.
  if (window.end == window.start) out += u" (24 hours)";
  if (window.end < window.start) out += u" (next day)";
  return out;
}

std::u16string scheduleText(const Schedule& schedule) {
  std::u16string out;
  for (const ScheduleWindow& window : schedule.windows) {
    if (!out.empty()) out += u", ";
    out += windowText(window);
  }
  // The zone matters to recurring windows only; one-off windows are fixed instants.
  if (!schedule.windows.empty()) {
    out += u" - ";
    out += schedule.timeZone == u"local" ? std::u16string(u"this computer's time zone") : schedule.timeZone;
  }
  for (const OneOffWindow& window : schedule.absolute) {
    if (!out.empty()) out += u"; ";
    out += formatRecordTimeIso(window.from) + u" to " + formatRecordTimeIso(window.to);
  }
  return out.empty() ? std::u16string(u"no window") : out;
}

std::u16string intervalText(std::uint32_t ms) {
  // Seconds are whole: 1500 gives "1 s", 999 gives "999 ms".
  return ms >= 1000 ? format(u"{} s", ms / 1000) : format(u"{} ms", ms);
}

}  // namespace qv
