#pragma once
// The window as MCP over HTTP sees it: each request goes to the window's own member.

#include "app/mcphttp/IMcpHttpHost.h"

namespace qv::app {

class CMainFrame;

class FrameMcpHttpHost final : public IMcpHttpHost {
 public:
  explicit FrameMcpHttpHost(CMainFrame& frame) : frame_(frame) {}

  QObject* messageTarget() override;
  bool closing() const override;
  bool servicesAwaitFirstFrame() const override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
