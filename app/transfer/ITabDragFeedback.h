#pragma once
// The window's own tab drag as the tab transfer sees it while a tab is over another window: whether
// the drag runs, the ghost with the hint of a release there, and the new-window cursor. The tab drag
// component implements it; it is here, not in app/tabdrag/, because the tab drag hands its drops to
// the transfer.

#include <QPoint>

#include <string_view>

namespace qv::app {

class ITabDragFeedback {
 public:
  virtual ~ITabDragFeedback() = default;
  virtual bool tabDragActive() const = 0;
  // The ghost at the pointer with the dragged tab's caption and the hint of a release there.
  virtual void showDragGhost(QPoint screen, std::u16string_view hint) = 0;
  // The drag's own cursor of a tab that moves to a new window, in place of the refused one.
  virtual void showNewWindowCursor(bool shown) = 0;
};

}  // namespace qv::app
