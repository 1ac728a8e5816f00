#pragma once
// What the bottom panel knows of each of its views. The panel owns the views and deletes them
// through this interface; a view's window is made on its first selection.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::app {

// One button a view asks for in the panel header.
struct HeaderAction {
  std::int32_t id = 0;     // passed back to runHeaderAction
  char16_t glyph = 0;      // icon-font code point of the button's symbol
  std::u16string tooltip;  // also the menu text when menuText is empty
  bool enabled = true;     // a disabled action is greyed and cannot be run from the menu
  bool checked = false;    // the button is switched on; the menu item is checked
  bool menuOnly = false;   // offered only in the More actions menu
  std::u16string menuText;
};

class IToolView {
 public:
  virtual ~IToolView() = default;

  // The view's fixed key ("line", "search", "output", …); unique and compared exactly.
  virtual std::u16string_view toolKey() const = 0;
  virtual std::u16string title() const = 0;
  // One paragraph, the tooltip of the view's tab.
  virtual std::u16string description() const = 0;
  // A short count shown in a pill after the tab caption; empty for none.
  virtual std::u16string badge() const = 0;
  // Creates the view's child window of `parent`, not yet visible.
  virtual QWidget* createWindow(QWidget* parent) = 0;
  // Null until createWindow ran.
  virtual QWidget* window() const = 0;
  // In display order.
  virtual std::vector<HeaderAction> headerActions() const = 0;
  virtual void runHeaderAction(std::int32_t id) = 0;
  virtual void applyTheme() = 0;
  virtual void focus() = 0;
  // True while the view is the visible view of a shown panel; views that refresh by themselves run
  // their refresh timer only then.
  virtual void setActive(bool active) = 0;
  virtual bool copy() { return false; }
  virtual bool selectAll() { return false; }

  // Set by the panel that shows the view. A view calls it when what its header actions depend on has
  // changed (its selection), so that the header's buttons take their new states at once.
  std::function<void()> actionsChanged;
  void notifyActionsChanged() const {
    if (actionsChanged) actionsChanged();
  }
};

}  // namespace qv::app
