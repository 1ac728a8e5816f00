#pragma once
// Which presenter turns a parsed record into its summary for people, by format kind. The presenters
// themselves belong to the presentation component; the table is handed in so that this choice and the
// presenters stay apart.

#include <functional>

#include "formats/catalogue/BuiltinFormats.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"
#include "formats/record/RecordSummary.h"

namespace qv {

using RecordPresenter = std::function<bool(const FormatContext&, const ParsedRecord&, RecordSummary&)>;

struct RecordPresenters {
  RecordPresenter typed;         // a custom format with a profile
  RecordPresenter w3c;           // iis
  RecordPresenter postgresCsv;   // pgcsv
  RecordPresenter postgresJson;  // pgjson
  RecordPresenter syslog;        // syslog3164, syslog5424
  RecordPresenter httpAccess;    // apache-common, apache-combined, nginx
  RecordPresenter slowQuery;     // mysql-slow
  RecordPresenter qlikTrace;     // qlik-script-trace
  RecordPresenter fix;           // fix
  // The json, keyValue and pattern families (but ini, properties, env) and the multiline family (but
  // http): the summary by semantic roles.
  RecordPresenter standard = [](const FormatContext&, const ParsedRecord& record, RecordSummary& summary) {
    return presentRecordByRoles(record, summary);
  };
};

// Fills `summary` with the presenter the format's kind calls for and gives its `ok`; false for a kind
// without a presenter.
bool summarizeRecord(const FormatContext& format, const ParsedRecord& record, RecordSummary& summary,
                     const RecordPresenters& presenters);

// Whether the standard presenter serves the built-in kind (the Record pane then offers the Summary view).
bool hasStandardPresenter(FormatKind kind);

}  // namespace qv
