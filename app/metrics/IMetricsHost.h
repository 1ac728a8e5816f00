#pragma once
// The window as its metrics see it: the workspace and its panes, the record at the caret
// and the window's own refreshes after a Metrics View changed.

#include <cstdint>
#include <string>

#include "core/time/TimeValue.h"

class QWidget;

namespace qv {
class Workspace;
}  // namespace qv

namespace qv::app {

class CWorkspaceView;

class IMetricsHost {
 public:
  virtual ~IMetricsHost() = default;

  // Null until the window has made them.
  virtual Workspace* workspace() const = 0;
  virtual CWorkspaceView* workspaceView() const = 0;
  // The owner of the menus and dialogs the metrics open.
  virtual QWidget& window() = 0;
  virtual bool exiting() const = 0;
  // Where the user's Metric Sets are kept; nothing is saved in safe mode.
  virtual bool safeMode() const = 0;
  virtual std::u16string dataFolder() const = 0;

  virtual void splitActiveView(bool down) = 0;
  virtual void refreshWorkspaceView() = 0;
  virtual void onViewActivated(std::uint32_t viewId) = 0;
  virtual void dispatchCommand(std::uint16_t id) = 0;

  // The time of the record at the active text view's caret (an event tab's event the metrics take from
  // the event tabs).
  virtual RecordTime caretRecordTime() = 0;
};

}  // namespace qv::app
