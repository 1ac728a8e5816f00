#pragma once
// The window as Go To sees it: each request goes to the window's own member.

#include "app/gotodialog/IGoToHost.h"

namespace qv::app {

class CMainFrame;

class FrameGoToHost final : public IGoToHost {
 public:
  explicit FrameGoToHost(CMainFrame& frame) : frame_(frame) {}

  const ViewState* findView(std::uint32_t viewId) const override;
  QWidget* dialogOwner() override;
  TabView& tailStateOf(std::uint32_t viewId) override;
  std::shared_ptr<const CurrentRecord> currentRecord() override;
  void moveActiveCaretTo(std::uint64_t offset) override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
