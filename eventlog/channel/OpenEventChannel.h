#pragma once
// The channel of a source: a saved .evtx log through libevtx; other sources are refused with the
// unsupported kind, and describeEventLogError names the channel.

#include <memory>

#include "core/base/Result.h"
#include "eventlog/channel/IEventChannel.h"
#include "sources/descriptor/EventLogSource.h"

namespace qv::os {

Result<std::unique_ptr<IEventChannel>> openEventChannel(const EventLogSource& source);

}  // namespace qv::os
