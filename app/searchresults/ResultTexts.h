#pragma once
// The texts of the Search Results view: a source's row texts, a row's cells and tooltip, the status
// line of a session, and what an empty list says.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/searchresults/ResultRow.h"
#include "search/scan/ResultEntry.h"
#include "search/scan/SourceRecord.h"
#include "search/service/SequencePage.h"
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
// A sequence's texts from a page entry and its member rows (already made); `number` counts from 1.
ResultSequence resultSequenceOf(const SequencePageEntry& entry, std::uint64_t number,
                                std::vector<ResultRow> members,
                                const std::function<const ResultSource&(std::int32_t)>& sourceOf);
// A header's cells: "▾  Sequence 1" (▸ when collapsed), the first time, the details, the member sources.
std::u16string sequenceHeaderCell(const ResultSequence& sequence, ResultColumn column);
// "{title} · {first time} · {details}", then "\n  {step}  {copy line}" for each member.
std::u16string sequenceCopyText(const ResultSequence& sequence,
                                const std::function<const ResultSource&(std::int32_t)>& sourceOf);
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
