#pragma once
// The toolbar row under the menu bar as the window asks it: made once with the window's panes, and
// whether its search box keeps a key from the window's accelerators.

class QKeyEvent;
class QWidget;

namespace qv::app {

class ITopChromeRow {
 public:
  virtual ~ITopChromeRow() = default;

  // The row, owned by `parent`; its search box follows once the window is up.
  virtual QWidget* createTopChrome(QWidget* parent) = 0;
  // Enter or Esc in the search box while its list is closed: the box's, not a shortcut. False before
  // the row is made.
  virtual bool claimsSearchKey(const QWidget* target, const QKeyEvent& key) const = 0;
};

}  // namespace qv::app
