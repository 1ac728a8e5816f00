#pragma once
// What the AI investigation activity needs of the window: the dialogs' owner, the jobs and searches a
// report's references name, the report export and the tool calls' hooks into the trace. The hash
// batches and evidence packages it takes from its peers.

#include <string>

#include "app/mcpcalls/McpTraceCall.h"
#include "app/tableexport/ExportService.h"

class QWidget;

namespace qv {
class JobList;
class Workspace;
}  // namespace qv

namespace qv::app {

class IInvestigationHost {
 public:
  virtual ~IInvestigationHost() = default;
  virtual QWidget* dialogOwner() = 0;
  virtual const JobList& jobList() = 0;
  // Written in the background as a job of the job list.
  virtual void exportReport(ReportExportRequest request) = 0;
  // Null before the window made it.
  virtual Workspace* workspace() = 0;
  virtual std::u16string instanceId() = 0;
  // The tool calls ask the trace whether it records, and hand it each answered call.
  virtual void installTraceHooks(McpTraceHooks hooks) = 0;
};

}  // namespace qv::app
