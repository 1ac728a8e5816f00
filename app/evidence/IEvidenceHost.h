#pragma once
// What the evidence component needs of the window beyond the shared sinks: its workspace and job list,
// the dialogs' owner, opening files and the window's own id that a capture records. The facts of other
// features (Metric Sets, incidents, the node's identity) it takes from its peers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "incidents/model/AlertOccurrence.h"
#include "metrics/sets/MetricSet.h"

class QWidget;

namespace qv {
class JobList;
class Workspace;
struct IpcCommand;
}  // namespace qv

namespace qv::app {

class IEvidenceHost {
 public:
  virtual ~IEvidenceHost() = default;
  virtual Workspace* workspace() = 0;
  virtual JobList& jobList() = 0;
  // The window that owns the component's dialogs and menus.
  virtual QWidget* dialogOwner() = 0;
  // The job-list entries of every capture and batch follow their work; the job views refresh.
  virtual void refreshJobProgress() = 0;
  // Opens files as a request of another process would (OpenFiles, with an offset).
  virtual void openRequestedFiles(const IpcCommand& open) = 0;
  // The window's own id (32 hex digits).
  virtual std::u16string windowIdentity() const = 0;
};

}  // namespace qv::app
