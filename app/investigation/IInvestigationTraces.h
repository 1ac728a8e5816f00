#pragma once
// The window's last word on the AI investigations: a window destroyed without its close (a failed start,
// a test) still ends them. The investigation component implements it.

namespace qv::app {

class IInvestigationTraces {
 public:
  virtual ~IInvestigationTraces() = default;
  // Every open investigation ends and the journals are closed; it tells no peer.
  virtual void endInvestigationTraces() = 0;
};

}  // namespace qv::app
