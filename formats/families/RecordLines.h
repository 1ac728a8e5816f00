#pragma once
// What the readers of one framed multi-line record share: the record's lines as ranges of its text (line
// feeds cut, a carriage return before one dropped; there is at least one) and small field helpers.

#include <cstdint>
#include <span>
#include <string_view>

#include "formats/catalogue/SemanticRole.h"
#include "formats/families/LineRecognisers.h"

namespace qv {

struct ParsedRecord;

using RecordLines = std::span<const TextSpan>;

std::u16string_view lineText(std::u16string_view text, TextSpan line);

// Without blanks at both ends and a carriage return at the end.
TextSpan trimmedLine(std::u16string_view text, TextSpan span);

// A field over ranges of the record's text.
void addSpanField(ParsedRecord& record, std::u16string_view text, std::u16string_view name, TextSpan value,
                  SemanticRole role = SemanticRole::None, TextSpan key = {}, std::uint16_t depth = 0);

// A count as an owned field.
void addCountField(ParsedRecord& record, std::u16string_view name, std::uint64_t count);

}  // namespace qv
