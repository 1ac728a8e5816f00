#pragma once
// The channel of a source: the systemd journal (the channel "Journal", or a folder or file of journal
// files), a saved .evtx log through libevtx; other channels do not exist on this system and are
// refused with the unsupported kind, and describeEventLogError names them.

#include <memory>

#include "core/base/Result.h"
#include "eventlog/channel/IEventChannel.h"
#include "sources/descriptor/EventLogSource.h"

namespace qv::os {

Result<std::unique_ptr<IEventChannel>> openEventChannel(const EventLogSource& source);

}  // namespace qv::os
