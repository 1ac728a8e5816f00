#pragma once
// What a traced call keeps: every text of its event masked by the call's AI data protection and cut to its
// bound, and its lists cut to their first entries, before the event is recorded.

#include "ai/protection/AiDataProtection.h"
#include "ai/trace/TraceRecords.h"

namespace qv {

void protectTraceEvent(TraceEvent& event, AiDataProtection& protection);

}  // namespace qv
