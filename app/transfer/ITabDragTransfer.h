#pragma once
// The tab transfer's part of a tab drag that may end over another window of the group: the drag's id and
// the pointer's hint, the answer of the window it was released over, and the move there or into a new
// window; for a tab of another window dragged over this one, whether this window takes it and the drop.

#include <QPoint>

#include <cstdint>
#include <optional>
#include <string>

#include "app/transfer/TransferWindow.h"
#include "workspace/drag/ViewDropTicket.h"

namespace qv::app {

struct DragRequest;

class ITabDragTransfer {
 public:
  virtual ~ITabDragTransfer() = default;

  // The id a tab drag of this window carries (empty in a standalone window), for the tab it drags.
  virtual std::u16string issueTabDragId(std::uint32_t viewId) = 0;
  // While a tab is dragged: the ghost's hint at the pointer; true when the hint was given.
  virtual bool tabDragFeedback(QPoint screen, bool accepted) = 0;
  // The place another window answered the drag with, taken once.
  virtual std::optional<ViewDropTicket> takeTabDropReply() = 0;
  // The drag ended: an answer may still come for a moment after a release over another window.
  virtual void tabDragEnded(bool answerMayFollow) = 0;
  virtual void transferView(std::uint32_t viewId, const TransferWindow& target, const std::u16string& ticket,
                            bool fromDrag) = 0;
  virtual void moveTabToNewWindow(std::uint32_t viewId, std::optional<QPoint> point, bool fromDrag) = 0;
  // A tab of another window that may move here, and its drop: the reply text when the dragging window
  // took it, else nothing.
  virtual bool takesGroupTab(const DragRequest& request) const = 0;
  virtual std::optional<std::u16string> answerViewDrop(const DragRequest& request) = 0;
};

}  // namespace qv::app
