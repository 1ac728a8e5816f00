/*
 * Turns one decoded Windows event into a summary: a title from level and provider, a level badge,
 * the message, then a section of system fields and one of event data. The level text is worked out
 * once and used for both title and badge, so the two agree. Fields that are absent or empty are
 * mostly passed over, and problems with the XML or the message text become notes. An event without
 * fields gives a note and the answer false.
 */
#include <algorithm>
#include <limits>
#include <span>

#include "core/text/display/DisplayText.h"
#include "core/text/find/CaseText.h"
#include "core/time/LocalTime.h"
#include "documents/presentation/RecordPresenters.h"

namespace qv {

namespace {

constexpr std::uint32_t kMaxNamedLevel = 5;
constexpr std::size_t kMaxDataItems = 8;

struct SystemRow {
  std::u16string_view field;
  std::u16string_view label;
};

constexpr SystemRow kLeadingRows[] = {
    {u"Channel", u"Channel"}, {u"Provider", u"Provider"}, {u"EventID", u"Event ID"}};
constexpr SystemRow kTrailingRows[] = {
    {u"Computer", u"Computer"},       {u"UserID", u"User"},
    {u"ProcessID", u"Process ID"},    {u"ThreadID", u"Thread ID"},
    {u"EventRecordID", u"Record ID"}, {u"ActivityID", u"Activity ID"},
};

// Caps before narrowing: 300 becomes 255, where a bare cast would wrap it to 44 and 256 would turn
// into level 0.
std::uint8_t clampedLevel(std::uint32_t level) {
  return static_cast<std::uint8_t>(std::min<std::uint32_t>(level, std::numeric_limits<std::uint8_t>::max()));
}

// Levels 0 to 5 take their standard text. A higher one, say 16, prefers the note on its Level
// field and falls back to the text for the number. Without a level number the note is used if
// there is one, else the plain word Event.
std::u16string levelTextOf(const EventPresentation& event, const RecordField* levelField) {
  if (event.hasLevel && event.level <= kMaxNamedLevel) return eventLevelText(clampedLevel(event.level));
  if (levelField && !levelField->note.empty()) return std::u16string(levelField->note);
  if (event.hasLevel) return eventLevelText(clampedLevel(event.level));
  return u"Event";
}

// Gives the word from which the badge's tone is chosen, not a text to show. 0, 4 and values above
// 5 all fall to information.
std::u16string_view levelWord(std::uint32_t level) {
  switch (level) {
    case 1:
      return u"critical";
    case 2:
      return u"error";
    case 3:
      return u"warning";
    case 5:
      return u"verbose";
    default:
      return u"information";
  }
}

void addSystemRows(RecordSummary::Section& section, const ParsedRecord& fields,
                   std::span<const SystemRow> rows) {
  for (const auto& row : rows) {
    const RecordField* field = fields.fieldByName(row.field);
    // Rows appear in the order of the table, not in the order of the event's fields, and a missing
    // or empty field leaves no gap.
    if (field && !field->value.empty()) section.items.push_back(makeSummaryItem(*field, row.label));
  }
}

RecordSummary::Section firstSection(const EventPresentation& event) {
  RecordSummary::Section section;
  const ParsedRecord& fields = event.fields;
  if (const RecordField* time = fields.fieldByName(u"TimeCreated")) {
    SummaryItem item = makeSummaryItem(*time, u"Time");
    // Without a decoded time the item stays as it was made from the field.
    if (event.hasTime) {
      item.value = formatLocalTimestamp(event.timeCreated);
      // The field holds this same local time with its "(local)" mark: the time is shown once.
      item.rawValue = time->value.starts_with(item.value) ? std::u16string() : time->value;
      item.meaning.clear();
    }
    section.items.push_back(std::move(item));
  }
  addSystemRows(section, fields, kLeadingRows);
  const RecordField* task = fields.fieldByName(u"Task");
  // A task needs a note or a nonzero number to be shown: 0 without a note is left out, while 0
  // with a note or a bare 12 is listed.
  if (task && !task->value.empty() && (!task->note.empty() || (task->hasNumber && task->number != 0))) {
    section.items.push_back(makeSummaryItem(*task, u"Task"));
  }
  addSystemRows(section, fields, kTrailingRows);
  return section;
}

RecordSummary::Section dataSection(const EventPresentation& event) {
  RecordSummary::Section section;
  section.caption = event.userData ? u"User data" : u"Event data";
  for (const auto& field : event.fields.fields) {
    // The cap counts items added, so fields skipped below do not use up any of the eight places.
    if (section.items.size() == kMaxDataItems) break;
    // Keeps nested fields that hold a value of their own; top-level fields, objects and empty
    // values are passed over.
    if (field.depth == 0 || field.type == ValueType::Object || field.value.empty()) continue;
    section.items.push_back(makeSummaryItem(field, field.name));
  }
  return section;
}

}  // namespace

bool presentEventRecord(const EventPresentation& event, RecordSummary& summary) {
  if (event.fields.fields.empty()) {
    std::u16string note = u"The event's XML could not be read";
    if (!event.xmlProblem.empty()) note.append(u": ").append(event.xmlProblem);
    summary.notes.push_back(std::move(note));
    // The answer is false although a note was added, so a caller that drops the summary on false
    // loses the reason too.
    return false;
  }
  const RecordField* levelField = event.fields.fieldByName(u"Level");
  std::u16string levelText = levelTextOf(event, levelField);
  summary.title = toUpperCopy(levelText);
  if (!event.provider.empty()) summary.title.append(kSummaryTitleSeparator).append(event.provider);

  if (levelField) {
    SummaryItem badge = makeSummaryItem(*levelField, u"Level");
    // The badge shows the worked-out text, while the field's own value stays available as the raw
    // value.
    badge.rawValue = levelField->value;
    badge.value = levelText;
    badge.meaning.clear();
    // Without a level number the badge has no tone, even when a note gave it a text.
    badge.tone = event.hasLevel ? toneOfLevelWord(levelWord(event.level)) : SummaryTone::None;
    summary.statusItem = std::move(badge);
  }
  // Set even when the event has no Message field; messageItem is filled only when it has one.
  summary.messageBlock = true;
  if (const RecordField* message = event.fields.fieldByName(u"Message")) {
    summary.messageItem = makeMessageItem(*message, event.messageMissing ? u"Event data" : u"Message");
    if (event.messageMissing) {
      summary.notes.emplace_back(
          u"No message text from the provider on this computer - the event data is shown instead");
    }
  }
  summary.sections.push_back(firstSection(event));
  RecordSummary::Section data = dataSection(event);
  // With messageMissing set, the message item above is already captioned Event data, so the
  // section with that caption is not added a second time.
  if (!data.items.empty() && !event.messageMissing) summary.sections.push_back(std::move(data));
  if (!event.xmlComplete && !event.xmlProblem.empty()) {
    summary.notes.push_back(u"The XML was read partially: " + event.xmlProblem);
  }
  return true;
}

}  // namespace qv
