#pragma once
// The Record pane as the formats describe its record's source on its Format button. The tool panel,
// which holds the pane, implements it; it lives here because the panel stands above the formats.

namespace qv::app {

class CLineView;

class IRecordPaneView {
 public:
  virtual ~IRecordPaneView() = default;

  // Null until the bottom panel made it.
  virtual CLineView* lineView() const = 0;
};

}  // namespace qv::app
