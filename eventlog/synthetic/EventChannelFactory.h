#pragma once
// The channel factory the main frame hands to the workspace: the live channel "Varnek-Synthetic" (with
// valid settings) opens a generator of test events, every other source the Windows channel.

#include <memory>

#include "core/base/Result.h"
#include "eventlog/channel/IEventChannel.h"

namespace qv {

Result<std::unique_ptr<IEventChannel>> openEventLogChannel(const EventLogSource& source);

}  // namespace qv
