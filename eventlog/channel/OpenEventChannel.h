#pragma once
// The Windows event channel of a source. This system has no Windows Event Log, so every source is
// refused with the unsupported kind; describeEventLogError names the channel or file.

#include <memory>

#include "core/base/Result.h"
#include "eventlog/channel/IEventChannel.h"
#include "sources/descriptor/EventLogSource.h"

namespace qv::os {

Result<std::unique_ptr<IEventChannel>> openEventChannel(const EventLogSource& source);

}  // namespace qv::os
