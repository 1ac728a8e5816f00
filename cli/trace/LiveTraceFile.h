#pragma once
// The live trace written out to the file VARNEK_LIVE_TRACE names, once, when the main window is
// destroyed: a header with the clock rates, then one comma-separated line per event.

#include <cstdint>
#include <string_view>

#include "core/diagnostics/LiveTrace.h"

namespace qv {

// "poll", "dir" ... "spresent" for kinds 0 to 22, "?" for any other.
std::string_view liveTraceEventName(std::uint8_t kind);

// Stops the trace, then writes the file the buffer's variable names. Does nothing when the trace is
// off or was already written; a file that cannot be created is skipped without a message.
void writeLiveTrace(LiveTraceBuffer& buffer);

// The calling thread's CPU time in nanoseconds (Linux keeps no per-thread cycle count), for the
// message loop's "dispatch" events.
std::int64_t currentThreadCycles();

}  // namespace qv
