#pragma once
// What the Record pane can show of a record: the views a format offers (with Summary where the format has
// a presenter), the views' keys and names, the cells of the Fields list, the byte range of a field and
// the pretty print of a JSON record.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/views/records/RecordLayout.h"
#include "documents/current/CurrentRecord.h"
#include "documents/layout/LineColumns.h"

namespace qv {

// The record layout plus the name the Text view takes in its place ("XML" for events); empty for every
// built-in format.
struct RecordViewLayout : RecordLayout {
  std::u16string_view textViewName;
};

// The layout of a built-in format kind, with Summary offered (and for some formats opened first) where
// the format has a record summary.
RecordViewLayout recordLayoutWithSummary(FormatKind kind);
// Windows events shown from the event-log view.
RecordViewLayout eventRecordLayout();
// The template with up to four columns appended; further columns are ignored.
RecordViewLayout makeRecordLayout(RecordViewLayout layout, std::initializer_list<RecordColumn> columns);

// Whole JSON text (or, failing that, the first JSON object or array inside the text) written with an
// indentation of two spaces; false when neither parses.
bool prettyJsonOf(std::u16string_view text, std::u16string& out);

namespace app {

std::u16string_view recordViewKey(RecordViewKind kind);
std::u16string recordViewName(RecordViewKind kind, const RecordViewLayout& layout);
// Exact, case-sensitive comparison with the keys; none for an unknown text.
std::optional<RecordViewKind> parseRecordViewKey(std::u16string_view text);
// Auto gives the default view, an offered view stays, any other view gives text.
RecordViewKind resolveRecordView(RecordViewKind kind, const RecordViewLayout& layout);

// The cell's whole text; in tree form a name shows only its last step.
std::u16string_view fieldCellText(const RecordField& field, RecordColumnRole role, bool treeForm);
// What a list cell shows: the tree's indentation, at most 1,024 characters with tabs and line ends as
// spaces, and the whole length after a cut.
std::u16string fieldListCellText(const RecordField& field, RecordColumnRole role, bool treeForm);

// The indexes of the parsed fields whose tag, name, value or meaning contain `filterLower` ignoring case,
// in record order; all of them for an empty filter, none for a record that was not parsed.
std::vector<std::uint64_t> filterFieldRows(const CurrentRecord& record, std::u16string_view filterLower);

// Tabs, line feeds and carriage returns from `from` on become spaces: a cell stays one line.
void blankCellBreaks(std::u16string& text, std::size_t from);
// The document position of a unit of the record's text; the record's end past the last unit.
std::uint64_t recordBytePosition(const LogicalRecord& record, std::uint32_t unit);

// The field's range in text units of the record (name start or value start to the later of the value end
// and that start); none when the record was not read whole or the field has no range.
struct FieldUnits {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};
std::optional<FieldUnits> fieldUnitRange(const CurrentRecord& record, const RecordField& field);
// The same as byte positions of the document.
std::optional<ByteRange> fieldByteRange(const CurrentRecord& record, const RecordField& field);
// The field whose range holds the caret's unit, the shortest first and then the first in record order.
std::optional<std::size_t> fieldAtPosition(const CurrentRecord& record, std::uint64_t position);

}  // namespace app
}  // namespace qv
