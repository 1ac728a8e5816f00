#pragma once
// Reads the whole logical record around a position as text with a byte offset per unit, within a byte
// budget: the current record, evidence, incidents and search readers all read records through here.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/base/Result.h"
#include "documents/records/RecordSpan.h"
#include "formats/profile/FormatContext.h"
#include "sources/lines/LineScanner.h"

namespace qv {

// The current record's budget.
inline constexpr std::uint64_t kCurrentRecordBytes = 1'048'576;
// How far a one-line record may reach on either side of the position.
inline constexpr std::uint64_t kLineAroundLimit = 16'777'216;

// Fills `record` (cleared first). An empty document gives the empty record at the data start; a one-line
// record reaching more than 16 MiB on one side of the position fails with
// "the line is longer than 16 MB in one direction". Read and decode errors pass through.
Status readLogicalRecord(LineScanner& scanner, const FormatContext& format,
                         std::vector<std::uint8_t>& scratch, std::uint64_t position, std::uint64_t byteBudget,
                         LogicalRecord& record);

// Reads forward from a checkpoint of the line index (the start of line `checkpointLine`, counted from 1)
// counting lines that have a terminator, to the start of line `line`; nothing when the data ends first.
Result<std::optional<std::uint64_t>> offsetOfLineFrom(LineScanner& scanner, std::uint64_t checkpointOffset,
                                                      std::uint64_t checkpointLine, std::uint64_t line);

}  // namespace qv
