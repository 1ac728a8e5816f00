#pragma once
// The window as the tabs that move between windows see it: its identity and role, the tabs it opens,
// closes and describes, and the parts of a tab drag that are the window's (its frame, the drop places,
// the ghost and the cursor). The group it knows is the linked windows' (ITransferGroup).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QPoint>

#include "app/framehost/peers/IGroupWindow.h"
#include "app/transfer/TransferWindow.h"
#include "app/workspaceview/WorkspaceDropTarget.h"
#include "ipc/dispatch/IIpcRequestHost.h"

namespace qv {
class Workspace;
struct FileViewState;
struct ViewState;
struct ViewTransferDescriptor;
}  // namespace qv

namespace qv::app {

class ITabTransferHost : public IGroupWindow {
 public:
  // False once the window is gone; read by the sending tasks.
  virtual std::shared_ptr<const std::atomic<bool>> aliveFlag() const = 0;
  // Callable from any thread, and after the window is gone (then it does nothing): the window takes the
  // finished transfers soon after.
  virtual std::function<void()> transferResultsPoster() const = 0;

  // Tabs.
  virtual void closeView(std::uint32_t viewId) = 0;
  virtual void bringToFront() = 0;
  virtual void focusActiveView() = 0;

  // A tab dragged over the windows: the drop place under a point (none without the workspace's view),
  // the drop marks taken away, and whether a screen point lies on this window.
  virtual std::optional<WorkspaceDropTarget> dropTargetAt(QPoint point) = 0;
  virtual void hideDropFeedback() = 0;
  virtual bool windowContains(QPoint screen) const = 0;
};

}  // namespace qv::app
