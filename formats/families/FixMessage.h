#pragma once
// FIX messages: tag=value items on one line, separated by the context's delimiter.

#include <string>
#include <string_view>
#include <vector>

#include "formats/record/ParsedRecord.h"

namespace qv {

// Names the common tags and values; with SOH as delimiter also checks BodyLength and CheckSum. Gives
// whether at least one field was added; the record's parsed flag says whether it had a MsgType.
bool parseFixMessage(std::u16string_view line, char16_t delimiter, ParsedRecord& record);

// What disagrees between the declared BodyLength and CheckSum and the message; empty when both agree.
std::u16string checkFixTrailer(std::u16string_view line, const ParsedRecord& record);

// The share of lines that hold "8=FIX"; 0 for no lines.
double fixLineShare(const std::vector<std::u16string_view>& lines);

}  // namespace qv
