#pragma once
// What the incidents component needs of the window beyond the shared sinks: the facts an incident
// records (the window, the workspace's metrics and event channels), the job list and the window's own
// dialogs and files.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "alerts/activation/ActivationLease.h"
#include "alerts/definitions/CaptureItemMetrics.h"
#include "metrics/definition/MetricDefinition.h"

class QWidget;

namespace qv {
class ActivationService;
class DocumentSession;
class JobList;
class Workspace;
struct AlertDefinition;
struct CaptureItem;
struct IpcCommand;
}  // namespace qv

namespace qv::app {

class IIncidentsHost {
 public:
  virtual ~IIncidentsHost() = default;

  // The window's own id (32 hex digits).
  virtual std::u16string windowIdentity() const = 0;
  virtual Workspace* workspace() = 0;

  virtual JobList& jobList() = 0;
  virtual void updateTrayIcon() = 0;
  // The window that owns the component's dialogs.
  virtual QWidget* dialogOwner() = 0;
  virtual void bringToFront() = 0;
  // Opens files as a request of another process would.
  virtual void openRequestedFiles(const IpcCommand& open) = 0;
};

}  // namespace qv::app
