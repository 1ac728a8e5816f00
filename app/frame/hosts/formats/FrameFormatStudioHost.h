#pragma once
// The window as the Custom Format Studio sees it: each request goes to the window's own member.

#include "app/formatstudio/IFormatStudioHost.h"

namespace qv::app {

class CMainFrame;

class FrameFormatStudioHost final : public IFormatStudioHost {
 public:
  explicit FrameFormatStudioHost(CMainFrame& frame) : frame_(frame) {}

  QWidget& window() override;
  bool safeMode() const override;
  CustomFormatStore* customFormatStore() const override;
  Workspace* workspace() const override;
  const RenderContext& renderContext() const override;
  void reloadCustomFormats(bool onlyWhenChanged) override;
  std::shared_ptr<const CurrentRecord> currentRecord() override;
  const TabView& tailStateOf(std::uint32_t viewId) override;
  bool folderConfigInUse() const override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
