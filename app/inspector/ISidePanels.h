#pragma once
// The side panels as the Explorer shows or hides itself and has their layout follow the settings. The
// Inspector component, which lays out both panels, implements it.

namespace qv::app {

class ISidePanels {
 public:
  virtual ~ISidePanels() = default;

  // The side panels' settings, applied to the Inspector panel and the shell layout.
  virtual void applyPanelLayout() = 0;
  // Shows or hides the Inspector (true) or the Explorer (false) panel.
  virtual void togglePanel(bool inspector) = 0;
};

}  // namespace qv::app
