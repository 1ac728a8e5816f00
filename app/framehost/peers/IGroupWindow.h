#pragma once
// The window as a member of its group of linked windows sees itself: its identity and role, and the tabs
// it keeps, which both the linked windows and the tabs that move between them ask for.

#include <cstdint>
#include <string>

#include "ipc/dispatch/IIpcRequestHost.h"

namespace qv {
class Workspace;
}  // namespace qv

namespace qv::app {

class IGroupWindow {
 public:
  virtual ~IGroupWindow() = default;

  // Null before the window is created and after it is destroyed.
  virtual Workspace* workspace() const = 0;
  virtual WindowRole windowRole() const = 0;
  virtual const std::u16string& instanceId() const = 0;
  virtual const std::u16string& groupId() const = 0;
  // The main window's socket of this process's instance scope.
  virtual const std::u16string& mainPipeName() const = 0;
  virtual bool exiting() const = 0;

  // Tabs: a view's place kept in the workspace, a tab brought to the front, the workspace's view
  // rebuilt.
  virtual void storeTailState(std::uint32_t viewId) = 0;
  virtual void activateDocument(std::uint32_t viewId) = 0;
  virtual void refreshWorkspaceView() = 0;
};

}  // namespace qv::app
