/*
 * Turns parsed fields into the items and notes that a record presentation is assembled from. A
 * message item is a plain item with its full value attached, a shortened display text and a
 * narrower range; parse notes go in after the rows. The items copy their texts, except fullText,
 * which is a view and needs the record's texts to stay alive.
 */
#include "formats/record/RecordSummary.h"

#include "core/text/display/DisplayText.h"
#include "formats/catalogue/SemanticRole.h"

namespace qv {

namespace {}  // namespace

bool isBlankValue(std::u16string_view value) {
  return value.empty() || value == u"-";
}

bool hasSummaryValue(const RecordField* field) {
  return field != nullptr && !isBlankValue(field->value);
}

SummaryItem makeSummaryItem(const RecordField& field, std::u16string_view label) {
  SummaryItem item;
  item.label = label;
  item.value = field.value;
  item.meaning = field.note;
  item.fieldName = field.alias.empty() ? field.name : field.alias;
  // Both ends are 0 for a field copied into storage, which has no place in the text to mark.
  // Otherwise the key is marked along with the value: key 0 to 4 and value 5 to 9 give 0 to 9.
  if (field.valueEnd != 0 || field.keyEnd != 0) {
    item.start = field.keyBegin < field.keyEnd ? field.keyBegin : field.valueBegin;
    item.end = std::max(field.valueEnd, item.start);
    item.hasRange = true;
  }
  return item;
}

SummaryItem makeMessageItem(const RecordField& field, std::u16string_view label) {
  SummaryItem item = makeSummaryItem(field, label);
  item.fullText = field.value;
  item.fullLength = static_cast<std::int64_t>(field.value.size());
  if (field.value.size() > kMaxMessageItemUnits)
    item.value.assign(cutToLength(field.value, kMaxMessageItemUnits));
  // Narrows the range to the value alone, without the key.
  if (field.valueBegin < field.valueEnd) {
    item.start = field.valueBegin;
    item.end = field.valueEnd;
    item.hasRange = true;
  }
  return item;
}

SummaryTone toneOfLevelWord(std::u16string_view word) {
  auto severity = severityFromWord(word);
  if (!severity) return SummaryTone::None;
  if (*severity <= 3) return SummaryTone::Error;
  if (*severity <= 4) return SummaryTone::Warning;
  if (*severity <= 6) return SummaryTone::Neutral;
  return SummaryTone::None;
}

void describeParseProblem(RecordSummary& summary, RecordSummary::Section section,
                          const ParsedRecord& record) {
  if (!section.items.empty()) summary.sections.push_back(std::move(section));
  if (!record.parsed) {
    summary.notes.push_back(u"Parsed partially: " +
                            (record.message.empty() ? std::u16string(u"malformed record") : record.message));
  } else if (!record.message.empty()) {
    summary.notes.push_back(u"Check: " + record.message);
  }
}

}  // namespace qv
