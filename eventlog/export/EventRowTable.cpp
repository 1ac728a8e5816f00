/*
 * Turns a span of stored rows into text cells under the fixed export headings, and separately
 * derives a file name from the log's source. Each row is converted on its own, with its provider
 * looked up in the table passed in; nothing is kept between calls.
 */
#include "eventlog/export/EventRowTable.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeText.h"
#include "eventlog/texts/EventRowTexts.h"

namespace qv {
namespace {

constexpr std::u16string_view kExportFileNameReserved = u"<>:\"/\\|?*";

// Cells are filled by position, so the indexes here must follow the order of kEventExportColumns.
// A marker row returns early with cells 2 to 10 empty.
std::vector<std::u16string> eventExportCells(const EventRow& row, std::u16string_view provider,
                                             std::u16string_view logName) {
  std::vector<std::u16string> cells(kEventExportColumns.size());
  cells[0] = formatLocalTimestamp(row.timeCreated);
  cells[1] = formatIsoUtcMillis(row.timeCreated);
  cells[11] = logName;
  cells[12] = eventMessageCell(row);
  if (!row.isEvent()) return cells;
  cells[2] = eventLevelText(row.level);
  cells[3] = provider;
  cells[4] = format(u"{}", row.eventId);
  cells[5] = format(u"{}", row.recordId);
  cells[6] = format(u"{}", row.task);
  cells[7] = format(u"{}", row.opcode);
  cells[8] = format(u"0x{:016X}", row.keywords);
  // One flag covers both ids; without it the two cells stay empty instead of showing a number that
  // was not given.
  if ((row.flags & kEventProcessIdGiven) != 0) {
    cells[9] = format(u"{}", row.processId);
    cells[10] = format(u"{}", row.threadId);
  }
  return cells;
}

}  // namespace

RowTable eventRowTable(const EventRowsShared& rows, const EventProviderTable& providers,
                       std::u16string_view logName, std::uint64_t first, std::uint64_t last) {
  RowTable table;
  table.columns.assign(kEventExportColumns.begin(), kEventExportColumns.end());
  // With 5 rows held, 3 to 9 gives rows 3 and 4, while a `first` of 5 gives the headings alone.
  if (rows.count() == 0 || first > last || first >= rows.count()) return table;
  last = std::min(last, rows.count() - 1);
  table.rows.reserve(last - first + 1);
  for (std::uint64_t index = first; index <= last; ++index) {
    const EventRow& row = rows.row(index);
    table.rows.push_back(eventExportCells(row, providers.name(row.providerIndex), logName));
  }
  return table;
}

std::u16string eventExportFileName(const EventLogSource& source) {
  std::u16string name = eventChannelDisplayName(source);
  for (char16_t& c : name) {
    // A display name "A/B" ends up as "A-B-events".
    if (c < 0x20 || kExportFileNameReserved.find(c) != std::u16string_view::npos) c = u'-';
  }
  return name + u"-events";
}

}  // namespace qv
