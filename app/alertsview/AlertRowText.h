#pragma once
// The texts of alert events: the cells of the list, the copied lines, the details and the export table,
// and the filter's test. Grouped numbers are for reading; everything copied or exported has plain digits.

#include <string>
#include <string_view>
#include <vector>

#include "app/alertsview/AlertRow.h"
#include "jobs/export/RowTable.h"

namespace qv::app {

enum class AlertColumn : int { Time = 0, Alert = 1, File = 2, Matches = 3, Offset = 4, State = 5, Count = 6 };

std::u16string alertCellText(const AlertRow& row, AlertColumn column);
// The part of the path after its last "/" or "\".
std::u16string_view alertFileNameOf(std::u16string_view path);
// `lowerFilter` is already lower-case; an empty filter passes every row.
bool alertRowPasses(const AlertRow& row, std::u16string_view lowerFilter, bool unreadOnly);
// Time with milliseconds, alert, path, matches, offset and state, separated by tabs.
std::u16string alertCopyLine(const AlertRow& row);
std::u16string alertDetailsText(const AlertRow& row, std::u16string_view preview);
// The export's table of the given rows, in the given order.
RowTable alertExportTable(const std::vector<const AlertRow*>& rows);

}  // namespace qv::app
