#pragma once
// A tab dragged over a window: what the drop target reads from the dragged data, and what the window
// answers while the tab hovers.

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "workspace/drag/DragItem.h"
#include "workspace/drag/ViewDragTicket.h"
#include "workspace/layout/WorkspaceTarget.h"

class QMimeData;
class QObject;

namespace qv::app {

struct DragRequest {
  std::uint32_t process = 0;
  std::vector<DragItem> items;  // dragged sources, in order; empty for a tab
  std::optional<ViewDragTicket> view;
  std::u16string dragId;   // 32 hex digits: the dragging window's id of this drag; empty when not given
  bool fromShell = false;  // the items are the desktop's file list
  QPoint point;            // screen coordinates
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

// The format of the drag's id, by which the window a tab is dropped on answers the dragging window over
// the request socket.
inline constexpr char kViewDragIdFormat[] = "Varnek.WorkspaceViewDragId.1";

// The data a tab drag carries: its ticket in the view drag format, and the drag's id when given.
std::unique_ptr<QMimeData> makeViewDragData(const ViewDragTicket& ticket, const std::u16string& dragId = {});
bool carriesViewDrag(const QMimeData* data);
// Nothing for data without a readable ticket (too large, not a ticket of this version).
std::optional<DragRequest> viewDragRequestOf(const QMimeData& data, QPoint screen);
// Sources: the program's own source text first, else the desktop's file list (at most 500 items, each a
// folder when `isFolder` says so). Nothing for data that holds neither.
bool carriesSourceDrag(const QMimeData* data);
std::optional<DragRequest> sourceDragRequestOf(const QMimeData& data, QPoint screen, std::uint32_t ownProcess,
                                               const std::function<bool(std::u16string_view)>& isFolder);

// The most sources one drag carries.
inline constexpr std::size_t kMaxDraggedSources = 500;
// The data a drag of sources carries: the source text in the program's own format.
std::unique_ptr<QMimeData> makeSourceDragData(std::uint32_t process, const std::vector<DragItem>& items);
// Runs the drag loop over the data and answers whether it was dropped; tests answer in its place.
using SourceDragRunner = std::function<bool(std::unique_ptr<QMimeData> data)>;
// Drags sources from one of the program's panels, as a copy: at most the first 500, stamped with this
// process. Nothing happens for an empty list; the request's list is emptied in every case. True when
// the sources were dropped.
bool dragSources(DragRequest& request, QObject* source, const SourceDragRunner& runner = {});

}  // namespace qv::app
