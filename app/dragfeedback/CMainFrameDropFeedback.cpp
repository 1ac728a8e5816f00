// The drop highlight over the area a dragged tab or dragged files would fill goes when the drag leaves
// or drops (the drags themselves: app/tabdrag).

#include "app/dragfeedback/DropHighlight.h"
#include "app/frame/CMainFrame.h"

namespace qv::app {

void CMainFrame::hideDropFeedback() {
  if (dropHighlight_ != nullptr) dropHighlight_->hideHighlight();
}

}  // namespace qv::app
