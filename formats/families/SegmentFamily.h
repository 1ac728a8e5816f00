#pragma once
// The segment family: FIX lines, and HL7 version 2, ANSI X12 and UN/EDIFACT interchanges cut into
// segments, data fields and components by the context's separators.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Checked.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"

namespace qv {

// A segment stops being read once a record holds this many fields (the segment under way completes).
inline constexpr std::size_t kMaxSegmentFields = 20000;

// Gives whether the record was parsed and leaves that in the record's parsed flag.
bool parseSegmentMessage(const FormatContext& context, std::u16string_view line, ParsedRecord& record);

// Appends the fields of the segment in [start, end) of the line.
void parseSegment(std::u16string_view line, std::size_t start, std::size_t end, const FormatContext& context,
                  bool isHl7, ParsedRecord& record);

// Names the common tags and values; with SOH as delimiter also checks BodyLength and CheckSum. Gives
// whether at least one field was added; the record's parsed flag says whether it had a MsgType.
bool parseFixMessage(std::u16string_view line, char16_t delimiter, ParsedRecord& record);

// Whether the declared BodyLength and CheckSum agree with the message; a refusal says what disagrees.
Checked<void> checkFixTrailer(std::u16string_view line, const ParsedRecord& record);

// The share of lines that hold "8=FIX"; 0 for no lines.
double fixLineShare(const std::vector<std::u16string_view>& lines);

}  // namespace qv
