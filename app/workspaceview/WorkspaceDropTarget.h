#pragma once
// Where a tab dropped at a screen point would land in the workspace view.

#include <QRect>

#include "workspace/layout/WorkspaceTarget.h"

namespace qv::app {

struct WorkspaceDropTarget {
  bool present = false;
  WorkspaceTarget target;
  bool splitSideBySide = true;  // the pane is wide enough for a split beside it
  bool splitStacked = true;     // and tall enough for one above or below it
  bool overStrip = false;       // the drop goes between the tabs of the pane's strip
  QRect highlight;              // screen coordinates: the whole tab group, or the half a new split takes
};

}  // namespace qv::app
