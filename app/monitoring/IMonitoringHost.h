#pragma once
// What background monitoring needs of the window: its workspace and watchers, its requests and the
// refreshes it asks for. The alerts, their activations, the followed series, the Problems of a file and
// the Metric Sets it takes directly (MonitoringComponent::Hosts); the tabs' watches, the network probe
// and the Inspector from its peers.

#include <cstdint>
#include <functional>

namespace qv {
class TailMonitor;
class Workspace;
struct IpcCommand;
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

  // The window's own handling of a monitor or unmonitor request, as from another process.
  virtual void handleIpcCommand(const IpcCommand& command) = 0;
  // Opens the command's files in tabs, as the window opens any file it is asked to.
  virtual void openFiles(const IpcCommand& command) = 0;

  // Refreshes.
  virtual void updateTrayIcon() = 0;
  virtual void refreshTabStrips() = 0;
};

}  // namespace qv::app
