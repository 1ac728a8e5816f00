#pragma once
// The hover of a dragged tab over this window, as a drop of other sources ends it.

namespace qv::app {

class ITabDragHover {
 public:
  virtual ~ITabDragHover() = default;
  // The drop highlight and the tab strip's drop marker go.
  virtual void endViewDragHover() = 0;
};

}  // namespace qv::app
