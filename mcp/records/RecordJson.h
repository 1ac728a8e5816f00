#pragma once
// The part of tool answers that shows one parsed record as a format test reads it: its Summary.

#include <cstdint>
#include <span>

#include "formats/record/ParsedRecord.h"
#include "formats/record/RecordSummary.h"
#include "mcp/json/JsonOut.h"

namespace qv::mcp::detail {

inline constexpr std::size_t kSummaryTitleBytes = 512;
inline constexpr std::size_t kSummaryStatusBytes = 256;
inline constexpr std::size_t kSummaryMessageBytes = 512;

// "summary": "title", and "status" and "message" when not empty, each cut to its byte limit.
void writeSummary(JsonOut& out, const RecordSummary& summary);

}  // namespace qv::mcp::detail
