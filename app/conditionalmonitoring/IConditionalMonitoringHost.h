#pragma once
// What conditional monitoring needs from the window besides its status strip, executors and later peers:
// the Metric Sets its window offers, the job list its AI monitorings show in, and the window its dialogs
// and timers belong to.

#include <vector>

#include "metrics/sets/MetricSet.h"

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
  // The Metric Sets a monitor can collect: those that need no process chosen and hold metrics.
  virtual std::vector<MetricSet> evidenceMetricSets() = 0;
  virtual JobList& jobList() = 0;
  virtual bool exiting() const = 0;
  // The window: the owner of the dialogs and of the timers.
  virtual QWidget& window() = 0;
};

}  // namespace qv::app
