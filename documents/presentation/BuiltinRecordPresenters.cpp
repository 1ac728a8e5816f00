/*
 * Builds a table of callables, one slot per kind of record, that turn a parsed record into a
 * summary, and hands out a single shared instance of it. A slot forwards to one presenter or
 * summarizer and passes its yes-or-no answer back unchanged. Only the typed slot reads the format;
 * the others ignore that argument and take it to fit the common signature.
 */
#include "documents/presentation/BuiltinRecordPresenters.h"

#include "documents/presentation/RecordPresenters.h"
#include "documents/summaries/FormatSummaries.h"
#include "formats/profile/CompiledFormat.h"

namespace qv {

namespace {

RecordPresenters makePresenters() {
  RecordPresenters table;
  table.typed = [](const FormatContext& format, const ParsedRecord& record, RecordSummary& summary) {
    // The null test has to come first, since the definition is read through customFormat; a format
    // without one answers false and leaves the summary untouched.
    return format.customFormat && presentTypedRecord(format.customFormat->definition, record, summary);
  };
  table.w3c = [](const FormatContext&, const ParsedRecord& record, RecordSummary& summary) {
    return presentW3cRecord(record, summary);
  };
  table.postgresCsv = [](const FormatContext&, const ParsedRecord& record, RecordSummary& summary) {
    // CSV and JSON records share one summarizer; the last argument tells them apart, false here
    // and true in the JSON slot.
    return summarizePostgresRecord(record, summary, false);
  };
  table.postgresJson = [](const FormatContext&, const ParsedRecord& record, RecordSummary& summary) {
    return summarizePostgresRecord(record, summary, true);
  };
  table.syslog = [](const FormatContext&, const ParsedRecord& record, RecordSummary& summary) {
    return presentSyslogRecord(record, summary);
  };
  table.httpAccess = [](const FormatContext&, const ParsedRecord& record, RecordSummary& summary) {
    return summarizeHttpAccessRecord(record, summary);
  };
  table.slowQuery = [](const FormatContext&, const ParsedRecord& record, RecordSummary& summary) {
    return summarizeSlowQueryRecord(record, summary);
  };
  table.qlikTrace = [](const FormatContext&, const ParsedRecord& record, RecordSummary& summary) {
    return summarizeQlikTraceRecord(record, summary);
  };
  table.fix = [](const FormatContext&, const ParsedRecord& record, RecordSummary& summary) {
    return summarizeFixRecord(record, summary);
  };
  return table;
}

}  // namespace

const RecordPresenters& builtinRecordPresenters() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid; the language runs this initialization once even when threads arrive together.
  static const RecordPresenters table = makePresenters();
  return table;
}

}  // namespace qv
