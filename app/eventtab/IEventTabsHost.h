#pragma once
// The window as the event-log tabs see it: the workspace and its views, the table export and the
// messages the window posts.

#include <cstdint>

class QWidget;

namespace qv {
class Workspace;
}

namespace qv::app {

class CEventLogView;
class ExportService;

class IEventTabsHost {
 public:
  virtual ~IEventTabsHost() = default;

  // Null before the window made its workspace and after it let it go.
  virtual Workspace* workspace() const = 0;
  virtual bool exiting() const = 0;
  // The event view that shows the view state, or null.
  virtual CEventLogView* findEventView(std::uint32_t viewId) const = 0;
  virtual void refreshWorkspaceView() = 0;
  virtual void focusActiveView() = 0;
  virtual void refreshViewsOfDocument(std::uint32_t documentId) = 0;
  virtual void refreshTabStrips() = 0;
  virtual void dispatchCommand(std::uint16_t id) = 0;
  // The owner of menus, dialogs and message boxes.
  virtual QWidget* dialogParent() = 0;
  virtual ExportService& tableExport() = 0;
  // Posts WM_APP + 15, on which the window calls OnEventFindStep.
  virtual void postEventFindStep() = 0;
  virtual std::uint32_t rowsPerPageOf(std::uint32_t viewId) const = 0;
};

}  // namespace qv::app
