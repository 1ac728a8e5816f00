#pragma once
// Files, folders, event logs and metrics dragged onto the window: they open in the pane under the
// pointer, or in a new split at one of its edges; a folder is shown in the Explorer; metrics dropped on a
// Metrics View join it. The window hands over the drags that carry sources.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/drop/ISplitOpening.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/peers/IDropTarget.h"
#include "app/views/drag/ViewDrag.h"
#include "workspace/layout/WorkspaceTarget.h"

class QDropEvent;

namespace qv::app {

struct FrameServices;

class IDroppedMetrics;
class ISettingsSource;
class ISourceDropHost;
class IStatusSink;
class ITabDragHover;

class SourceDropComponent : public IFrameComponent, public IDropTarget, public ISplitOpening {
 public:
  SourceDropComponent(const FrameServices& services, ISourceDropHost& host, ITabDragHover& tabDrags,
                      IDroppedMetrics& metrics);
  SourceDropComponent(const SourceDropComponent&) = delete;
  SourceDropComponent& operator=(const SourceDropComponent&) = delete;
  void offerPeers(PeerDirectory& peers) override;

  // What a drop would do, and the drop itself; files and event logs open in the pane under the pointer
  // or in a new split at its edge.
  DragAnswer answerSourceDrag(const DragRequest& request);
  void dropSources(const DragRequest& request);
  // Makes the pane (or a new split at its edge) active and runs `opener` for it; a new split that stays
  // empty is removed again.
  void openInTarget(std::uint32_t paneId, TabPlacement zone,
                    const std::function<void(std::uint32_t)>& opener);
  void openInNewSplit(const std::function<void()>& opener) override;
  // Opens dropped files, event-log channels and metrics into the active pane; the messages to show.
  std::u16string openDroppedSources(const std::vector<std::u16string>& files,
                                    const std::vector<std::u16string>& channels,
                                    const std::vector<std::u16string>& metricKeys);
  // A drag that carries files, folders, event-log channels or metrics.
  bool takesDrag(const QMimeData* data) const override;
  // Dragged sources over this window: the answer, its highlight and label; on a drop, the sources open.
  void answerDrag(QDropEvent& event, bool drop) override;
  // The drag left the window: its label is shown again when it comes back.
  void dragLeft() override { lastDragLabel_.clear(); }

 private:
  ISourceDropHost& host_;
  ITabDragHover& tabDrags_;
  IDroppedMetrics& metrics_;
  IStatusSink& status_;
  ISettingsSource& settings_;
  std::u16string lastDragLabel_;  // the label shown for the drag under way, shown again only when it changes
};

}  // namespace qv::app
