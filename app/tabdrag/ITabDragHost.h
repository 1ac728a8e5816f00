#pragma once
// The window as its tab drags see it: the workspace with the drop places of its view, the window's
// identity, the drop highlight, and the moves a drop on this window carries out. The part of a drag
// that may end over another window is the tab transfer's (ITabDragTransfer).

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <optional>
#include <string>

#include "app/workspaceview/WorkspaceDropTarget.h"
#include "workspace/layout/WorkspaceTarget.h"

class QWidget;

namespace qv {
class Workspace;
}  // namespace qv

namespace qv::app {

struct DragAnswer;

class ITabDragHost {
 public:
  virtual ~ITabDragHost() = default;

  // Null before the window is created and after it is destroyed.
  virtual Workspace* workspace() const = 0;
  virtual bool exiting() const = 0;
  virtual const std::u16string& instanceId() const = 0;
  virtual const std::u16string& groupId() const = 0;
  // The window: the drag's parent, its geometry and its coordinates.
  virtual QWidget& window() = 0;

  // The workspace's view: the drop place under a screen point (none without the view), the insertion
  // marker of a strip (nothing without the view) and a pane's area on the screen (none without its group).
  virtual std::optional<WorkspaceDropTarget> dropTargetAt(QPoint screen) const = 0;
  virtual void showTabDropMarker(std::uint32_t paneId, int index, bool valid) = 0;
  virtual std::optional<QRect> paneRect(std::uint32_t paneId) const = 0;

  // The highlight of the area a drop would fill.
  virtual void showDropFeedback(const DragAnswer& answer) = 0;
  virtual void hideDropFeedback() = 0;

  // A move dropped on this window: the view's tail state kept, then the tab moved.
  virtual void storeTailState(std::uint32_t viewId) = 0;
  virtual void moveTabInWindow(std::uint32_t viewId, const WorkspaceTarget& target) = 0;
};

}  // namespace qv::app
