#pragma once
// The HTTP family: a request or response message framed as one record, its start line, headers and body.

#include <string_view>

#include "formats/families/RecordLines.h"
#include "formats/record/ParsedRecord.h"

namespace qv {

bool parseHttpRecord(std::u16string_view text, RecordLines lines, ParsedRecord& record);

}  // namespace qv
