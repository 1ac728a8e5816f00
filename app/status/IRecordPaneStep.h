#pragma once
// The Record pane as it refreshes with the status strip, as far as its own limits allow. The tool
// panel implements it; it lives here because the panel stands above the status strip.

namespace qv::app {

class IRecordPaneStep {
 public:
  virtual ~IRecordPaneStep() = default;

  virtual void stepRecordPane() = 0;
};

}  // namespace qv::app
