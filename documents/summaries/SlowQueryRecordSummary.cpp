/*
 * Summarizes a MySQL slow query record: timings, row counts and user become rows, while the SQL
 * text becomes the message.
 */
#include "core/time/TimeUnits.h"
#include "documents/summaries/FormatSummaries.h"
#include "formats/record/SummaryItems.h"

namespace qv {

bool summarizeSlowQueryRecord(const ParsedRecord& record, RecordSummary& summary) {
  // Either field identifies the record; without both it is refused before the summary is changed.
  if (!record.fieldWithValue(u"Query_time") && !record.fieldWithValue(u"SQL")) return false;
  summary.title = u"Slow query";
  RecordSummary::Section section;
  // The log gives its times in seconds.
  addDurationItem(section, record, u"Query_time", u"Query time", kMillisPerSecond);
  // Uses the same factor as the query time, so both durations share one unit.
  addDurationItem(section, record, u"Lock_time", u"Lock time", kMillisPerSecond);
  addFieldItem(section, record, u"Rows_sent", u"Rows sent");
  addFieldItem(section, record, u"Rows_examined", u"Rows examined");
  addFieldItem(section, record, u"User@Host", u"User");
  addFieldItem(section, record, u"Time", u"Time");
  if (const RecordField* sql = record.fieldWithValue(u"SQL"))
    summary.messageItem = makeMessageItem(*sql, u"Query");
  describeParseProblem(summary, std::move(section), record);
  return true;
}

}  // namespace qv
