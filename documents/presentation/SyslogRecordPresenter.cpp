/*
 * Summarizes a parsed syslog record: severity, app and host form the title, severity and message
 * are set beside it, and one section takes the remaining header fields and a few structured-data
 * parameters. A record with neither severity nor message is declined before anything is written.
 */
#include "core/text/find/CaseText.h"
#include "documents/presentation/RecordPresenters.h"
#include "formats/record/SummaryItems.h"

namespace qv {

namespace {

constexpr std::size_t kMaxStructuredParameters = 6;

// RFC 5424 structured-data parameters are named "param@sd-id.enterprise".
bool isStructuredParameter(const RecordField& field) {
  return field.name.find(u'@') != std::u16string_view::npos &&
         field.name.find(u'.') != std::u16string_view::npos && !isBlankValue(field.value);
}

void appendTitlePart(std::u16string& title, std::u16string_view part) {
  // The separator goes in only after an earlier part, so a record without a severity starts its
  // title directly with the app or the host.
  if (!title.empty()) title.append(kSummaryTitleSeparator);
  title.append(part);
}

}  // namespace

bool presentSyslogRecord(const ParsedRecord& record, RecordSummary& summary) {
  const RecordField* severity = record.fieldWithValue(u"severity");
  const RecordField* app = record.fieldWithValue(u"app");
  const RecordField* host = record.fieldWithValue(u"host");
  const RecordField* message = record.fieldWithValue(u"message");
  if (!severity && !message) return false;

  if (severity) summary.title = toUpperCopy(severity->value);
  if (app) appendTitlePart(summary.title, app->value);
  if (host) appendTitlePart(summary.title, host->value);

  setSeverityAndMessage(summary, severity, message);

  RecordSummary::Section section;
  addFieldItem(section, record, u"facility", u"Facility");
  // procid is tried only when pid gave no item, so at most one of the two supplies the PID row.
  if (!addFieldItem(section, record, u"pid", u"PID")) addFieldItem(section, record, u"procid", u"PID");
  addFieldItem(section, record, u"msgid", u"MsgID");
  addFieldItem(section, record, u"timestamp", u"Message time");
  std::size_t parameters = 0;
  for (const auto& field : record.fields) {
    // Counts parameters alone; the header items already in the section do not reduce the six.
    if (parameters == kMaxStructuredParameters) break;
    if (!isStructuredParameter(field)) continue;
    section.items.push_back(makeSummaryItem(field, field.name));
    ++parameters;
  }
  describeParseProblem(summary, std::move(section), record);
  return true;
}

}  // namespace qv
