#pragma once
// MCP over HTTP's listener as a window that takes the main window's place starts it: only the main
// window answers AI clients.

namespace qv::app {

class IMcpHttpListener {
 public:
  virtual ~IMcpHttpListener() = default;
  // Brings the listener in line with the mcp.http settings.
  virtual void applyMcpHttp() = 0;
};

}  // namespace qv::app
