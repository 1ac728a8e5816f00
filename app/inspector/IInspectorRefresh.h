#pragma once
// The Inspector as the window's other parts ask it to follow the active tab: now, or once shortly.

namespace qv::app {

class IInspectorRefresh {
 public:
  virtual ~IInspectorRefresh() = default;

  // One Inspector refresh 150 ms from now, while the Inspector is shown.
  virtual void scheduleInspectorRefresh() = 0;
  // Hands the Inspector the active tab's state now, while it is shown and expanded.
  virtual void refreshActiveViewState() = 0;
};

}  // namespace qv::app
