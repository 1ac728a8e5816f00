#pragma once
// The fields of the Record pane as text: a tab-separated table for the clipboard, a JSON object, the
// rows of an export, and a record summary as lines.

#include <cstdint>
#include <string>
#include <vector>

#include "app/views/recordpane/RecordViews.h"
#include "formats/record/RecordSummary.h"
#include "jobs/export/RowTable.h"

namespace qv {

// The title, then the status item, the message item and every item of every section, each on a line
// that begins with "\r\n".
std::u16string summaryAsText(const RecordSummary& summary);

namespace app {

// The column titles, then one line per row ("\r\n" before each, none after the last) with the cells
// separated by tabs; tabs and line ends inside a cell become spaces.
std::u16string fieldsAsTsv(const RecordViewLayout& layout, const ParsedRecord& parsed,
                           const std::vector<std::uint64_t>& rows);
// One JSON object of the rows' keys and values (objects and arrays left out), every value a string. A
// key that repeats keeps all its values as an array of strings in record order, where writing the key
// twice would make readers keep only one; a lone surrogate is written as its \u escape, so the text
// stays valid UTF-16 and UTF-8.
std::u16string fieldsAsJsonText(const ParsedRecord& parsed, const std::vector<std::uint64_t>& rows);
// The rows by the layout's columns, the cells as they are.
RowTable fieldsAsTable(const RecordViewLayout& layout, const ParsedRecord& parsed,
                       const std::vector<std::uint64_t>& rows);
// The alternative name when there is one, else the name.
std::u16string_view fieldKey(const RecordField& field);

}  // namespace app
}  // namespace qv
