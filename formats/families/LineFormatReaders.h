#pragma once
// Fixed readers of line formats: BSD syslog, web server access logs, the MySQL general query log and
// Kubernetes CRI container logs. Lines arrive without their terminator; each reader says whether the
// line had its layout and leaves the fields it found.

#include <cstddef>
#include <span>
#include <string_view>

#include "formats/catalogue/BuiltinFormats.h"
#include "formats/families/LineRecognisers.h"
#include "formats/record/ParsedRecord.h"

namespace qv {

inline constexpr std::size_t kMaxWebAccessTokens = 9;

// A leading "<PRI>" gives the priority, facility and severity fields; the position after ">", or 0.
std::size_t parseSyslogPriority(std::u16string_view line, ParsedRecord& record);

bool parseRfc3164Fields(std::u16string_view line, ParsedRecord& record);
bool parseWebAccessFields(FormatKind kind, std::u16string_view line, ParsedRecord& record);
bool parseMysqlGeneralFields(std::u16string_view line, ParsedRecord& record);
bool parseCriFields(std::u16string_view line, ParsedRecord& record);

// Fills `tokens` with the ranges of the line's tokens (quoted and bracketed ones without their marks)
// and gives how many it found, at most tokens.size().
std::size_t splitWebAccessTokens(std::u16string_view line, std::span<TextSpan> tokens);

// Whether the line is a CRI container log line: ISO date and time, stream, flag F or P.
bool isCriLine(std::u16string_view line);

// "kern" .. "local7" for 0 to 23, "?" beyond.
std::u16string_view syslogFacilityName(unsigned number);
// "emerg" .. "debug" for 0 to 7, "?" beyond.
std::u16string_view syslogSeverityName(unsigned number);

// Appends the priority, facility and severity fields of a priority read from [begin, end) of the line.
void addSyslogPriorityFields(std::u16string_view line, std::size_t begin, std::size_t end, unsigned priority,
                             ParsedRecord& record);

}  // namespace qv
