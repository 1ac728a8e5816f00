/*
 * Turns one alert event into text for the list's cells, the clipboard, the details and the export,
 * and tests it against the filter. Time and state come from shared helpers, so the outputs agree
 * on wording and differ in digit grouping, milliseconds and how much of the path they show. The
 * functions keep no state and read only what they are handed.
 */
#include "app/alertsview/AlertRowText.h"

#include "core/base/Format.h"
#include "core/text/find/CaseText.h"
#include "core/text/lists/JoinedText.h"
#include "core/text/numbers/NumberText.h"
#include "core/time/LocalTime.h"

namespace qv::app {
namespace {

std::u16string alertStateText(const AlertRow& row) {
  return row.unread ? u"Unread" : u"Read";
}

// Time 0 gives an empty text, so an event without a time is not shown with the date that tick 0
// stands for.
std::u16string alertTimeText(const AlertRow& row, bool withMillis) {
  return row.time == 0 ? std::u16string() : formatLocalTime(row.time, true, withMillis);
}

// Only `text` is lowered here: the filter "disk" finds "Disk full", but "Disk" would find nothing.
bool containsLowered(std::u16string_view text, std::u16string_view lowerFilter) {
  return toLowerCopy(text).find(lowerFilter) != std::u16string::npos;
}

}  // namespace

std::u16string_view alertFileNameOf(std::u16string_view path) {
  // Both separators count, so "logs\web/app.log" gives "app.log". A path that ends in a separator
  // gives an empty name, and the result points into the caller's text.
  const std::size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

std::u16string alertCellText(const AlertRow& row, AlertColumn column) {
  switch (column) {
    case AlertColumn::Time:
      return alertTimeText(row, false);
    case AlertColumn::Alert:
      return row.alertName;
    case AlertColumn::File:
      return std::u16string(alertFileNameOf(row.path));
    case AlertColumn::Matches:
      return formatThousands(row.matchCount);
    case AlertColumn::Offset:
      return formatThousands(row.offset);
    case AlertColumn::State:
      return alertStateText(row);
    default:
      return {};
  }
}

bool alertRowPasses(const AlertRow& row, std::u16string_view lowerFilter, bool unreadOnly) {
  if (unreadOnly && !row.unread) return false;
  if (lowerFilter.empty()) return true;
  // The whole path is searched, so a folder's name matches although the File cell shows only the
  // file name.
  return containsLowered(row.alertName, lowerFilter) || containsLowered(row.path, lowerFilter);
}

std::u16string alertCopyLine(const AlertRow& row) {
  const std::u16string time = alertTimeText(row, true);
  const std::u16string matches = format(u"{}", row.matchCount);
  const std::u16string offset = format(u"{}", row.offset);
  const std::u16string state = alertStateText(row);
  return joinTabSeparated({time, row.alertName, row.path, matches, offset, state});
}

std::u16string alertDetailsText(const AlertRow& row, std::u16string_view preview) {
  // Alert number 7 adds " (#7)" after the name; 0 adds nothing.
  std::u16string text =
      format(u"Time: {}\r\nAlert: {}{}\r\nFile: {}\r\nOffset: {}\r\nMatches: {}\r\nState: {}",
             alertTimeText(row, true), row.alertName,
             row.alertNumber != 0 ? format(u" (#{})", row.alertNumber) : std::u16string(), row.path,
             row.offset, row.matchCount, alertStateText(row));
  if (!preview.empty()) text += u"\r\nPreview: " + std::u16string(preview);
  return text;
}

RowTable alertExportTable(const std::vector<const AlertRow*>& rows) {
  RowTable table;
  // The cells pushed below follow this order, so a new column needs its value at the same place in
  // each row.
  table.columns = {u"Time", u"Rule", u"Path", u"Offset", u"Matches", u"State"};
  for (const AlertRow* row : rows)
    table.rows.push_back({alertTimeText(*row, true), row->alertName, row->path, format(u"{}", row->offset),
                          format(u"{}", row->matchCount), alertStateText(*row)});
  return table;
}

}  // namespace qv::app
