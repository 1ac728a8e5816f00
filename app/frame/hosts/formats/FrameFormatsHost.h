#pragma once
// The window as the format menu sees it: each request goes to the window's own member.

#include "app/formats/IFormatsHost.h"

namespace qv::app {

class CMainFrame;

class FrameFormatsHost final : public IFormatsHost {
 public:
  explicit FrameFormatsHost(CMainFrame& frame) : frame_(frame) {}

  QWidget& window() override;
  Workspace* workspace() const override;
  bool safeMode() const override;
  void reloadCustomFormats(bool onlyWhenChanged) override;
  void refreshViewsOfDocument(std::uint32_t documentId) override;
  void trackCommandMenu(QMenu& menu, QPoint screen) override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
