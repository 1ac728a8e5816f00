// Export of the Search Results view: the shown session's rows as a table with the columns of the list,
// the offset and the event record; a sequence search as one row per member with its sequence's number,
// step, duration and correlation. The Match column holds the whole line, not the list's cut of it, and
// the numbers are marked as numbers for JSON Lines.

#include <set>

#include "app/searchresults/CSearchResultsView.h"
#include "app/searchresults/ResultLineReader.h"
#include "app/searchresults/ResultTexts.h"
#include "core/base/Format.h"
#include "search/service/SearchService.h"

namespace qv::app {

void CSearchResultsView::exportRows() {
  if (!hooks.exportTable || model_ == nullptr) return;
  TableExportRequest request;
  request.name = u"results";
  request.title = qv::format(u"search-{}-results", shownSession_);
  request.rowCount = static_cast<std::uint64_t>(model_->rowCount());
  request.selectedCount = created_ ? selectedRows().size() : 0;
  // Opening a hit selects its row: one row is where the user stands, rows picked are two or more.
  request.proposeSelected = request.selectedCount > 1;
  // A search keeps only its first hits; the export says how many it found so the file is not taken for all.
  if (const SearchService* searches = service(); searches != nullptr && !sequenceMode_) {
    if (const auto summary = searches->summaryText(shownSession_); summary && summary->truncated)
      request.foundCount = summary->totals.counters[scan::Counter::matches];
  }
  // The table is made when the export asks for it, after the file was chosen.
  request.makeTable = [this](bool selectedOnly) { return exportTable(selectedOnly); };
  hooks.exportTable(std::move(request));
}

RowTable CSearchResultsView::exportTable(bool selectedOnly) {
  RowTable table;
  const auto number = [](std::uint64_t value) { return qv::format(u"{}", value); };
  ResultLineReader lines(service(), shownSession_,
                         [this](const ResultSource& source) { return openDocumentOf(source); });
  // The line as it is in the source; the list's cut when it cannot be read there any more.
  const auto matchText = [&](const ResultRow& row) {
    std::optional<std::u16string> line = lines.lineOf(row, sourceOf(row.source));
    return line ? std::move(*line) : row.preview;
  };
  if (sequenceMode_) {
    table.columns = {u"Sequence", u"Step",   u"Source", u"Line",     u"Time",       u"Match",
                     u"Path",     u"Offset", u"Record", u"Duration", u"Correlation"};
    table.numberColumns = {true, true, false, true, false, false, false, true, true};
    std::set<std::uint32_t> taken;
    if (selectedOnly) {
      for (const int index : selectedRows())
        if (const ResultRow* row = model_->rowAt(index)) taken.insert(row->sequenceIndex);
    }
    for (std::uint32_t index = 0; index < sequences_.size(); ++index) {
      if (selectedOnly && !taken.contains(index)) continue;
      const ResultSequence& sequence = sequences_[index];
      const std::u16string duration = sequence.details.substr(0, sequence.details.find(u" · "));
      for (ResultRow member : sequence.members) {
        if (member.lineNumber == kLineNotLookedUp) lookUpLine(member);
        const ResultSource& source = sourceOf(member.source);
        table.rows.push_back(
            {number(index + 1u), number(member.stepIndex + 1u), source.name,
             member.lineNumber >= 0 ? number(static_cast<std::uint64_t>(member.lineNumber))
                                    : std::u16string(),
             resultTimeText(member.time), member.isEvent ? member.preview : matchText(member),
             source.fullPath, member.isEvent ? std::u16string() : number(member.matchOffset),
             member.isEvent ? number(member.eventRecordId) : std::u16string(), duration, sequence.details});
      }
    }
    return table;
  }
  table.columns = {u"Source", u"Line", u"Time", u"Match", u"Path", u"Offset"};
  table.numberColumns = {false, true, false, false, false, true, true};
  bool events = false;
  for (const ResultRow& row : model_->rows()) events = events || row.isEvent;
  if (events) table.columns.push_back(u"Record");
  std::vector<int> rows;
  if (selectedOnly) {
    rows = selectedRows();
  } else {
    for (int index = 0; index < model_->rowCount(); ++index) rows.push_back(index);
  }
  for (const int index : rows) {
    const ResultRow* row = model_->rowAt(index);
    if (row == nullptr) continue;
    // A row never shown (or shown before its tab's index reached it) has its line asked now.
    std::int64_t lineNumber = row->lineNumber;
    if (lineNumber == kLineNotLookedUp) {
      ResultRow looked = *row;
      lookUpLine(looked);
      lineNumber = looked.lineNumber;
    }
    const ResultSource& source = sourceOf(row->source);
    std::vector<std::u16string> cells = {
        source.name,
        lineNumber >= 0 ? number(static_cast<std::uint64_t>(lineNumber)) : std::u16string(),
        resultTimeText(row->time),
        row->hasLine ? (row->isEvent ? row->preview : matchText(*row)) : std::u16string(),
        source.fullPath,
        row->hasLine && !row->isEvent ? number(row->matchOffset) : std::u16string()};
    if (events) cells.push_back(row->isEvent ? number(row->eventRecordId) : std::u16string());
    table.rows.push_back(std::move(cells));
  }
  return table;
}

}  // namespace qv::app
