#pragma once
// The bottom panel as Help sees it: F1 in it opens the page of the view it shows. The tool panel
// implements it; it is here, not in app/toolpanel/, because the panel's views open Help's pages.

namespace qv::app {

class CToolPanel;

class IHelpToolPanel {
 public:
  virtual ~IHelpToolPanel() = default;

  // Null until the panel is made.
  virtual const CToolPanel* helpToolPanel() const = 0;
};

}  // namespace qv::app
