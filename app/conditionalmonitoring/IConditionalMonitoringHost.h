#pragma once
// What conditional monitoring needs from the window besides its status strip, executors and later peers:
// the workspace, the job list its AI monitorings show in, and the window its dialogs and timers belong
// to.

class QWidget;

namespace qv {
class JobList;
class Workspace;
}  // namespace qv

namespace qv::app {

class IConditionalMonitoringHost {
 public:
  virtual ~IConditionalMonitoringHost() = default;
  virtual Workspace* workspace() = 0;
  virtual JobList& jobList() = 0;
  virtual bool exiting() const = 0;
  // The window: the owner of the dialogs and of the timers.
  virtual QWidget& window() = 0;
};

}  // namespace qv::app
