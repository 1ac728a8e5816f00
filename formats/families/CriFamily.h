#pragma once
// The CRI family: Kubernetes container log lines (ISO time, stream, flag F or P, message), one at a time
// or as a record of partial lines joined into one message.

#include <string_view>

#include "formats/families/RecordLines.h"
#include "formats/record/ParsedRecord.h"

namespace qv {

// One line: timestamp, stream (3, the severity of errors, for stderr), flag ("partial" for P, else
// "complete") and message; false without the two blanks after time and stream.
bool parseCriFields(std::u16string_view line, ParsedRecord& record);

// Whether the line is a CRI container log line: ISO date and time, stream, flag F or P.
bool isCriLine(std::u16string_view line);

// A framed record: the fields of its first line, with the messages of its partial lines joined.
bool parseCriRecord(std::u16string_view text, RecordLines lines, ParsedRecord& record);

}  // namespace qv
