#pragma once
// The window as the jobs see it: the one job list and the line-index jobs, the bottom tool panel that
// holds the Jobs view, and the tabs a job's reference leads to.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/tableexport/ExportService.h"

namespace qv {
class IndexJobs;
class JobList;
class Workspace;
}  // namespace qv

namespace qv::app {

class IToolView;

class IJobsHost {
 public:
  virtual ~IJobsHost() = default;

  // The window's one list of background jobs; changed only on the window thread.
  virtual JobList& jobList() = 0;
  virtual IndexJobs& indexJobs() = 0;
  // Null before the window is created and after it is destroyed.
  virtual Workspace* workspace() const = 0;
  // The job-list entries of captures and hash batches follow their work; the job views refresh.
  virtual void refreshJobProgress() = 0;

  // The jobs export the Jobs view runs.
  virtual void exportJobs(JobExportRequest request) = 0;

  // The tab a document's reference leads to, in front.
  virtual void activateDocument(std::uint32_t viewId) = 0;
};

}  // namespace qv::app
