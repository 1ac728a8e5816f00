/*
 * Reads a schedule from JSON, checks it, brings it into canonical form and writes it back.
 * parseSchedule parses the text, readSchedule fills the value and runs validateSchedule, and only
 * a valid schedule reaches normalizeSchedule. Problems inside the object gather in one
 * FieldFaults, whose first entry becomes the refusal. validateSchedule and normalizeSchedule are
 * also usable alone, on schedules that did not come from JSON.
 */
#include "alerts/activation/ScheduleJson.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "core/base/Format.h"
#include "core/json/FieldFaults.h"
#include "core/json/JsonMembers.h"
#include "core/json/JsonParser.h"
#include "core/json/JsonWriter.h"

namespace qv {

namespace {

constexpr std::size_t kMaxZoneLength = 128;
constexpr std::uint16_t kMinutesPerDay = 1440;
// The position is the day's bit in ScheduleWindow::days, for reading and writing alike, so the
// order must stay Monday to Sunday.
constexpr std::array<std::u16string_view, 7> kDayWireNames = {u"mon", u"tue", u"wed", u"thu",
                                                              u"fri", u"sat", u"sun"};
constexpr std::u16string_view kScheduleMembers[] = {u"timeZone", u"windows", u"absolute"};
constexpr std::u16string_view kWindowMembers[] = {u"days", u"start", u"end"};
constexpr std::u16string_view kOneOffMembers[] = {u"from", u"to"};

// Adds to window.days without clearing it, so the window must come in fresh.
bool readWindow(const JsonNode& entry, ScheduleWindow& window, json::FieldFaults& faults) {
  if (!faults.pass(json::checkObjectMembers(entry, kWindowMembers, u"window"))) return false;
  std::u16string start;
  std::u16string end;
  if (!faults.read(start, requireJsonText(entry, u"start", true)) ||
      !faults.read(end, requireJsonText(entry, u"end", true))) {
    return false;
  }
  const JsonNode* days = JsonNode::find(&entry, u"days");
  if (days == nullptr || days->kind != JsonKind::Array || days->children.empty() ||
      days->children.size() > 7) {
    return faults.noteFirstFieldError(u"a window's \"days\" are 1 to 7 of mon tue wed thu fri sat sun");
  }
  for (const JsonNode& day : days->children) {
    // An entry that is not a string gets no name and fails the lookup below.
    const std::u16string name = day.kind == JsonKind::String ? day.text : std::u16string();
    const auto found = std::find(kDayWireNames.begin(), kDayWireNames.end(), name);
    if (found == kDayWireNames.end()) {
      return faults.noteFirstFieldError(u"unknown day \"" + name + u"\"");
    }
    // A day named twice sets the same bit again and does no harm. "mon" and "wed" give 1 | 4 = 5.
    window.days = static_cast<std::uint8_t>(window.days | (1u << (found - kDayWireNames.begin())));
  }
  // Equal times pass and mean 24 hours, so the two are not compared here.
  const auto startMinutes = parseTimeOfDay(start);
  const auto endMinutes = parseTimeOfDay(end);
  if (!startMinutes || !endMinutes) {
    return faults.noteFirstFieldError(u"a window's \"start\" and \"end\" are HH:MM (00:00 to 23:59)");
  }
  window.start = *startMinutes;
  window.end = *endMinutes;
  return true;
}

bool readSchedule(const JsonNode& root, Schedule& schedule, json::FieldFaults& faults) {
  if (!faults.pass(json::checkObjectMembers(root, kScheduleMembers, u"schedule"))) return false;
  if (!faults.read(schedule.timeZone, requireJsonText(root, u"timeZone", true))) return false;
  // Both lists may be missing; a schedule without any window is still read successfully.
  if (const JsonNode* windows = JsonNode::find(&root, u"windows")) {
    // This limits each list by itself. validateSchedule below limits the sum: 10 recurring and 10
    // one-off windows pass here and are refused there.
    if (windows->kind != JsonKind::Array || windows->children.size() > kMaxScheduleWindows) {
      return faults.noteFirstFieldError(format(u"\"windows\" is a list of at most {}", kMaxScheduleWindows));
    }
    for (const JsonNode& entry : windows->children) {
      ScheduleWindow window;
      if (!readWindow(entry, window, faults)) return false;
      schedule.windows.push_back(window);
    }
  }
  if (const JsonNode* absolute = JsonNode::find(&root, u"absolute")) {
    if (absolute->kind != JsonKind::Array || absolute->children.size() > kMaxScheduleWindows) {
      return faults.noteFirstFieldError(format(u"\"absolute\" is a list of at most {}", kMaxScheduleWindows));
    }
    for (const JsonNode& entry : absolute->children) {
      OneOffWindow window;
      if (!faults.pass(json::checkObjectMembers(entry, kOneOffMembers, u"one-off window")) ||
          !faults.read(window.from, readJsonUtcTimeField(entry, u"from")) ||
          !faults.read(window.to, readJsonUtcTimeField(entry, u"to"))) {
        return false;
      }
      schedule.absolute.push_back(window);
    }
  }
  if (Checked<void> usable = validateSchedule(schedule); !usable)
    return faults.noteFirstFieldError(usable.problem());
  return true;
}

}  // namespace

Checked<Schedule> parseSchedule(std::u16string_view text) {
  const JsonParseResult parsed = parseJson(text, kDefaultJsonLimits);
  json::FieldFaults faults;
  Schedule schedule;
  // A new Schedule starts with the zone "local". Clearing it means the zone can come from the text
  // alone.
  schedule.timeZone.clear();
  if (!parsed.node || parsed.node->kind != JsonKind::Object) {
    faults.noteFirstFieldError(u"an object expected");
  } else if (readSchedule(*parsed.node, schedule, faults)) {
    // Duplicates are removed after validation, so they still count towards the limit of 16
    // windows.
    return normalizeSchedule(std::move(schedule));
  }
  return Refusal{u"schedule: " + faults.first()};
}

// Writes the windows in the order they have and does not normalize; equal texts for equal
// schedules need normalizeSchedule first.
std::u16string writeSchedule(const Schedule& schedule) {
  JsonWriter out;
  out.text = u"{";
  out.member(u"timeZone", schedule.timeZone);
  out.key(u"windows");
  out.text += u'[';
  for (std::size_t i = 0; i < schedule.windows.size(); ++i) {
    const ScheduleWindow& window = schedule.windows[i];
    if (i > 0) out.text += u',';
    out.text += u"{\"days\":[";
    bool firstDay = true;
    // Days come out from Monday to Sunday, whatever order they were read in.
    for (std::size_t day = 0; day < kDayWireNames.size(); ++day) {
      if ((window.days & (1u << day)) == 0) continue;
      if (!firstDay) out.text += u',';
      firstDay = false;
      json::appendQuoted(out.text, kDayWireNames[day]);
    }
    out.text += u"],\"start\":";
    json::appendQuoted(out.text, timeOfDayText(window.start));
    out.text += u",\"end\":";
    json::appendQuoted(out.text, timeOfDayText(window.end));
    out.text += u'}';
  }
  out.text += u']';
  if (!schedule.absolute.empty()) {
    out.key(u"absolute");
    out.text += u'[';
    for (std::size_t i = 0; i < schedule.absolute.size(); ++i) {
      if (i > 0) out.text += u',';
      out.text += u'{';
      // Each one-off object begins its own members, so the writer must treat "from" as the first
      // one, without a comma before it.
      out.first = true;
      out.timeMember(u"from", schedule.absolute[i].from);
      out.timeMember(u"to", schedule.absolute[i].to);
      out.text += u'}';
    }
    out.text += u']';
    // Back in the outer object, which already has members, so one added after this point would
    // need its comma.
    out.first = false;
  }
  out.text += u'}';
  // text is a member of a local object and would be copied without the explicit move.
  return std::move(out.text);
}

// Accepts a schedule with no windows at all; a caller that needs one asks scheduleIsEmpty as well.
// The zone is checked for its length only, not for being known.
Checked<void> validateSchedule(const Schedule& schedule) {
  if (schedule.windows.size() + schedule.absolute.size() > kMaxScheduleWindows) {
    return Refusal{format(u"A schedule has at most {} windows", kMaxScheduleWindows)};
  }
  if (schedule.timeZone.empty() || schedule.timeZone.size() > kMaxZoneLength) {
    return Refusal{u"A schedule needs its time zone (\"local\" or a Windows time zone id)"};
  }
  for (const ScheduleWindow& window : schedule.windows) {
    // Refuses the unused bit 7 as well as an empty set of days.
    if ((window.days & 0x80) != 0 || (window.days & 0x7f) == 0) {
      return Refusal{u"A window starts on at least one day of the week"};
    }
    // 1440 is out of range, so a window up to midnight ends at 0: 18:00 to midnight is 1080 and 0,
    // which counts as ending the next day.
    if (window.start >= kMinutesPerDay || window.end >= kMinutesPerDay) {
      return Refusal{u"A window's start and end are times of day (00:00 to 23:59)"};
    }
  }
  for (const OneOffWindow& window : schedule.absolute) {
    if (window.from >= window.to || window.from <= 0)
      return Refusal{u"A one-off window ends after it starts"};
  }
  return {};
}

// Gives schedules with the same windows in a different order the same value, so they compare
// equal. Windows with equal times but different days stay separate.
Schedule normalizeSchedule(Schedule schedule) {
  auto& windows = schedule.windows;
  std::sort(windows.begin(), windows.end(), [](const ScheduleWindow& a, const ScheduleWindow& b) {
    return std::tie(a.start, a.end, a.days) < std::tie(b.start, b.end, b.days);
  });
  // std::unique removes only neighbours that are equal, which is why the sort comes first.
  windows.erase(std::unique(windows.begin(), windows.end()), windows.end());
  auto& absolute = schedule.absolute;
  // A schedule that passed validateSchedule has none of these; this matters for one normalized
  // without that check.
  std::erase_if(absolute, [](const OneOffWindow& w) { return w.from >= w.to; });
  std::sort(absolute.begin(), absolute.end(), [](const OneOffWindow& a, const OneOffWindow& b) {
    return std::tie(a.from, a.to) < std::tie(b.from, b.to);
  });
  absolute.erase(std::unique(absolute.begin(), absolute.end()), absolute.end());
  if (schedule.timeZone.empty()) schedule.timeZone = u"local";
  return schedule;
}

bool scheduleIsEmpty(const Schedule& schedule) {
  return schedule.windows.empty() && schedule.absolute.empty();
}

std::optional<std::uint16_t> parseTimeOfDay(std::u16string_view text) {
  const auto digit = [&](std::size_t i) { return text[i] >= u'0' && text[i] <= u'9'; };
  // The length is tested first because digit() indexes the text without a check. "7:30" is refused
  // for its length, while "07:30" gives 450.
  if (text.size() != 5 || text[2] != u':' || !digit(0) || !digit(1) || !digit(3) || !digit(4))
    return std::nullopt;
  const int hours = (text[0] - u'0') * 10 + (text[1] - u'0');
  const int minutes = (text[3] - u'0') * 10 + (text[4] - u'0');
  if (hours > 23 || minutes > 59) return std::nullopt;
  return static_cast<std::uint16_t>(hours * 60 + minutes);
}

// The reverse of parseTimeOfDay for values below 1440: 450 gives "07:30".
std::u16string timeOfDayText(std::uint16_t minutes) {
  return format(u"{:02}:{:02}", minutes / 60, minutes % 60);
}

}  // namespace qv
