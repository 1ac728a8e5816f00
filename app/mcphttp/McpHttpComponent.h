#pragma once
// MCP over HTTP in the window: the listener started from the settings, followed when they change and
// stopped at close, its bearer token, and the calls that arrive over it handed to the window thread.

#include <memory>
#include <optional>
#include <string>

#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/mcphttp/IMcpHttpAccess.h"
#include "app/mcphttp/IMcpHttpCalls.h"
#include "app/mcphttp/IMcpHttpHost.h"
#include "app/mcphttp/IMcpHttpListener.h"
#include "app/mcphttp/McpHttpRuntime.h"
#include "core/base/Checked.h"
#include "ipc/dispatch/IIpcRequestHost.h"

namespace qv::app {

struct FrameServices;

class ISettingsSource;
struct WindowStartRequest;

class McpHttpComponent : public IFrameComponent, public IMcpHttpAccess, public IMcpHttpListener {
 public:
  McpHttpComponent(const FrameServices& services, WindowRole role, IMcpHttpHost& host);
  McpHttpComponent(const McpHttpComponent&) = delete;
  McpHttpComponent& operator=(const McpHttpComponent&) = delete;

  // The peer the window makes after it: the tool calls the calls over HTTP are handed to.
  struct Peers {
    IMcpHttpCalls& calls;
  };
  void offerPeers(PeerDirectory& peers) override;
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }
  // What it does when the window's tab, layout, dpi, activation or settings change.
  void subscribe(FrameEvents& events) override;

  // The window's role once it is decided, or changed (a linked window that became the main one).
  // A listening bridge's answers name the new role at once.
  void setWindowRole(WindowRole role) override;

  // The listener starts with the services the first frame does not need: after the first paint when
  // they wait for it, else at the start-up continuation, once the window's panes exist.
  void firstFrame() override;
  void startupContinued() override;
  // Brings the listener in line with the mcp.http settings: at the start and whenever settings under
  // mcp. are applied.
  void applyMcpHttp() override;
  // Every AI client still waiting over HTTP gets its answer before the services go.
  void exitBegins() override { stopMcpHttp(); }
  // Makes and stores a new token the listener takes at once; a refusal keeps the old one in use.
  Checked<void> regenerateMcpHttpToken() override;
  // Read or made once, then kept; nothing when it could not be (the output log says why).
  std::optional<std::string> mcpHttpToken() override;
  const McpHttpStatus& mcpHttpStatus() override;

 private:
  // Answers every waiting call, then stops the listener; nothing when it does not run.
  void stopMcpHttp();
  // WM_APP + 23: the calls queued by connection threads, answered on the window thread.
  void OnMcpHttpActivity();
  std::u16string mcpHttpAddress();
  McpHttpRuntime& mcpHttpRuntime();
  // The window's source, with this window's role, for the answers over HTTP.
  void describeSource(McpHttpBridge& bridge);

  const WindowStartRequest& start_;
  WindowRole role_;
  IMcpHttpHost& host_;
  LaterPeers<Peers> peers_;
  ISettingsSource& settings_;
  std::unique_ptr<McpHttpRuntime> mcpHttp_;
};

}  // namespace qv::app
