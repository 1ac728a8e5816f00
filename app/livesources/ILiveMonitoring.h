#pragma once
// Background monitoring as the live sources hand it a watch of its own and have it look again at the
// monitored files once a tab opened or closed. Monitoring implements it; it lives here because it
// stands above the live sources.

#include <cstdint>
#include <optional>

namespace qv {
struct PathObservation;
}  // namespace qv

namespace qv::app {

class ILiveMonitoring {
 public:
  virtual ~ILiveMonitoring() = default;

  // False when the watch is none of background monitoring's.
  virtual bool onBackgroundWatch(std::uint64_t watchKey,
                                 const std::optional<PathObservation>& observation) = 0;
  // The monitored sources opened again once the current event is handled.
  virtual void scheduleMonitoringUpdate() = 0;
};

}  // namespace qv::app
