#pragma once
// The bottom tool panel as a feature with a view in it sees it: the panel (made on first use), its view
// of a key shown, a feature's own view added, and a range selected in the active view. The tool panel
// component implements it; it lives here because the lists the panel shows (Problems, Output, the
// metrics) stand below the panel and call it too.

#include <cstdint>
#include <memory>
#include <string_view>

namespace qv::app {

class CToolPanel;
class IToolView;

class IToolViews {
 public:
  virtual ~IToolViews() = default;

  // Null until the panel is made.
  virtual CToolPanel* toolPanel() const = 0;
  // Creates the panel and its views once; nothing when the panel exists.
  virtual void ensureToolPanel() = 0;
  // Shows the panel with the view of `key`; with `focus` the view takes the keyboard focus.
  virtual void showToolView(std::u16string_view key, bool focus) = 0;
  // Into the panel, which exists by then.
  virtual void addToolView(std::unique_ptr<IToolView> view) = 0;
  // A view that is short of `pixels` of height: the panel grows by as much, as far as the window lets
  // it, unless it is maximised or collapsed.
  virtual void makeRoomFor(int pixels) = 0;
  // Selects the range in the active view (anchor to caret) and shows it.
  virtual void goToRange(std::uint64_t anchor, std::uint64_t caret) = 0;
};

}  // namespace qv::app
