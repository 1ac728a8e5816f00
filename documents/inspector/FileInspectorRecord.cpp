// The Record section: the record under the caret, as plain text or as its fields.

#include <algorithm>
#include <limits>

#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"
#include "core/text/numbers/NumberText.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeText.h"
#include "documents/inspector/FileInspectorSections.h"
#include "documents/inspector/InspectorTexts.h"

namespace qv::inspector {

namespace {

// These limits count UTF-16 units, not bytes or visible characters.
constexpr std::size_t kMaxFieldValueShown = 400;
constexpr std::size_t kWrapFieldValueFrom = 80;
constexpr std::size_t kMaxPlainTextShown = 2000;
constexpr char16_t kFieldSeparator = 1;  // U+0001, shown as "|" by formats that have a display text

// Finds the characters that fieldValueShown replaces by spaces, which tells recordFieldRow that
// the shown value differs from the real one.
bool holdsBreakOrTab(std::u16string_view text) {
  return text.find_first_of(u"\t\r\n") != std::u16string_view::npos;
}

// Tabs expanded to the next stop of `tabWidth` columns, counted from each line's start.
std::u16string plainTextShown(std::u16string_view text, const InspectorDocument& document) {
  // The cut comes before the expansion, so the limit applies to the source text. The result can be
  // longer: 2000 tabs at width 4 become 8000 spaces.
  std::u16string_view head = cutToLength(text, kMaxPlainTextShown);
  // A width of 0 would make the remainder below a division by zero.
  std::uint32_t tabWidth = std::max<std::uint32_t>(1, document.tabWidth);
  std::u16string shown;
  std::size_t column = 0;
  for (char16_t c : head) {
    if (c == u'\t') {
      // At width 4, a tab at column 2 gives 4 - 2 = 2 spaces, and one at column 4 gives a full 4.
      std::size_t spaces = tabWidth - column % tabWidth;
      shown.append(spaces, u' ');
      column += spaces;
      continue;
    }
    shown.push_back(c == kFieldSeparator && document.showFieldSeparators ? u'|' : c);
    column = c == u'\n' ? 0 : column + 1;
  }
  return shown;
}

void addPlainRows(InspectorSection& section, const InspectorRecord& record,
                  const InspectorDocument& document) {
  if (record.lineNumberKnown) section.add(u"Line", formatThousands(record.lineNumber));
  section.add(u"Bytes", qv::format(u"{} - {}", formatThousands(record.start), formatThousands(record.end)));
  // An end at or before the start counts as length 0 rather than wrapping.
  std::uint64_t length = record.end > record.start ? record.end - record.start : 0;
  section.add(u"Length",
              qv::format(u"{} bytes{}", formatThousands(length),
                         record.lineCount > 1 ? qv::format(u", {} lines", formatThousands(record.lineCount))
                                              : std::u16string()));
  if (record.observed) section.add(u"Observed", formatLocalTime(*record.observed, true, true));
  std::u16string shown = plainTextShown(record.text, document);
  InspectorRow& text = section.add(u"Text", shown);
  text.wrap = true;
  // The full text is kept only when expanding tabs, replacing separators or cutting changed what
  // is shown.
  if (shown != record.text) text.fullValue = record.text;
  section.summary = u"plain text";
}

// Breaks and tabs are replaced one for one, so the shown length stays that of the cut. The
// ellipsis depends on the original size, as the cut text no longer tells that something is
// missing.
std::u16string fieldValueShown(std::u16string_view value) {
  std::u16string shown(cutToLength(value, kMaxFieldValueShown));
  std::replace_if(
      shown.begin(), shown.end(), [](char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r'; }, u' ');
  if (value.size() > kMaxFieldValueShown) shown.append(u"\u2026");
  return shown;
}

// Turns a text unit into a document byte through the record's table, since one unit may take
// several bytes. With start 1000 and a table entry of 7 the result is 1007. Units beyond the text
// or the table map to the record's end.
std::uint64_t documentOffset(const InspectorRecord& record, std::uint32_t unit) {
  if (unit >= record.text.size() || unit >= record.byteOffsets.size()) return record.end;
  return record.start + record.byteOffsets[unit];
}

// The field's name and value in the record text, as document bytes; only for a whole record text.
void setFieldRange(InspectorRow& row, const RecordField& field, const InspectorRecord& record) {
  // When both ends are 0 the field has no place in the text, and the row stays without a range.
  if (record.truncated || (field.valueEnd == 0 && field.keyEnd == 0)) return;
  auto size = static_cast<std::uint32_t>(
      std::min<std::size_t>(record.text.size(), std::numeric_limits<std::uint32_t>::max()));
  // Starts at the key if there is one, else at the value. A key at 5 to 9 with a value at 10 to 14
  // gives units 5 to 14. Clamping to the text size and to the start keeps the range ordered.
  std::uint32_t start = std::min(field.keyBegin < field.keyEnd ? field.keyBegin : field.valueBegin, size);
  std::uint32_t end = std::min(std::max(field.valueEnd, start), size);
  row.rangeStart = documentOffset(record, start);
  row.rangeEnd = documentOffset(record, end);
  row.hasRange = true;
}

}  // namespace

InspectorRow recordFieldRow(const RecordField& field, std::uint32_t index) {
  InspectorRow row;
  row.label = field.name;
  row.value = fieldValueShown(field.value);
  bool longValue = field.value.size() > kMaxFieldValueShown;
  // The original is kept whenever the shown value lost something, by cutting or by replaced breaks
  // and tabs.
  if (longValue || holdsBreakOrTab(field.value)) row.fullValue = field.value;
  row.detail = field.note;
  if (longValue) {
    if (!row.detail.empty()) row.detail.append(u" \u00B7 ");
    row.detail.append(qv::format(u"{} characters", formatThousands(field.value.size())));
  }
  row.isField = true;
  row.indent = field.depth;
  // Judged by the shortened value, which is the one painted.
  row.wrap = row.value.size() > kWrapFieldValueFrom;
  row.error = field.role == SemanticRole::Severity && isErrorLevelWord(field.value);
  row.fieldIndex = index;
  row.hasFieldIndex = true;
  return row;
}

namespace {

void addFieldRows(InspectorSection& section, const InspectorRecord& record, std::uint64_t caret,
                  std::size_t sectionIndex, InspectorModel& model) {
  const ParsedRecord& parsed = *record.parsed;
  std::optional<std::uint64_t> shortest;
  for (std::size_t i = 0; i < parsed.fields.size(); ++i) {
    InspectorRow row = recordFieldRow(parsed.fields[i], static_cast<std::uint32_t>(i));
    setFieldRange(row, parsed.fields[i], record);
    // The range is half open: a caret right at the end of a field no longer belongs to it, and an
    // empty range never matches.
    bool holdsCaret = row.hasRange && row.rangeStart <= caret && caret < row.rangeEnd;
    // Field ranges can overlap, and the shortest one around the caret wins. With the caret at 120,
    // a field at 100 to 200 gives way to one at 110 to 130. Of equally long ranges the first stays
    // selected.
    if (holdsCaret && (!shortest || row.rangeEnd - row.rangeStart < *shortest)) {
      shortest = row.rangeEnd - row.rangeStart;
      model.selectedSection = sectionIndex;
      // Taken before the push below, so it is the index this row is about to get, counting rows
      // already there such as the record time.
      model.selectedRow = section.rows.size();
    }
    section.rows.push_back(std::move(row));
  }
  if (!parsed.parsed && !parsed.message.empty()) section.add(u"Note", parsed.message).dim = true;
  section.summary = qv::format(u"{} fields", formatThousands(parsed.fields.size()));
  section.actions.push_back({u"Inspect Record (RECORD)", InspectorAction::InspectRecord});
}

}  // namespace

const InspectorRecord* recordAtPosition(const InspectorContext& context, std::uint32_t viewId) {
  const InspectorRecord* record = context.currentRecord;
  if (!record || !context.position || context.position->viewId != viewId) return nullptr;
  std::uint64_t caret = context.position->caret;
  // The end itself is accepted, so a caret placed just behind the record still finds it. A record
  // that could not be read skips this check and is returned, which lets recordSection show its
  // error.
  if (record->ok && (caret < record->start || caret > record->end)) return nullptr;
  return record;
}

InspectorSection recordSection(const InspectorDocument& document, const InspectorContext& context,
                               std::uint32_t viewId, InspectorModel& model) {
  InspectorSection section;
  section.id = InspectorSectionId::Record;
  section.title = u"Record";
  const InspectorRecord* record = recordAtPosition(context, viewId);
  if (!record || !record->ok) {
    section.addNote(record && !record->error.empty() ? record->error : u"No record at this position.");
    return section;
  }
  // Set only for a readable record; otherwise the model's record start is left as it was.
  model.recordStart = record->start;
  if (record->time.kind != TimeKind::none) section.add(u"Record time", formatTimePoint(record->time, true));
  if (record->parsed && !record->parsed->fields.empty()) {
    // The current section count serves as this section's index, so the caller must append the
    // returned section before any other for the selection to point at it. The position exists here
    // because recordAtPosition returned a record.
    addFieldRows(section, *record, context.position->caret, model.sections.size(), model);
  } else {
    addPlainRows(section, *record, document);
  }
  if (record->truncated) section.addNote(u"Record longer than 1 MB: shown shortened, fields not parsed.");
  return section;
}

}  // namespace qv::inspector
