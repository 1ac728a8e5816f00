#pragma once
// Tabs dragged within the window and out of it: out of a strip, over the panes, and dropped between the
// tabs of a strip, into a pane or into a new split at one of its edges; released over another window
// of the group, the tab moves there, and released where no window is, into a new window. The window
// posts the drag's start to itself (WM_APP + 19) and hands over the drags that carry a tab.

#include <QPoint>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/peers/IDropTarget.h"
#include "app/tabdrag/ITabDragHover.h"
#include "app/transfer/ITabDragFeedback.h"
#include "app/views/drag/ViewDrag.h"
#include "workspace/layout/WorkspaceTarget.h"

class QDrag;
class QDropEvent;
class QMimeData;

namespace qv::app {

struct FrameServices;

class DragGhost;
class IStatusSink;
class ITabDragHost;
class ITabDragTransfer;

class TabDragComponent : public IFrameComponent,
                         public IDropTarget,
                         public ITabDragHover,
                         public ITabDragFeedback {
 public:
  // The drag runs in the loop the start request names, else in the platform's.
  TabDragComponent(const FrameServices& services, ITabDragHost& host, ITabDragTransfer& transfer);
  TabDragComponent(const TabDragComponent&) = delete;
  TabDragComponent& operator=(const TabDragComponent&) = delete;
  void offerPeers(PeerDirectory& peers) override;

  // The messages posted for its work (FrameEvents::messages).
  void subscribe(FrameEvents& events) override;
  // WM_APP + 19: the tab dragged out of its strip; returns when the drag ended and its move was made.
  void OnTabDrag(std::uint32_t viewId);
  // What a drop of the dragged tab at the request's point would do.
  DragAnswer answerViewDrag(const DragRequest& request);
  // A drag that carries a tab.
  bool takesDrag(const QMimeData* data) const override;
  // A dragged tab over this window: the answer, its highlight and label; on a drop, the move recorded.
  void answerDrag(QDropEvent& event, bool drop) override;
  void dragLeft() override { endViewDragHover(); }
  void endViewDragHover() override;

  bool tabDragActive() const override { return tabDragActive_; }
  void showDragGhost(QPoint screen, std::u16string_view hint) override;
  void showNewWindowCursor(bool shown) override;

 private:
  // A drop on this window recorded while the tab drag runs, carried out when the drag ends.
  struct PendingTabMove {
    std::uint32_t viewId = 0;
    WorkspaceTarget target;
  };

  ITabDragHost& host_;
  ITabDragTransfer& transfer_;
  IStatusSink& status_;
  DragGhost* dragGhost_ = nullptr;  // null until the first ghost; owned by the window
  std::u16string tabDragCaption_;
  std::optional<PendingTabMove> pendingTabMove_;
  bool tabDragActive_ = false;
  QDrag* tabDrag_ = nullptr;       // the drag under way, also while the start request's loop runs it
  bool tabDragOwnCursor_ = false;  // the drag shows the new-window cursor in place of the refused one
  std::function<bool(std::unique_ptr<QMimeData>)> dragLoop_;
};

}  // namespace qv::app
