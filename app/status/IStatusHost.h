#pragma once
// The window as the status strip and the title see it: the strip pane itself, the services whose state
// it shows, the panes that refresh with it, the menus and commands its fields open, and the title bar.

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <optional>
#include <string>

#include "app/views/recordpane/LineViewHost.h"

class QMenu;
class QWidget;

namespace qv {
class TailMonitor;
class Workspace;
struct EventLogSource;
struct TabView;
}  // namespace qv

namespace qv::app {

class CStatusStrip;

class IStatusHost {
 public:
  virtual ~IStatusHost() = default;

  // The strip; null before the panes are made.
  virtual CStatusStrip* statusStrip() const = 0;
  virtual bool exiting() const = 0;
  // Null before the window made them.
  virtual Workspace* workspace() const = 0;
  virtual TailMonitor* tailMonitor() const = 0;
  // The text tab's caret and page as the window keeps them, made on first use.
  virtual TabView& tailStateOf(std::uint32_t viewId) = 0;
  virtual CurrentPosition currentPosition() = 0;
  // The name pattern of the dated series the document belongs to; none outside a series.
  virtual std::optional<std::u16string> datedSeriesPattern(std::uint32_t documentId) const = 0;

  // The parts that refresh with the strip: the toolbar's buttons, the Record pane and the Inspector
  // (each as its own limits allow), and the tab strips.
  virtual void updateChromeState() = 0;
  virtual void stepRecordPane() = 0;
  virtual void stepInspector() = 0;
  virtual void scheduleInspectorRefresh() = 0;
  virtual void redrawTabStrips() = 0;

  // What the fields' clicks open.
  virtual QWidget* menuParent() = 0;
  virtual void runCommand(std::uint16_t id) = 0;
  virtual void trackCommandMenu(QMenu& menu, QPoint screen) = 0;
  virtual void showFormatMenu(QPoint screen) = 0;
  virtual void focusInspector() = 0;
  virtual void editEventFilter(const EventLogSource& source) = 0;

  // The title bar: a linked window (or one started as one) shows its number.
  virtual bool showsWindowNumber() const = 0;
  virtual std::uint32_t windowNumber() const = 0;
  virtual void setWindowTitle(const std::u16string& title) = 0;
  // The linked windows hear of the new title.
  virtual void scheduleLinkedRefresh() = 0;
};

}  // namespace qv::app
