#pragma once
// The presenters of formats whose well-known fields deserve their own summary: FIX, PostgreSQL, web
// access logs, the MySQL slow query log and Qlik script traces. Each answers whether it produced one.

#include <optional>
#include <string_view>

#include "formats/record/RecordSummary.h"

namespace qv {

bool summarizeFixRecord(const ParsedRecord& record, RecordSummary& summary);
// `json`: the pgjson field names, else those of pgcsv.
bool summarizePostgresRecord(const ParsedRecord& record, RecordSummary& summary, bool json);
bool summarizeHttpAccessRecord(const ParsedRecord& record, RecordSummary& summary);
bool summarizeSlowQueryRecord(const ParsedRecord& record, RecordSummary& summary);
bool summarizeQlikTraceRecord(const ParsedRecord& record, RecordSummary& summary);

// The tone of a FIX status by its dictionary name: "Rejected" error, "Filled" or "Trade" good,
// "Canceled" warning, any other name neutral, none without a name.
SummaryTone toneOfFixStatus(std::u16string_view gloss);
// PostgreSQL's condition name of a five-character SQLSTATE code, for the codes it knows.
std::optional<std::u16string_view> sqlStateName(std::u16string_view code);

}  // namespace qv
