#pragma once
// What the file fingerprints need of the window: its job list, the dialogs' owner, the job views'
// refresh and the table export that writes a batch's results.

#include "app/tableexport/ExportService.h"

class QWidget;

namespace qv {
class JobList;
}

namespace qv::app {

class IFileHashHost {
 public:
  virtual ~IFileHashHost() = default;
  virtual JobList& jobList() = 0;
  virtual QWidget* dialogOwner() = 0;
  // The job-list entries of every capture and batch follow their work; the job views refresh.
  virtual void refreshJobProgress() = 0;
  // Written in the background as a job of the job list, into a file that appears only once complete.
  virtual void exportFileHashes(QWidget* owner, HashExportRequest request) = 0;
};

}  // namespace qv::app
