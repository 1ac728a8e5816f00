#pragma once
// A kind of drag the window takes: a dragged tab, dragged files and metrics. The window hands a drag
// over it to the first component offering this, in the order the components were made, whose kind the
// drag carries; when a drag leaves the window, every one of them hears it.

class QDropEvent;
class QMimeData;

namespace qv::app {

class IDropTarget {
 public:
  virtual ~IDropTarget() = default;

  // Whether the drag's data (null for none) is of its kind.
  virtual bool takesDrag(const QMimeData* data) const = 0;
  // The drag entered or moved over the window, or (`drop`) was dropped on it: the event is taken or
  // ignored with the answer, its highlight and label shown.
  virtual void answerDrag(QDropEvent& event, bool drop) = 0;
  // The drag left the window: nothing shows where it would land.
  virtual void dragLeft() = 0;
};

}  // namespace qv::app
