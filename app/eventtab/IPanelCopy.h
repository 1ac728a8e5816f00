#pragma once
// The copy commands as an event tab hands Copy and Select All to the focused tool view first. The copy
// component implements it; it lives here so that the tabs include nothing of the copy's folder.

namespace qv::app {

class IPanelCopy {
 public:
  virtual ~IPanelCopy() = default;

  // False when no tool view has the focus or it did not take them.
  virtual bool copyOrSelectAllInPanel(bool selectAll) = 0;
};

}  // namespace qv::app
