#pragma once
// The CRI family: Kubernetes container log lines (ISO time, stream, flag F or P, message), one at a time
// or as a record of partial lines joined into one message.

#include <string_view>

#include "formats/families/RecordLines.h"
#include "formats/record/ParsedRecord.h"

namespace qv {

// One line: timestamp, stream, flag and message; false without the two blanks after time and stream.
bool parseCriFields(std::u16string_view line, ParsedRecord& record);

// Whether the line is a CRI container log line: ISO date and time, stream, flag F or P.
bool isCriLine(std::u16string_view line);

// A framed record: the messages of its CRI lines joined, with the first line's time and stream.
bool parseCriRecord(std::u16string_view text, RecordLines lines, ParsedRecord& record);

}  // namespace qv
