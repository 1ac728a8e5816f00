#pragma once
// The channel over a saved .evtx log, read through libevtx record by record (the library reads the
// file chunk by chunk, never whole). Each record's event XML goes through our own reader, so a saved
// log, the journal and the test channel share one road from XML to rows. Damaged chunks are reported
// by readNotice and the rest is read.

#include <memory>

#include "core/base/Result.h"
#include "eventlog/channel/IEventChannel.h"
#include "sources/descriptor/EventLogSource.h"

namespace qv {

// A missing or unreadable file, or one that is not an event log, is refused with the error a user
// sees for a saved log (describeEventLogError).
Result<std::unique_ptr<IEventChannel>> openEvtxChannel(const EventLogSource& source);

}  // namespace qv
