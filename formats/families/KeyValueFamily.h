#pragma once
// The key-value family: logfmt lines of key=value pairs, and the one-pair lines of INI, Java properties
// and .env files.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"

namespace qv {

// Gives whether the line gave a field (comments and blank lines give none) and leaves that in the
// record's parsed flag.
bool parseKeyValueLine(const FormatContext& context, std::u16string_view line, ParsedRecord& record);

// One field per pair in [start, end) of the line. With `cefValues` a value runs up to the space before
// the next key, spaces included; otherwise to the next blank, or inside double quotes.
void parseKeyValuePairs(std::u16string_view line, std::size_t start, std::size_t end, bool cefValues,
                        ParsedRecord& record, std::uint16_t depth);

}  // namespace qv
