#pragma once
// The saved workspace as other parts of the window ask for a save after they changed what it keeps.

namespace qv::app {

class IWorkspaceSaves {
 public:
  virtual ~IWorkspaceSaves() = default;

  // A save 3000 ms from now, while the workspace may be saved.
  virtual void scheduleWorkspaceSave() = 0;
};

}  // namespace qv::app
