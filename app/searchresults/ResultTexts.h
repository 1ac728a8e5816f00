#pragma once
// The texts of the Search Results view: a source's row texts, a row's cells and tooltip, the status
// line of a session, and what an empty list says.

#include <cstdint>
#include <optional>
#include <string>

#include "app/searchresults/ResultRow.h"
#include "search/scan/ResultEntry.h"
#include "search/scan/SourceRecord.h"
#include "search/service/SessionSummary.h"

namespace qv::app {

enum class ResultColumn : int { source = 0, line = 1, time = 2, match = 3, path = 4 };
inline constexpr int kResultColumnCount = 5;

ResultSource resultSourceOf(const SourceRecord& record);
// `fileNames`: the session searched file names, so its results have no line.
ResultRow resultRowOf(const ResultEntry& entry, const ResultSource& source, bool fileNames);

// Local time with date and milliseconds for an instant, the record's own writing otherwise.
std::u16string resultTimeText(const RecordTime& time);
std::u16string resultCellText(const ResultRow& row, const ResultSource& source, ResultColumn column);
std::u16string resultTooltip(const ResultRow& row, const ResultSource& source);
// The full path, ":" and the line when known, ": " and the preview for a line result.
std::u16string resultCopyLine(const ResultRow& row, const ResultSource& source);

struct StatusLine {
  std::u16string text;
  bool error = false;
};
// `parentExists`: the session it refines is still listed.
StatusLine resultStatusLine(const SessionSummary& session, bool parentExists);
// What the list says when it has no rows; `session` is none when no session is shown.
std::u16string resultEmptyText(const SessionSummary* session);

}  // namespace qv::app
