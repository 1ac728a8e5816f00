#pragma once
// The window as Help sees it: the window itself and its start request's folders.

#include "app/help/IHelpHost.h"

namespace qv::app {

class CMainFrame;

class FrameHelpHost final : public IHelpHost {
 public:
  explicit FrameHelpHost(CMainFrame& frame) : frame_(frame) {}

  const QWidget& window() const override;
  const std::u16string& executableFolder() const override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
