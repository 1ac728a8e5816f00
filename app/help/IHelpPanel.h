#pragma once
// A side panel as Help sees it: F1 in the panel, or in a part of it, opens the panel's page. The panels
// implement it; it is here, not in their folders, because their folders open Help's pages.

class QWidget;

namespace qv::app {

class IHelpPanel {
 public:
  virtual ~IHelpPanel() = default;

  // Null before the shell layout made the panel.
  virtual const QWidget* helpPanel() const = 0;
};

}  // namespace qv::app
