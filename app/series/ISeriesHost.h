#pragma once
// What following logs through rotation needs of the window: its workspace and watchers, the tabs'
// live state and the refreshes it asks for. The background monitoring, the live sources, the Inspector,
// the live alerts, the network probes and Advanced Search it takes as peers.

#include <cstdint>
#include <functional>
#include <string>

class QPoint;
class QWidget;

namespace qv {
class ArchiveMemberJobs;
class DocumentSession;
class TailMonitor;
class Workspace;
struct NamePattern;
struct PathObservation;
struct SeriesSwitch;
}  // namespace qv

namespace qv::app {

struct SeriesBinding;

class ISeriesHost {
 public:
  virtual ~ISeriesHost() = default;

  // Null until the window has made them.
  virtual Workspace* workspace() const = 0;
  virtual TailMonitor* tailMonitor() const = 0;
  virtual ArchiveMemberJobs* archiveJobs() const = 0;
  virtual bool exiting() const = 0;
  // Callable from any thread, and after the window is gone (then they do nothing): the window takes
  // the tracker's results, or the rotation histories, soon after.
  virtual std::function<void()> seriesResultsPoster() const = 0;
  virtual std::function<void()> rotationResultsPoster() const = 0;

  // Tabs.
  virtual bool tabLive(std::uint32_t viewId) const = 0;
  virtual void storeTailState(std::uint32_t viewId) = 0;
  virtual void forgetTailState(std::uint32_t viewId) = 0;
  // The tab's live view rests at `at`, as its view state does.
  virtual void pauseTailState(std::uint32_t viewId, std::uint64_t at) = 0;
  virtual void closeView(std::uint32_t viewId) = 0;
  virtual void moveTab(std::uint32_t viewId, std::int64_t index) = 0;
  virtual void focusActiveView() = 0;
  virtual QWidget* menuParent() = 0;
  // A point of the tab area in screen coordinates.
  virtual QPoint workspacePointOnScreen(QPoint point) const = 0;
  virtual void dispatchCommand(std::uint16_t id) = 0;

  virtual void refreshWorkspaceView() = 0;
};

}  // namespace qv::app
