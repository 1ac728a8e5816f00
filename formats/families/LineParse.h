#pragma once
// The one entry from a record's text to a filled parsed record: `FormatContext::parseLine` hands the text
// to the parser of the context's kind. Declared here are the line-pattern parser it uses and the shared
// structured context that gives fields to plain-text sources whose lines are JSON.

#include <string_view>

#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"

namespace qv {

// Lines longer than this get no colour spans from parsing (kinds other than JSON, markup and YAML).
inline constexpr std::size_t kMaxSpanLineUnits = 0x10000;

// The parser of the line-pattern kinds: both syslogs, the access logs, the MySQL general log and the
// user's pattern. Line ends are removed first. Gives, and leaves in `record.parsed`, whether the line
// matched; a line that did not gets a message.
bool parseWithLinePattern(const FormatContext& context, std::u16string_view line, ParsedRecord& record);

// `context` itself, unless it is plain text: then one JSON-lines context shared by the whole process, so
// that plain-text lines holding JSON objects still have fields. Safe from any thread.
const FormatContext& sharedFormatContext(const FormatContext& context);

}  // namespace qv
