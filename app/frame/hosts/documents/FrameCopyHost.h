#pragma once
// The window as the copy commands see it: each request goes to the window's own member.

#include "app/copy/ICopyHost.h"

namespace qv::app {

class CMainFrame;

class FrameCopyHost final : public ICopyHost {
 public:
  explicit FrameCopyHost(CMainFrame& frame) : frame_(frame) {}

  TabView& tailStateOf(std::uint32_t viewId) override;
  const TabView* knownTailState(std::uint32_t viewId) const override;
  CTailView* findTailViewOf(std::uint32_t viewId) const override;
  DocumentSession* findDocument(std::uint32_t documentId) const override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
