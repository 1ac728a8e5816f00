#pragma once
// The window as the status strip and the title see it: the strip pane itself, the services whose state
// it shows, the tab strips that refresh with it, the menus and commands its fields open, and the title
// bar.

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

  // The tab strips refresh with the strip.
  virtual void redrawTabStrips() = 0;

  // What the fields' clicks open.
  virtual QWidget* menuParent() = 0;
  virtual void runCommand(std::uint16_t id) = 0;
  virtual void trackCommandMenu(QMenu& menu, QPoint screen) = 0;

  // The title bar: a linked window (or one started as one) shows its number.
  virtual bool showsWindowNumber() const = 0;
  virtual void setWindowTitle(const std::u16string& title) = 0;
};

}  // namespace qv::app
