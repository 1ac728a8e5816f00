#pragma once
// The window as the sources dragged onto it see it: the workspace with the drop places of its view and
// the Metrics Views its panes show, the metrics the dragged keys name, the openings of files, event logs
// and folders, and the drop highlight.

#include <QPoint>

#include <cstdint>
#include <optional>
#include <string>

#include "app/workspaceview/WorkspaceDropTarget.h"

class QWidget;

namespace qv {
class Workspace;
struct IpcCommand;
}  // namespace qv

namespace qv::app {

class CMetricsView;
struct DragAnswer;

class ISourceDropHost {
 public:
  virtual ~ISourceDropHost() = default;

  // Null before the window is created and after it is destroyed.
  virtual Workspace* workspace() const = 0;
  virtual bool exiting() const = 0;
  // The window whose coordinates the drag events give.
  virtual QWidget& window() = 0;

  // The workspace's view: the drop place under a screen point (none without the view) and the Metrics
  // View of a pane (null until a metrics tab was shown there).
  virtual std::optional<WorkspaceDropTarget> dropTargetAt(QPoint screen) const = 0;
  virtual CMetricsView* metricsViewOf(std::uint32_t paneId) const = 0;
  virtual void refreshWorkspaceView() = 0;

  // The sources open as the same requests from another process open them.
  virtual void openFiles(const IpcCommand& command) = 0;
  virtual void openEventLog(const IpcCommand& command) = 0;
  virtual void showRequestedFolder(const IpcCommand& command) = 0;

  // The highlight of the area a drop would fill.
  virtual void showDropFeedback(const DragAnswer& answer) = 0;
};

}  // namespace qv::app
