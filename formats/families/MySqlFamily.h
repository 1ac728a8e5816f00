#pragma once
// The MySQL family: lines of the general query log and framed records of the slow query log.

#include <string_view>

#include "formats/families/RecordLines.h"
#include "formats/record/ParsedRecord.h"

namespace qv {

// A general-log line: time, tab, thread, command, tab, argument; false without a tab.
bool parseMysqlGeneralFields(std::u16string_view line, ParsedRecord& record);

// A slow-log entry: its "# " comment lines, "SET timestamp=" and the statement. Whether a field was found.
bool parseMySqlSlowRecord(std::u16string_view text, RecordLines lines, ParsedRecord& record);

}  // namespace qv
