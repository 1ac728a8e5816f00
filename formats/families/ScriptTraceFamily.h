#pragma once
// The script-trace family: a block that starts with a time of day and holds the classified lines of a
// load script's trace (loads, lines fetched, statement errors).

#include <string_view>

#include "formats/families/RecordLines.h"
#include "formats/record/ParsedRecord.h"

namespace qv {

bool parseScriptTraceRecord(std::u16string_view text, RecordLines lines, ParsedRecord& record);

}  // namespace qv
