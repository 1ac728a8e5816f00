#pragma once
// A tab dragged over a window: what the drop target reads from the dragged data, and what the window
// answers while the tab hovers.

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "workspace/drag/ViewDragTicket.h"
#include "workspace/layout/WorkspaceTarget.h"

class QMimeData;

namespace qv::app {

struct DragRequest {
  std::uint32_t process = 0;
  std::optional<ViewDragTicket> view;
  QPoint point;  // screen coordinates
};

// The zones of the pane under the pointer, for the drag's marker.
struct DropZoneFrame {
  QRect pane;
  bool splitSideBySide = false;
  bool splitStacked = false;
  TabPlacement zone = TabPlacement::Into;
};

struct DragAnswer {
  bool accepts = false;
  std::optional<QRect> highlight;  // screen coordinates
  std::optional<DropZoneFrame> marker;
  std::u16string label;
};

// The data a tab drag carries: its ticket in the view drag format.
std::unique_ptr<QMimeData> makeViewDragData(const ViewDragTicket& ticket);
bool carriesViewDrag(const QMimeData* data);
// Nothing for data without a readable ticket (too large, not a ticket of this version).
std::optional<DragRequest> viewDragRequestOf(const QMimeData& data, QPoint screen);

}  // namespace qv::app
