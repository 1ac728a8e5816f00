/*
 * Builds the summary of a profile's record along one of two routes. If the profile's layout is
 * wholly empty, the role-based summary is made first and its rows are then rebuilt so that
 * declared durations read as durations. Otherwise status, message, title, rows and details are
 * filled from the names in the layout, with roles or fixed defaults standing in for most members
 * left empty. Both routes put the record type in last, at the head of the first section, so that
 * no later step can displace it.
 */
#include "formats/record/TypedRecordSummary.h"

#include <cmath>

#include "core/text/find/CaseText.h"
#include "formats/record/RecordSummary.h"
#include "formats/record/SummaryItems.h"

namespace qv {

namespace {

struct RoleRow {
  SemanticRole role;
  std::u16string_view label;
};

// The array order is the display order. Severity and message are not listed because they have
// their own places in the summary, the badge and the message block.
constexpr RoleRow kDefaultRows[] = {
    {SemanticRole::Timestamp, u"Time"},      {SemanticRole::Duration, u"Duration"},
    {SemanticRole::Exception, u"Exception"}, {SemanticRole::Logger, u"Logger"},
    {SemanticRole::Thread, u"Thread"},
};

// Lower numbers are more severe: 0 to 3 are errors, 4 is a warning.
constexpr double kErrorSeverityMax = 3;
constexpr double kWarningSeverity = 4;

bool declaresDuration(const std::vector<FieldDefinition>& fields, std::u16string_view name) {
  for (const auto& field : fields) {
    if (field.type == FieldType::DurationMs && field.id == name) return true;
  }
  return false;
}

// The common fields and the fields of every record type are searched, whichever type this record
// was given. Names must match the id exactly.
bool profileDeclaresDuration(const FormatDefinition& profile, std::u16string_view name) {
  if (declaresDuration(profile.fields, name)) return true;
  for (const auto& type : profile.recordTypes) {
    if (declaresDuration(type.fields, name)) return true;
  }
  return false;
}

// A profile field declared durationMs shows its number as a duration and keeps its text as raw value.
SummaryItem profileItem(const FormatDefinition& profile, const RecordField& field,
                        std::u16string_view label) {
  SummaryItem item = makeSummaryItem(field, label);
  if (field.hasNumber && profileDeclaresDuration(profile, field.name)) {
    item.rawValue = field.value;
    item.value = formatDuration(field.number);
  }
  return item;
}

// One filled member is enough to leave the role-based route; the members still empty are then
// handled one by one in presentTypedRecord.
bool summaryIsEmpty(const SummaryLayout& layout) {
  return layout.status.empty() && layout.title.empty() && layout.headline.empty() && layout.rows.empty() &&
         layout.secondary.empty();
}

// A number takes precedence over the text: 2 gives Error, 4 Warning and 6 Neutral. Only a field
// without a number is judged by its level word.
SummaryTone toneOfStatusField(const RecordField& field) {
  if (!field.hasNumber) return toneOfLevelWord(field.value);
  if (field.number <= kErrorSeverityMax) return SummaryTone::Error;
  if (field.number == kWarningSeverity) return SummaryTone::Warning;
  return SummaryTone::Neutral;
}

// Goes over the section rows only, not the badge or the message. Each row is made anew from its
// field under the label it already had.
void remakeWithDurations(const FormatDefinition& profile, const ParsedRecord& record,
                         RecordSummary& summary) {
  for (auto& section : summary.sections) {
    for (auto& item : section.items) {
      // A raw value means the row already shows a converted text, so it is kept.
      if (!item.rawValue.empty()) continue;
      const RecordField* field = record.fieldWithValue(item.fieldName);
      if (field) item = profileItem(profile, *field, std::u16string(item.label));
    }
  }
}

// Joins the layout's title fields that have a value. If none has, the title falls back to the
// upper-cased status, or "Record", followed by the short logger name when there is one.
std::u16string titleOf(const SummaryLayout& layout, const ParsedRecord& record, const RecordField* status) {
  std::u16string title;
  for (const auto& name : layout.title) {
    const RecordField* field = record.fieldWithValue(name);
    if (!field) continue;
    if (!title.empty()) title.append(kSummaryTitleSeparator);
    title.append(field->value);
  }
  if (!title.empty()) return title;
  title = hasSummaryValue(status) ? toUpperCopy(status->value) : std::u16string(u"Record");
  const RecordField* logger = record.fieldByRole(SemanticRole::Logger);
  if (hasSummaryValue(logger)) title.append(kSummaryTitleSeparator).append(loggerShortName(logger->value));
  return title;
}

// Without configured rows the default roles are used; with them, only the named fields appear, in
// the profile's order. Fields without a value leave no gap, and the section may come back empty.
RecordSummary::Section typedFirstSection(const FormatDefinition& profile, const ParsedRecord& record) {
  RecordSummary::Section section;
  if (profile.summary.rows.empty()) {
    for (const auto& row : kDefaultRows) {
      const RecordField* field = record.fieldByRole(row.role);
      if (hasSummaryValue(field)) section.items.push_back(profileItem(profile, *field, row.label));
    }
    return section;
  }
  for (const auto& name : profile.summary.rows) {
    if (const RecordField* field = record.fieldWithValue(name)) {
      section.items.push_back(profileItem(profile, *field, captionFromFieldName(name)));
    }
  }
  return section;
}

void addRecordTypeItem(const ParsedRecord& record, RecordSummary& summary) {
  const RecordField* type = record.fieldWithValue(u"recordType");
  if (!type) return;
  // The item needs a section to go into, and the summary may have none when no row had a value.
  if (summary.sections.empty()) summary.sections.emplace_back();
  auto& items = summary.sections.front().items;
  items.insert(items.begin(), makeSummaryItem(*type, u"Record type"));
}

}  // namespace

bool presentTypedRecord(const FormatDefinition& profile, const ParsedRecord& record, RecordSummary& summary) {
  const SummaryLayout& layout = profile.summary;
  if (summaryIsEmpty(layout)) {
    if (!presentRecordByRoles(record, summary)) return false;
    remakeWithDurations(profile, record, summary);
    addRecordTypeItem(record, summary);
    return true;
  }

  // The role is used only when the layout names no field. A named field that this record lacks
  // gives null and is not replaced by the role's field.
  const RecordField* status = layout.status.empty() ? record.fieldByRole(SemanticRole::Severity)
                                                    : record.fieldWithValue(layout.status);
  const RecordField* message = layout.headline.empty() ? record.fieldByRole(SemanticRole::Message)
                                                       : record.fieldWithValue(layout.headline);
  if (hasSummaryValue(status)) {
    std::u16string label = layout.status.empty() ? u"Severity" : captionFromFieldName(layout.status);
    SummaryItem badge = makeSummaryItem(*status, label);
    badge.tone = toneOfStatusField(*status);
    summary.statusItem = std::move(badge);
  }
  summary.messageBlock = true;
  if (hasSummaryValue(message)) summary.messageItem = makeMessageItem(*message, u"Message");
  summary.title = titleOf(layout, record, status);

  RecordSummary::Section first = typedFirstSection(profile, record);
  if (!first.items.empty()) summary.sections.push_back(std::move(first));
  RecordSummary::Section details;
  details.caption = u"Details";
  for (const auto& name : layout.secondary) {
    if (const RecordField* field = record.fieldWithValue(name)) {
      details.items.push_back(profileItem(profile, *field, captionFromFieldName(name)));
    }
  }
  describeParseProblem(summary, std::move(details), record);
  // Rows alone do not make a summary: it takes a status, a message or a title list in the layout,
  // even if that list's fields are missing here. The title and sections are already filled by now,
  // so false does not mean the summary is untouched.
  if (!summary.statusItem && !summary.messageItem && layout.title.empty()) return false;
  addRecordTypeItem(record, summary);
  return true;
}

}  // namespace qv
