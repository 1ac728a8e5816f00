#pragma once
// The parsers of the record families that read one line at a time: delimited text (with the W3C
// extended log of IIS) and the entry points of the line, key-value, security and segment families.

#include <string_view>

#include "formats/profile/ColumnSelection.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"

namespace qv {

// Splits the record text by the context's separators into one field per column, named by the context's
// column names. Gives whether the record has a field and leaves that in the record's parsed flag.
bool parseDelimitedLine(const FormatContext& context, std::u16string_view text, ParsedRecord& record,
                        const ColumnSelection* selection = nullptr);

// The line readers under the names their callers use; each gives whether the line had its layout.
bool parseSyslog3164(std::u16string_view line, ParsedRecord& record);
bool parseAccessLogLine(FormatKind kind, std::u16string_view line, ParsedRecord& record);
bool parseMySqlGeneralLine(std::u16string_view line, ParsedRecord& record);
bool parseCriLine(std::u16string_view line, ParsedRecord& record);
bool parseSegments(const FormatContext& context, std::u16string_view text, ParsedRecord& record);

}  // namespace qv
