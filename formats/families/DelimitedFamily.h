#pragma once
// The delimited family: comma, semicolon, tab and pipe separated text, PostgreSQL CSV logs and the W3C
// extended log of IIS with its "#" directives, split by the context's separators.

#include <string_view>

#include "formats/profile/ColumnSelection.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"

namespace qv {

// Splits the record text by the context's separators into one field per column, named by the context's
// column names. Gives whether the record has a field and leaves that in the record's parsed flag.
bool parseDelimitedLine(const FormatContext& context, std::u16string_view text, ParsedRecord& record,
                        const ColumnSelection* selection = nullptr);

}  // namespace qv
