#pragma once
// The Inspector as the window's other parts ask it to follow the active tab, at once or soon. The
// Inspector implements it; it lives here because the tabs, the status strip and the formats that ask
// stand below the Inspector.

namespace qv::app {

class IInspectorRefresh {
 public:
  virtual ~IInspectorRefresh() = default;

  // Hands the Inspector the active tab's state now, while it is shown and expanded.
  virtual void refreshActiveViewState() = 0;
  // One refresh 150 ms from now, while the Inspector is shown.
  virtual void scheduleInspectorRefresh() = 0;
};

}  // namespace qv::app
