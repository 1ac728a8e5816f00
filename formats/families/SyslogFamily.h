#pragma once
// The syslog family: BSD (RFC 3164) and RFC 5424 lines, from the priority in angle brackets to the
// message. Lines arrive without their terminator.

#include <string_view>

#include "formats/record/ParsedRecord.h"

namespace qv {

// RFC 5424: false when the line does not start with a priority.
bool parseSyslogRecord(std::u16string_view line, ParsedRecord& record);

// BSD syslog: an optional priority, the 15-character timestamp, the host, an optional tag ("app[pid]: ")
// and the message. False when the line is too short to hold the timestamp and a host.
bool parseRfc3164Fields(std::u16string_view line, ParsedRecord& record);

}  // namespace qv
