/*
 * Summarizes a Qlik script trace record, letting an error field decide between an error title with
 * a badge and a title made from the time. There is no refusal: any record gets a summary.
 */
#include "documents/summaries/FormatSummaries.h"
#include "formats/record/SummaryItems.h"

namespace qv {

namespace {

struct TraceRow {
  std::u16string_view name;
  std::u16string_view label;
};

constexpr TraceRow kTraceRows[] = {
    {u"time", u"Time"},     {u"entries", u"Entries"},
    {u"kind", u"Kind"},     {u"targetTable", u"Target table"},
    {u"source", u"Source"}, {u"linesFetched", u"Lines fetched"},
    {u"error", u"Error"},   {u"statement", u"Statement"},
};

}  // namespace

bool summarizeQlikTraceRecord(const ParsedRecord& record, RecordSummary& summary) {
  const RecordField* time = record.fieldWithValue(u"time");
  const RecordField* error = record.fieldWithValue(u"error");
  if (error) {
    summary.title = u"ERROR \u00B7 Qlik Script";
    // The badge is built by hand because it reports that an error field exists; the error's own
    // text appears among the rows.
    SummaryItem badge;
    badge.label = u"Status";
    badge.value = u"ERROR";
    badge.tone = SummaryTone::Error;
    summary.statusItem = std::move(badge);
  } else {
    summary.title = u"Qlik \u00B7 ";
    summary.title.append(time ? time->value : std::u16string_view(u"before the first time marker"));
  }
  RecordSummary::Section section;
  for (const auto& row : kTraceRows) addFieldItem(section, record, row.name, row.label);
  // Set even when the record has no message.
  summary.messageBlock = true;
  if (const RecordField* message = record.fieldWithValue(u"message")) {
    summary.messageItem = makeMessageItem(*message, u"Message");
  }
  describeParseProblem(summary, std::move(section), record);
  return true;
}

}  // namespace qv
