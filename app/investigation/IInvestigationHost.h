#pragma once
// What the AI investigation activity needs of the window: the dialogs' owner, the jobs and searches a
// report's references name and the report export. The hash batches, the evidence packages and the
// tool calls' hooks into the trace it takes from its peers.

#include <string>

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
};

}  // namespace qv::app
