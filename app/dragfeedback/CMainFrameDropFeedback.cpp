// The drop highlight over the area a dragged tab or dragged files would fill, with the pane's split
// zones behind it; it goes when the drag leaves or drops (the drags themselves: app/tabdrag).

#include "app/dragfeedback/DropHighlight.h"
#include "app/frame/CMainFrame.h"
#include "ui/theme/Theme.h"

namespace qv::app {

void CMainFrame::showDropFeedback(const DragAnswer& answer) {
  if (!answer.accepts || !answer.highlight) {
    hideDropFeedback();
    return;
  }
  if (dropHighlight_ == nullptr) dropHighlight_ = new DropHighlight(this);
  std::optional<SplitHint> hint;
  if (answer.marker)
    hint = SplitHint{QRect(mapFromGlobal(answer.marker->pane.topLeft()), answer.marker->pane.size()),
                     answer.marker->splitSideBySide, answer.marker->splitStacked};
  dropHighlight_->showOver(QRect(mapFromGlobal(answer.highlight->topLeft()), answer.highlight->size()),
                           ui::currentTheme().accent, hint);
}

void CMainFrame::hideDropFeedback() {
  if (dropHighlight_ != nullptr) dropHighlight_->hideHighlight();
}

}  // namespace qv::app
