#pragma once
// The Summary of a record of a custom format profile, laid out as the profile's "summary" member says
// (status, title, headline, rows, secondary); a profile without one gets the summary by roles. The
// Record pane and the format preview show the same.

#include "formats/profile/FormatDefinition.h"
#include "formats/record/ParsedRecord.h"
#include "formats/record/RecordSummary.h"

namespace qv {

bool presentTypedRecord(const FormatDefinition& profile, const ParsedRecord& record, RecordSummary& summary);

}  // namespace qv
