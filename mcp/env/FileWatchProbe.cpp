#include "mcp/env/FileWatchProbe.h"

#include "sources/watch/TailMonitor.h"

namespace qv::mcp {

FileWatchProbe fileWatchProbeOf(const TailWatchStatus& status) {
  FileWatchProbe probe;
  probe.polls = status.polled && status.pollIntervalMs > 0;
  if (probe.polls) probe.checkIntervalMs = static_cast<std::uint64_t>(status.pollIntervalMs);
  probe.notifications = status.notificationsExpected && !status.folderWatchFailed;
  probe.eventModeWithoutNotice = !probe.notifications && !probe.polls;
  probe.location = status.location == PathLocation::Network ? ProbeLocation::network
                   : status.location == PathLocation::Local ? ProbeLocation::local
                                                            : ProbeLocation::unknown;
  if (status.unavailable)
    probe.connection =
        status.availabilityIntervalMs ? ProbeConnection::reconnecting : ProbeConnection::offline;
  return probe;
}

}  // namespace qv::mcp
