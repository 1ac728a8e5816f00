#pragma once
// The sources of an evidence request taken from what the window has open: a file tab as it reads now,
// and an event-log tab, whose buffer can still give hit events that left the capture's window.

#include <string>

#include "evidence/capture/EvidenceCaptureRequest.h"

namespace qv {

class DocumentSession;
class EventLogSession;

// A tab over an archive entry or a compressed log names the archive file, which the capture opens
// again and reads the entry from.
EvidenceCaptureSource fileSourceOfTab(const DocumentSession& document, std::u16string role);
// The event log at `address` (an event-log URI, a saved log's path or a channel); `tab` may be null.
EvidenceEventSource eventSourceOf(std::u16string_view address, std::u16string name,
                                  const EventLogSession* tab, std::u16string role);

}  // namespace qv
