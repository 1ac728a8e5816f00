#pragma once
// The window as folder configuration sees it: each request goes to the window's own member.

#include "app/folderconfig/IFolderConfigHost.h"

namespace qv::app {

class CMainFrame;

class FrameFolderConfigHost final : public IFolderConfigHost {
 public:
  explicit FrameFolderConfigHost(CMainFrame& frame) : frame_(frame) {}

  QWidget& window() override;
  LocalConfigStore* localConfigStore() const override;
  CustomFormatStore* customFormatStore() const override;
  Workspace* workspace() const override;
  bool exiting() const override;
  void refreshViewsOfDocument(std::uint32_t documentId) override;
  void openFiles(const IpcCommand& command) override;
  std::shared_ptr<std::atomic<bool>> windowAlive() const override;
  std::function<void()> localConfigCheckedPoster() override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
