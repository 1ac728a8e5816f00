#pragma once
// A part of the window whose commands fill a menu of the window as it opens (in the menu bar or shown
// elsewhere with the bar's states): the recent files and folders, the linked windows, the format
// submenus. The window asks each part that offers it, in the order they joined, before it sets the
// grayed and checked state of the menu's items.

class QMenu;

namespace qv::app {

class IOwnMenus {
 public:
  virtual ~IOwnMenus() = default;

  // `popup` is about to open: when it is one of the part's own menus it is filled again from the
  // current state. True when the menu is wholly the part's, so that the window sets no item state on
  // it; false when it is not the part's, or when its items take their state from the window's rules.
  virtual bool fillOwnMenu(QMenu& popup) = 0;
};

}  // namespace qv::app
