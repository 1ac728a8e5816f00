/*
 * Turns record fields and summaries into text or table cells. The three field exporters take
 * indices into parsed.fields, skip an index past its end and keep the order of the given rows. The
 * tab-separated text and the table read their cells through fieldCellText by column role, while
 * the JSON text takes keys and values straight from the fields and ignores the layout.
 */
#include "app/views/recordpane/FieldExport.h"

#include <algorithm>
#include <unordered_map>

#include "core/json/JsonEscape.h"
#include "core/text/find/CharClass.h"

namespace qv {

namespace {

void appendSummaryItemLine(std::u16string& out, const SummaryItem& item) {
  out += u"\r\n";
  out += item.label;
  out += u": ";
  const std::u16string_view whole = item.fullText.empty() ? std::u16string_view(item.value) : item.fullText;
  out += whole;
  // The comparison is with value even when fullText was the text written, so a raw value equal to
  // fullText still appears in brackets.
  if (!item.rawValue.empty() && item.rawValue != item.value) {
    out += u" (";
    out += item.rawValue;
    out += u")";
  }
  if (!item.meaning.empty()) {
    out += u" \u2014 ";
    out += item.meaning;
  }
}

// The escaped body of a JSON string; a surrogate without its partner becomes "\udxxx".
void appendFieldJsonString(std::u16string& out, std::u16string_view text) {
  static constexpr char16_t kHexDigits[] = u"0123456789abcdef";
  out += u'"';
  // Start of the stretch not yet written; everything before it is already in out.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // A complete pair stays in the stretch, and the extra step keeps its low half from being taken
    // for a lone one.
    if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      ++i;
      continue;
    }
    if (!isHighSurrogate(c) && !isLowSurrogate(c)) continue;
    json::appendEscapedUtf16(out, text.substr(run, i - run), json::kStoredTextEscapes);
    out += u"\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(c >> shift) & 0xF];
    run = i + 1;
  }
  json::appendEscapedUtf16(out, text.substr(run), json::kStoredTextEscapes);
  out += u'"';
}

void appendTsvCell(std::u16string& out, std::u16string_view cell) {
  const std::size_t from = out.size();
  out += cell;
  // Passing the cell's start leaves the tabs and line ends already written between cells
  // untouched.
  app::blankCellBreaks(out, from);
}

}  // namespace

std::u16string summaryAsText(const RecordSummary& summary) {
  std::u16string out = summary.title;
  if (summary.statusItem) appendSummaryItemLine(out, *summary.statusItem);
  if (summary.messageItem) appendSummaryItemLine(out, *summary.messageItem);
  for (const RecordSummary::Section& section : summary.sections) {
    for (const SummaryItem& item : section.items) appendSummaryItemLine(out, item);
  }
  return out;
}

namespace app {

std::u16string_view fieldKey(const RecordField& field) {
  return field.alias.empty() ? field.name : field.alias;
}

std::u16string fieldsAsTsv(const RecordViewLayout& layout, const ParsedRecord& parsed,
                           const std::vector<std::uint64_t>& rows) {
  std::u16string out;
  for (std::uint8_t c = 0; c < layout.columnCount; ++c) {
    if (c > 0) out += u'\t';
    out += layout.columns[c].title;
  }
  for (const std::uint64_t row : rows) {
    // Skipping before the line end is written means a bad index leaves no blank line.
    if (row >= parsed.fields.size()) continue;
    out += u"\r\n";
    for (std::uint8_t c = 0; c < layout.columnCount; ++c) {
      if (c > 0) out += u'\t';
      appendTsvCell(out, fieldCellText(parsed.fields[row], layout.columns[c].role, false));
    }
  }
  return out;
}

std::u16string fieldsAsJsonText(const ParsedRecord& parsed, const std::vector<std::uint64_t>& rows) {
  // Values grouped by key, the keys in the order they first appear.
  std::vector<std::u16string_view> keys;
  // Keys and values are views, so no text is copied; parsed has to stay unchanged until the result
  // is built. The map has no order of its own, which is why keys is kept beside it.
  std::unordered_map<std::u16string_view, std::vector<std::u16string_view>> values;
  for (const std::uint64_t row : rows) {
    if (row >= parsed.fields.size()) continue;
    const RecordField& field = parsed.fields[row];
    if (field.type == ValueType::Object || field.type == ValueType::Array) continue;
    // An existing list is left in place, so added is true just the first time a key is seen.
    // Fields a=1, b=2, a=3 end as {"a":["1","3"],"b":"2"}.
    auto [it, added] = values.try_emplace(fieldKey(field));
    if (added) keys.push_back(fieldKey(field));
    it->second.push_back(field.value);
  }
  std::u16string out = u"{";
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (k > 0) out += u',';
    appendFieldJsonString(out, keys[k]);
    out += u':';
    const std::vector<std::u16string_view>& list = values[keys[k]];
    if (list.size() == 1) {
      appendFieldJsonString(out, list.front());
      continue;
    }
    out += u'[';
    for (std::size_t v = 0; v < list.size(); ++v) {
      if (v > 0) out += u',';
      appendFieldJsonString(out, list[v]);
    }
    out += u']';
  }
  out += u'}';
  return out;
}

RowTable fieldsAsTable(const RecordViewLayout& layout, const ParsedRecord& parsed,
                       const std::vector<std::uint64_t>& rows) {
  RowTable table;
  for (std::uint8_t c = 0; c < layout.columnCount; ++c) table.columns.emplace_back(layout.columns[c].title);
  for (const std::uint64_t row : rows) {
    if (row >= parsed.fields.size()) continue;
    // The reference holds because table.rows does not grow again until the next row. A skipped
    // index adds no row, so the table can be shorter than rows.
    std::vector<std::u16string>& cells = table.rows.emplace_back();
    for (std::uint8_t c = 0; c < layout.columnCount; ++c) {
      cells.emplace_back(fieldCellText(parsed.fields[row], layout.columns[c].role, false));
    }
  }
  return table;
}

}  // namespace app
}  // namespace qv
