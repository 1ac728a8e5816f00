#pragma once
// The time of a parsed record: its first timestamp field.

#include "core/time/TimeValue.h"

namespace qv {

struct FormatContext;
struct ParsedRecord;

// The first field with the timestamp role and a value, read as a timestamp; kind none without one. IIS
// and FIX write UTC without saying so: a time without a zone counts as UTC for them.
RecordTime recordTimeOf(const FormatContext& context, const ParsedRecord& record);

}  // namespace qv
