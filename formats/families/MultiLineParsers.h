#pragma once
// The per-kind readers of one framed multi-line record. `lines` are the record's lines as ranges of
// `text` (line feeds cut, a carriage return before one dropped); there is at least one.

#include <span>
#include <string_view>

#include "formats/families/LineRecognisers.h"

namespace qv {

struct FormatContext;
struct ParsedRecord;

using RecordLines = std::span<const TextSpan>;

bool parseCriRecord(std::u16string_view text, RecordLines lines, ParsedRecord& record);
bool parseAppLogRecord(const FormatContext& context, std::u16string_view text, RecordLines lines,
                       ParsedRecord& record);
bool parseMySqlSlowRecord(std::u16string_view text, RecordLines lines, ParsedRecord& record);
bool parseHttpRecord(std::u16string_view text, RecordLines lines, ParsedRecord& record);
bool parseScriptTraceRecord(std::u16string_view text, RecordLines lines, ParsedRecord& record);

// A count as an owned field.
void addCountField(ParsedRecord& record, std::u16string_view name, std::uint64_t count);

}  // namespace qv
