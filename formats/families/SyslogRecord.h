#pragma once
// RFC 5424 syslog lines: priority, header tokens, structured data and the message.

#include <string_view>

#include "formats/record/ParsedRecord.h"

namespace qv {

// `line` without its line end. False when it does not start with a priority.
bool parseSyslogRecord(std::u16string_view line, ParsedRecord& record);

}  // namespace qv
