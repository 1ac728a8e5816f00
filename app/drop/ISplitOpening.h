#pragma once
// A new split as the window's other parts open something in it, as a drop at the active pane's right
// edge would. The source drops implement it.

#include <functional>

namespace qv::app {

class ISplitOpening {
 public:
  virtual ~ISplitOpening() = default;
  // Runs `opener` in a new split to the right of the active pane, removed again if it stays empty;
  // nothing without a workspace.
  virtual void openInNewSplit(const std::function<void()>& opener) = 0;
};

}  // namespace qv::app
