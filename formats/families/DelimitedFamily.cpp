/*
 * Turns one line of separated text into record fields: the splitter finds the columns in a
 * per-thread buffer, then a loop names, types and assigns a role to those the selection wants. W3C
 * lines take extra steps: "#" lines become a single directive field, "-" becomes null, and a date
 * and a time column yield one added timestamp. A W3C line whose value count differs from its names
 * is still listed, under column numbers, but is reported as not parsed.
 */
#include "formats/families/DelimitedFamily.h"

#include "core/base/Narrow.h"
#include "core/text/numbers/NumberText.h"
#include "formats/extraction/FieldBuilding.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/base/Format.h"
#include "formats/families/DelimitedSplitter.h"

namespace qv {

namespace {

constexpr std::u16string_view kDirectiveNote = u"W3C directive";

// A selection made for another number of columns would pick the wrong ones, so it is ignored and
// the whole line is read.
bool usable(const ColumnSelection* selection, const FormatContext& context) {
  return selection && !selection->off && selection->madeForColumns == context.columnNames.size();
}

std::u16string_view columnNumberName(ParsedRecord& record, std::size_t number) {
  std::u16string& digits = record.scratchText();
  appendDecimal(digits, number);
  return digits;
}

// Sets the value, type and number together, so that a quoted column is typed by its inner text and
// not by the raw range with its quotes.
void setValue(RecordField& field, std::u16string_view value) {
  field.value = value;
  field.type = classifyValue(value);
  field.hasNumber = field.type == ValueType::Integer || field.type == ValueType::Number;
  field.number = field.hasNumber ? numberFromText(value) : 0;
}

bool parseW3cDirective(std::u16string_view line, ParsedRecord& record) {
  const std::size_t colon = std::min(line.find(u':'), line.size());
  // For "#Fields: date time" the colon is at 7, so the name is "Fields" and the value starts at 9,
  // past the colon and one blank.
  record.addField(line, line.substr(1, colon - 1), 1, u32(colon), u32(colon + 2), u32(line.size()));
  RecordField& field = record.fields.back();
  field.role = SemanticRole::None;
  field.type = ValueType::String;
  field.hasNumber = false;
  field.number = 0;
  field.note = kDirectiveNote;
  record.parsed = true;
  return true;
}

// W3C logs give the date and the time in two columns; one timestamp field, in UTC, stands for both.
void addW3cTimestamp(std::u16string_view line, std::size_t dateIndex, std::size_t timeIndex,
                     ParsedRecord& record) {
  RecordField& date = record.fields[dateIndex];
  RecordField& time = record.fields[timeIndex];
  // Cleared even when no timestamp follows, so that neither half passes for a full time by itself.
  date.role = time.role = SemanticRole::None;
  if (date.value == u"-" || time.value == u"-") return;
  RecordField stamp;
  stamp.name = u"timestamp";
  // Neighbouring fields need not be neighbours in the line, since a selection may have dropped a
  // column between them; hence the second test. A date at 0 to 10 and a time at 11 to 19 share the
  // range 0 to 19.
  if (timeIndex == dateIndex + 1 && time.valueBegin == date.valueEnd + 1) {
    stamp.valueBegin = date.valueBegin;
    stamp.valueEnd = time.valueEnd;
    stamp.value = line.substr(stamp.valueBegin, stamp.valueEnd - stamp.valueBegin);
  } else {
    std::u16string& joined = record.scratchText();
    joined.assign(date.value);
    joined += u' ';
    joined += time.value;
    stamp.value = joined;
  }
  stamp.role = SemanticRole::Timestamp;
  stamp.type = ValueType::Time;
  stamp.note = u"UTC";
  // Comes last: inserting may move the fields, after which `date` and `time` no longer refer to
  // them.
  record.fields.insert(record.fields.begin() + static_cast<std::ptrdiff_t>(dateIndex), stamp);
}

}  // namespace

bool parseDelimitedLine(const FormatContext& context, std::u16string_view text, ParsedRecord& record,
                        const ColumnSelection* selection) {
  text = withoutLineEnds(text);
  const bool w3c = context.kind == kFormatIis;
  if (w3c && text.starts_with(u'#')) return parseW3cDirective(text, record);

  const bool selecting = usable(selection, context);
  const int expected =
      selecting && selection->neededColumns > 0 ? static_cast<int>(selection->neededColumns) : -1;
  SplitBuffer& buffer = threadSplitBuffer();
  const DelimiterSpec separators = context.delimiterSettings();
  splitDelimited(text, separators, buffer, expected);

  const auto& names = context.columnNames;
  bool mismatch = false;
  if (w3c && !names.empty() && names.size() != buffer.totalColumns) {
    // An early stop left columns out; the numbered listing of a mismatched line needs the full
    // split.
    if (buffer.columns.size() < buffer.totalColumns) splitDelimited(text, separators, buffer, -1);
    mismatch = true;
  }
  const bool rolesForAll = context.columnRoles.size() == names.size();
  std::optional<std::size_t> dateIndex;
  std::optional<std::size_t> timeIndex;
  for (std::size_t i = 0; i < buffer.columns.size(); ++i) {
    if (selecting && (i >= selection->madeForColumns || !selection->wants(i))) continue;
    const SplitColumn& column = buffer.columns[i];
    const bool named = i < names.size() && !mismatch;
    std::u16string_view name = named ? std::u16string_view(names[i]) : columnNumberName(record, i + 1);
    SemanticRole role = named && rolesForAll ? context.columnRoles[i] : roleFromFieldName(name);
    record.addField(text, name, 0, 0, column.begin, column.end, role);
    RecordField& field = record.fields.back();
    field.role = role;
    // Resolved text lives in the split buffer's pool, which this thread's next split reuses, so
    // the record has to keep it.
    setValue(field, column.unescaped ? record.keep(column.text) : buffer.columnText(text, i));
    if (!w3c) continue;
    if (field.value == u"-") {
      field.type = ValueType::Null;
      field.hasNumber = false;
      field.number = 0;
    }
    // This is a position in the record, not a column number, because skipped columns add no field.
    if (field.name == u"date") dateIndex = record.fields.size() - 1;
    if (field.name == u"time") timeIndex = record.fields.size() - 1;
  }

  if (mismatch) {
    record.message =
        format(u"{} values, but the #Fields directive names {} fields", buffer.totalColumns, names.size());
    record.parsed = false;
    return false;
  }
  if (w3c && dateIndex && timeIndex) addW3cTimestamp(text, *dateIndex, *timeIndex, record);
  record.parsed = !record.fields.empty();
  return record.parsed;
}

}  // namespace qv
