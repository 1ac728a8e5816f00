#pragma once
// What MCP over HTTP needs of the window: where the connection threads post their wake-up, whether
// the window is closing, and when its start-up services run.

class QObject;

namespace qv::app {

class IMcpHttpHost {
 public:
  virtual ~IMcpHttpHost() = default;
  // Receives the bridge's posted message (WM_APP + 23), which the window hands back to OnMcpHttpActivity.
  virtual QObject* messageTarget() = 0;
  // The window is on its way out, or has no workspace yet to answer from.
  virtual bool closing() const = 0;
  // The services the first frame does not need wait for the window's first paint; else they start with
  // its creation, before its panes exist.
  virtual bool servicesAwaitFirstFrame() const = 0;
};

}  // namespace qv::app
