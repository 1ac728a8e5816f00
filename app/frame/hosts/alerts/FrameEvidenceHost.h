#pragma once
// The window as evidence and file fingerprints see it: each request goes to the window's own member or
// to the component that keeps what is asked for.

#include "app/evidence/IEvidenceHost.h"
#include "app/filehash/IFileHashHost.h"

namespace qv::app {

class CMainFrame;

class FrameEvidenceHost final : public IEvidenceHost, public IFileHashHost {
 public:
  explicit FrameEvidenceHost(CMainFrame& frame) : frame_(frame) {}

  Workspace* workspace() override;
  JobList& jobList() override;
  QWidget* dialogOwner() override;
  void refreshJobProgress() override;
  void openRequestedFiles(const IpcCommand& open) override;
  std::u16string windowIdentity() const override;
  void exportFileHashes(QWidget* owner, HashExportRequest request) override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
