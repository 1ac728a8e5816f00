#pragma once
// The copy commands as a tab hands Copy and Select All to the focused tool view first. The copy
// component implements it.

namespace qv::app {

class IPanelCopy {
 public:
  virtual ~IPanelCopy() = default;

  // False when no tool view has the focus or it did not take them.
  virtual bool copyOrSelectAllInPanel(bool selectAll) = 0;
};

}  // namespace qv::app
