#pragma once
// What background monitoring needs of the window: its workspace and watchers, the incidents and Metric
// Sets its alerts read, the Problems of a file, the network probe and the refreshes it asks for. The
// alerts, their activations and the followed series it takes directly (MonitoringComponent::Hosts).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qv {
class TailMonitor;
class Workspace;
struct IpcCommand;
struct PathObservation;
}  // namespace qv

namespace qv::app {

class IMonitoringHost {
 public:
  virtual ~IMonitoringHost() = default;

  // Null until the window has made them.
  virtual Workspace* workspace() const = 0;
  virtual TailMonitor* tailMonitor() const = 0;
  virtual bool exiting() const = 0;
  virtual bool safeMode() const = 0;
  // Runs `step` on the window thread once the current event is handled.
  virtual void post(std::function<void()> step) = 0;
  // Callable from any thread, and after the window is gone (then it does nothing): the window takes the
  // document's changes soon after.
  virtual std::function<void(std::uint32_t)> documentChangedPoster() const = 0;

  // A document's pending read forgotten with it.
  virtual void forgetPendingRead(std::uint32_t documentId) = 0;
  // The watch of a tab's document.
  virtual std::optional<std::uint64_t> watchKeyOf(std::uint32_t documentId) const = 0;

  // A path on a network share is first asked whether it answers: true, and `callback` runs later with
  // what was seen, when the answer is not there at once. `retry` runs without asking again.
  virtual bool probeNetworkPath(const std::u16string& absolutePath,
                                std::function<void(const PathObservation&)> callback) = 0;
  virtual void withoutNetworkProbe(const std::function<void()>& retry) = 0;
  virtual bool networkProbeRetrying() const = 0;

  // The window's own handling of a monitor or unmonitor request, as from another process.
  virtual void handleIpcCommand(const IpcCommand& command) = 0;
  // Opens the command's files in tabs, as the window opens any file it is asked to.
  virtual void openFiles(const IpcCommand& command) = 0;

  // Refreshes.
  virtual void updateTrayIcon() = 0;
  virtual void refreshTabStrips() = 0;
  virtual void scheduleInspectorRefresh() = 0;
};

}  // namespace qv::app
