/*
 * Summarizes one web access record, with the request as title, the HTTP status as badge and the
 * client details as rows.
 */
#include "documents/summaries/FormatSummaries.h"
#include "formats/record/SummaryItems.h"

namespace qv {

bool summarizeHttpAccessRecord(const ParsedRecord& record, RecordSummary& summary) {
  const RecordField* method = record.fieldWithValue(u"method");
  const RecordField* path = record.fieldWithValue(u"path");
  // Any one of the three fields is enough, so method and path may both be null when the title is
  // built.
  if (!method && !path && !record.fieldWithValue(u"status")) return false;

  summary.title = requestTitle(method, path);
  summary.statusItem = makeHttpStatusItem(record, u"status");

  RecordSummary::Section section;
  addFieldItem(section, record, u"client", u"Client");
  addFieldItem(section, record, u"user", u"User");
  addFieldItem(section, record, u"bytes", u"Bytes");
  addFieldItem(section, record, u"time", u"Time");
  addFieldItem(section, record, u"user_agent", u"User-Agent");
  addFieldItem(section, record, u"referer", u"Referrer");
  describeParseProblem(summary, std::move(section), record);
  return true;
}

}  // namespace qv
