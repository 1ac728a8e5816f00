// Where a dragged tab would land: between the tabs of a strip, into a pane, or into a new split at one
// of its edges.

#include "app/workspaceview/CWorkspaceView.h"
#include "workspace/drag/DropZone.h"

namespace qv::app {
namespace {

constexpr int kDropEdgeAt96 = 120;

QRect qRectOf(const PaneRect& rect) {
  return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

}  // namespace

WorkspaceDropTarget CWorkspaceView::dropTargetAt(QPoint screen) const {
  WorkspaceDropTarget drop;
  for (const auto& [id, pane] : panes_) {
    if (!pane.group->isVisible()) continue;
    const QRect group(pane.group->mapToGlobal(QPoint(0, 0)), pane.group->size());
    if (!group.contains(screen)) continue;
    drop.present = true;
    drop.target.paneId = id;
    const CDocTabStrip& strip = pane.group->tabStrip();
    QRect stripRect;
    int contentTop = group.top();
    if (strip.isVisible()) {
      stripRect = QRect(strip.mapToGlobal(QPoint(0, 0)), strip.size());
      contentTop = std::min(std::max(contentTop, stripRect.bottom() + 1), group.bottom() + 1);
    }
    const int edge = mulDivRounded(kDropEdgeAt96, static_cast<int>(dpi_), 96);
    const int contentHeight = group.bottom() + 1 - contentTop;
    drop.splitSideBySide = group.width() >= 2 * edge;
    drop.splitStacked = contentHeight >= 2 * edge;
    if (stripRect.contains(screen) || screen.y() < contentTop) {
      drop.overStrip = true;
      const int index = strip.insertionIndexAt(strip.mapFromGlobal(screen).x());
      drop.target.index = index < 0 ? 0 : static_cast<std::uint64_t>(index);
      drop.target.indexGiven = true;
      drop.highlight = group;
      return drop;
    }
    const PaneRect content{group.left(), contentTop, group.right() + 1, group.bottom() + 1};
    drop.target.placement = dropZoneAt(content, screen.x(), screen.y(), edge);
    drop.highlight = drop.target.placement == TabPlacement::Into
                         ? group
                         : qRectOf(dropZoneRect(content, drop.target.placement));
    return drop;
  }
  return drop;
}

}  // namespace qv::app
