/*
 * Decides which views a record offers and turns its parsed fields into cell texts, filtered rows
 * and byte ranges. Layouts begin with the format's own record layout and gain Summary where a
 * presenter exists; resolveRecordView later reduces a requested view to one the layout can show.
 * Field positions pass through two units: fieldUnitRange gives text units of the record, and
 * recordBytePosition turns these into document positions. fieldAtPosition goes the opposite way,
 * from a document position to a field. All functions are free of shared mutable state.
 */
#include "app/views/recordpane/RecordViews.h"

#include <algorithm>
#include <array>

#include "core/base/Format.h"
#include "core/json/JsonParser.h"
#include "core/text/display/DisplayText.h"
#include "core/text/find/CaseText.h"
#include "core/text/numbers/NumberText.h"
#include "documents/current/RecordPresenters.h"
#include "formats/extraction/FieldBuilding.h"
#include "formats/profile/ProfileWriter.h"

namespace qv {

namespace {

constexpr std::uint32_t viewBit(RecordViewKind kind) {
  return 1U << static_cast<unsigned>(kind);
}

// The index must equal the numeric value of the RecordViewKind, since recordViewKey and
// parseRecordViewKey cast between the two. A new kind needs its key at the matching place.
constexpr std::array<std::u16string_view, 8> kRecordViewKeys = {u"auto",   u"line", u"source", u"text",
                                                                u"fields", u"tree", u"pretty", u"summary"};

// A list cell shows at most this much of a value; the copy takes the whole value.
constexpr std::size_t kFieldCellMaxUnits = 1024;
// Pretty print reads records of at most 1 MiB, as deep and as large as stored JSON may be.
constexpr JsonLimits kPrettyJsonLimits{1'048'576, 128, 100'000};

// Has an effect only for kinds that have a presenter and offer Fields; recordLayoutWithSummary
// checks both first.
bool opensInSummary(FormatKind kind) {
  switch (kind) {
    case kFormatIis:
    case kFormatPgCsv:
    case kFormatSyslog3164:
    case kFormatSyslog5424:
    case kFormatApacheCommon:
    case kFormatApacheCombined:
    case kFormatNginx:
    case kFormatPgJson:
    case kFormatAppLog:
    case kFormatMySqlSlow:
    case kFormatQlikScriptTrace:
    case kFormatFix:
    case kFormatCustom:
      return true;
    default:
      return false;
  }
}

// `out` is written only on success, so a failed attempt leaves the caller's text as it was.
bool prettyOfWhole(std::u16string_view text, std::u16string& out) {
  JsonParseResult parsed = parseJson(text, kPrettyJsonLimits);
  if (!parsed.node) return false;
  out = toPrettyJson(*parsed.node);
  return true;
}

}  // namespace

RecordViewLayout recordLayoutWithSummary(FormatKind kind) {
  RecordViewLayout layout;
  // Assigns only the base part, so textViewName stays empty and the Text view keeps its general
  // name.
  static_cast<RecordLayout&>(layout) = recordLayoutOf(kind);
  if (hasStandardPresenter(kind) && layout.offers(RecordViewKind::Fields)) {
    layout.views |= viewBit(RecordViewKind::Summary);
    // Other kinds still offer Summary but open in the default view of their own layout.
    if (opensInSummary(kind)) layout.defaultView = static_cast<std::uint8_t>(RecordViewKind::Summary);
  }
  return layout;
}

// The layout is taken by value, so the caller's template stays unchanged. New columns follow those
// already counted in columnCount.
RecordViewLayout makeRecordLayout(RecordViewLayout layout, std::initializer_list<RecordColumn> columns) {
  for (const RecordColumn& column : columns) {
    if (layout.columnCount == RecordLayout::kMaxColumns) break;
    layout.columns[layout.columnCount++] = column;
  }
  return layout;
}

RecordViewLayout eventRecordLayout() {
  RecordViewLayout base;
  // Line, Tree and Pretty are not in the mask, so resolveRecordView turns a request for them into
  // Text.
  base.views = viewBit(RecordViewKind::Auto) | viewBit(RecordViewKind::Source) |
               viewBit(RecordViewKind::Text) | viewBit(RecordViewKind::Fields) |
               viewBit(RecordViewKind::Summary);
  base.defaultView = static_cast<std::uint8_t>(RecordViewKind::Summary);
  base.multiLine = true;
  base.caption = u"Event";
  base.textViewName = u"XML";
  base.columnCount = 0;
  return makeRecordLayout(base, {{RecordColumnRole::Name, u"Field", 180},
                                 {RecordColumnRole::Value, u"Value", 300},
                                 {RecordColumnRole::Meaning, u"Meaning", 0}});
}

bool prettyJsonOf(std::u16string_view text, std::u16string& out) {
  if (prettyOfWhole(text, out)) return true;
  // Tried only after the whole text fails, for instance for a log line with a prefix before its
  // JSON. The pair holds start and end, so 12 and 40 give a piece of 28 units.
  const auto embedded = findEmbeddedJson(text);
  if (!embedded) return false;
  return prettyOfWhole(text.substr(embedded->first, embedded->second - embedded->first), out);
}

namespace app {

std::u16string_view recordViewKey(RecordViewKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  // A kind beyond the table gives an empty key instead of reading past the array.
  return index < kRecordViewKeys.size() ? kRecordViewKeys[index] : std::u16string_view();
}

std::u16string recordViewName(RecordViewKind kind, const RecordViewLayout& layout) {
  switch (kind) {
    case RecordViewKind::Auto:
      return u"Auto";
    case RecordViewKind::Line:
      return u"Current Line";
    case RecordViewKind::Source:
      return layout.multiLine ? u"Record Source" : u"Source";
    case RecordViewKind::Text:
      // A name set by the layout wins over the wording for single-line and multi-line records.
      if (!layout.textViewName.empty()) return std::u16string(layout.textViewName);
      return layout.multiLine ? u"Record Text" : u"Text";
    case RecordViewKind::Fields:
      return u"Fields";
    case RecordViewKind::Tree:
      return u"Tree";
    case RecordViewKind::Pretty:
      return u"Pretty";
    case RecordViewKind::Summary:
      return u"Summary";
  }
  return {};
}

std::optional<RecordViewKind> parseRecordViewKey(std::u16string_view text) {
  for (std::size_t i = 0; i < kRecordViewKeys.size(); ++i) {
    if (kRecordViewKeys[i] == text) return static_cast<RecordViewKind>(i);
  }
  return std::nullopt;
}

RecordViewKind resolveRecordView(RecordViewKind kind, const RecordViewLayout& layout) {
  // Auto is replaced first, so the default view passes the same checks as an explicit choice. A
  // default that is itself Auto ends as Text.
  if (kind == RecordViewKind::Auto) kind = static_cast<RecordViewKind>(layout.defaultView);
  // Line and Source become Text even where the layout offers them. For the event layout, Auto
  // gives Summary and Source gives Text.
  if (kind == RecordViewKind::Auto || kind == RecordViewKind::Line || kind == RecordViewKind::Source ||
      !layout.offers(kind)) {
    return RecordViewKind::Text;
  }
  return kind;
}

// The result is a view, so the text behind the field must outlive it.
std::u16string_view fieldCellText(const RecordField& field, RecordColumnRole role, bool treeForm) {
  switch (role) {
    case RecordColumnRole::Tag:
      return field.alias;
    case RecordColumnRole::Name: {
      if (!treeForm) return field.name;
      // The later of the last dot and the last bracket decides: "items[2]" shows "[2]",
      // "items[2].id" shows "id", and a name with neither is shown whole.
      const std::size_t dot = field.name.rfind(u'.');
      const std::size_t bracket = field.name.rfind(u'[');
      // A path ending in an index shows only the bracketed index.
      if (bracket != std::u16string_view::npos && (dot == std::u16string_view::npos || bracket > dot)) {
        return field.name.substr(bracket);
      }
      return dot == std::u16string_view::npos ? field.name : field.name.substr(dot + 1);
    }
    case RecordColumnRole::Type:
      return valueTypeText(field.type);
    case RecordColumnRole::Value:
      return field.value;
    case RecordColumnRole::Meaning:
      return field.note;
  }
  return {};
}

std::u16string fieldListCellText(const RecordField& field, RecordColumnRole role, bool treeForm) {
  std::u16string out;
  // Three spaces per level, on the name column only: depth 2 indents by 6.
  if (treeForm && role == RecordColumnRole::Name) out.assign(3U * field.depth, u' ');
  const std::u16string_view whole = fieldCellText(field, role, treeForm);
  // Cutting before the copy keeps a huge value from being copied whole for one cell.
  const std::u16string_view shown = cutToLength(whole, kFieldCellMaxUnits);
  const std::size_t from = out.size();
  out.append(shown);
  blankCellBreaks(out, from);
  // The count is that of the uncut value, without the indentation: a value of 5000 units shows at
  // most 1024 and then states 5000.
  if (shown.size() < whole.size()) out += format(u"\u2026 ({} characters)", formatThousands(whole.size()));
  return out;
}

void blankCellBreaks(std::u16string& text, std::size_t from) {
  std::replace_if(
      text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())), text.end(),
      [](char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r'; }, u' ');
}

// Offsets are relative to the record's start: with start 1000 and offsets 0, 1, 3, unit 2 lies at
// 1003 and unit 3 gives the record's end.
std::uint64_t recordBytePosition(const LogicalRecord& record, std::uint32_t unit) {
  return unit < record.byteOffsets.size() ? record.start + record.byteOffsets[unit] : record.end;
}

// The filter must already be in lower case, as only the field texts are lowered here. The rows are
// indexes into parsed.fields, so a filtered list can still reach its fields.
std::vector<std::uint64_t> filterFieldRows(const CurrentRecord& record, std::u16string_view filterLower) {
  std::vector<std::uint64_t> rows;
  if (!record.isParsed) return rows;
  const auto holds = [filterLower](std::u16string_view text) {
    return toLowerCopy(text).find(filterLower) != std::u16string::npos;
  };
  for (std::size_t i = 0; i < record.parsed.fields.size(); ++i) {
    const RecordField& field = record.parsed.fields[i];
    if (filterLower.empty() || holds(field.alias) || holds(field.name) || holds(field.value) ||
        holds(field.note)) {
      rows.push_back(i);
    }
  }
  return rows;
}

std::optional<FieldUnits> fieldUnitRange(const CurrentRecord& record, const RecordField& field) {
  if (!record.ok || record.record.truncated) return std::nullopt;
  const bool hasName = field.keyEnd > field.keyBegin;
  // An empty value at a non-zero place still counts, as in "key=" with begin and end at 4. Zero
  // for both means that no value range was set.
  const bool hasValue = field.valueEnd > field.valueBegin || field.valueBegin != 0;
  if (!hasName && !hasValue) return std::nullopt;
  FieldUnits units;
  // For "id=7" with the name at 0 to 2 and the value at 3 to 4, the range is 0 to 4. A name
  // without a value range gives an empty range at the name's start.
  units.start = hasName ? field.keyBegin : field.valueBegin;
  units.end = std::max(field.valueEnd, units.start);
  const std::size_t size = record.record.text.size();
  // Ranges reaching beyond the text are refused; an end equal to its length is allowed.
  if (units.start > size || units.end > size) return std::nullopt;
  return units;
}

std::optional<ByteRange> fieldByteRange(const CurrentRecord& record, const RecordField& field) {
  const auto units = fieldUnitRange(record, field);
  if (!units) return std::nullopt;
  return ByteRange{recordBytePosition(record.record, units->start),
                   recordBytePosition(record.record, units->end)};
}

std::optional<std::size_t> fieldAtPosition(const CurrentRecord& record, std::uint64_t position) {
  if (!record.isParsed || position < record.record.start) return std::nullopt;
  const std::vector<std::uint32_t>& offsets = record.record.byteOffsets;
  const std::uint64_t inRecord = position - record.record.start;
  // Picks the first unit at or after the position, which needs ascending offsets. With offsets 0,
  // 1, 3, a position 2 bytes in falls inside a character and gives unit 2.
  const auto unit = static_cast<std::uint32_t>(std::lower_bound(offsets.begin(), offsets.end(), inRecord) -
                                               offsets.begin());
  std::optional<std::size_t> best;
  std::uint32_t bestLength = 0;
  for (std::size_t i = 0; i < record.parsed.fields.size(); ++i) {
    const auto units = fieldUnitRange(record, record.parsed.fields[i]);
    // The end is included, so a caret just behind a field still finds it.
    if (!units || unit < units->start || unit > units->end) continue;
    const std::uint32_t length = units->end - units->start;
    // Nested ranges resolve to the innermost: at unit 4, a field from 3 to 6 beats one from 0 to
    // 10. The strict comparison keeps the earlier field when lengths are equal.
    if (!best || length < bestLength) {
      best = i;
      bestLength = length;
    }
  }
  return best;
}

}  // namespace app
}  // namespace qv
