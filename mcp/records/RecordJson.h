#pragma once
// The parts of tool answers that show one parsed record: its fields under the answer's limits and its
// Summary.

#include <cstdint>
#include <span>

#include "formats/record/ParsedRecord.h"
#include "formats/record/RecordSummary.h"
#include "mcp/json/JsonOut.h"

namespace qv::mcp::detail {

// A further field is started only while the answer holds at most this many bytes.
inline constexpr std::size_t kFieldAnswerBytes = 253'952;
inline constexpr std::size_t kSummaryTitleBytes = 512;
inline constexpr std::size_t kSummaryStatusBytes = 256;
inline constexpr std::size_t kSummaryMessageBytes = 512;

struct FieldLimits {
  std::uint64_t maxFields = 0;
  std::uint64_t maxFieldBytes = 0;  // of one value's UTF-8 form
};

// "fields" (name, value cut to the byte limit, role, and "truncated" with "valueLength" when cut), then
// "fieldsReturned" and "fieldsOmitted", inside the current object.
void writeFields(JsonOut& out, std::span<const RecordField> fields, const FieldLimits& limits);

// "summary": "title", and "status" and "message" when not empty, each cut to its byte limit.
void writeSummary(JsonOut& out, const RecordSummary& summary);

}  // namespace qv::mcp::detail
