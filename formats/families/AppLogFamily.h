#pragma once
// The application-log family: a record whose first line has a head (time, level, logger, thread, read by
// AppLogHead) and whose further lines may hold a .NET, Java or Python stack trace.

#include <span>
#include <string_view>

#include "formats/families/RecordLines.h"

namespace qv {

struct FormatContext;
struct LineHead;
struct ParsedRecord;

// The head fields and message of the first line, and the exception, its message and the counts of frames
// and lines of the trace that follows. `firstHead`, when given, is the head of a record that is one line,
// the whole of `text`, as FormatContext::lineHead reads it.
bool parseAppLogRecord(const FormatContext& context, std::u16string_view text, RecordLines lines,
                       ParsedRecord& record, const LineHead* firstHead = nullptr);
// Every name parseAppLogRecord gives a field, whatever the record: a reader that acts on fields by their
// names alone can tell from these whether any record of the family may give it one.
std::span<const std::u16string_view> appLogFieldNames();

}  // namespace qv
