#pragma once
// The window as its toolbar row and theme see it: each request goes to the window's own member, and a
// theme switch reaches the window's views, panes and panels.

#include "app/topchrome/ITopChromeHost.h"

namespace qv::app {

class CMainFrame;

class FrameTopChromeHost final : public ITopChromeHost {
 public:
  explicit FrameTopChromeHost(CMainFrame& frame) : frame_(frame) {}

  QWidget& window() override;
  bool commandAvailable(std::uint32_t id) const override;
  void dispatchCommand(std::uint16_t id) override;
  void focusActiveView() override;
  bool activeTabIsDocument() const override;
  bool activeTabLive() const override;
  bool hasWorkspace() const override;
  SearchService::Started startSearch(SearchRequest request) override;
  void themeWindowParts(bool dark) override;
  void themeMenuBar() override;
  void refitAfterTheme() override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
