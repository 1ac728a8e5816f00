#pragma once
// The time of a parsed record: its first timestamp field.

#include <string_view>

#include "core/time/TimeValue.h"

namespace qv {

struct FormatContext;
struct ParsedRecord;

// The first field with the timestamp role and a value, read as a timestamp; kind none without one. IIS
// and FIX write UTC without saying so: a time without a zone counts as UTC for them.
RecordTime recordTimeOf(const FormatContext& context, const ParsedRecord& record);
// Parses the text into `record` and gives the record's time, as recordTimeOf reads it.
RecordTime parseRecordWithTime(const FormatContext& context, std::u16string_view text, ParsedRecord& record);

}  // namespace qv
