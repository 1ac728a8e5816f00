#pragma once
// The channel over the systemd journal through sd-journal: the local journal (the live channel
// "Journal") or a folder of journal files (a saved-log source whose path is a folder or a .journal
// file). Every entry becomes an event row through its event XML; queries are filtered in-process.

#include <memory>

#include "core/base/Result.h"
#include "eventlog/channel/IEventChannel.h"
#include "sources/descriptor/EventLogSource.h"

namespace qv {

// Whether the source names the journal: the channel "Journal" (case ignored), or a saved-log path
// that is a folder or ends in ".journal".
bool isJournalSource(const EventLogSource& source);

// Whether the source is a folder of journal files given by path: journald and journal-remote keep
// writing into one, so it is followed LIVE like the local journal, not read as a saved log.
bool isJournalFolderSource(const EventLogSource& source);

Result<std::unique_ptr<IEventChannel>> openJournalChannel(const EventLogSource& source);

}  // namespace qv
