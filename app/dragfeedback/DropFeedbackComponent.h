#pragma once
// The drop highlight over the area a dragged tab or dragged files would fill, with the pane's split
// zones behind it; it goes when the drag leaves or drops. The drags themselves (app/tabdrag) hand it
// their answers through the window's events; it needs nothing of the window but the widget the
// highlight lies over.

#include "app/framehost/components/FrameServices.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/views/drag/ViewDrag.h"

class QWidget;

namespace qv::app {

class DropHighlight;

class DropFeedbackComponent : public IFrameComponent {
 public:
  explicit DropFeedbackComponent(const FrameServices& services) : window_(services.window) {}
  DropFeedbackComponent(const DropFeedbackComponent&) = delete;
  DropFeedbackComponent& operator=(const DropFeedbackComponent&) = delete;

  // The drags' answers and their end (FrameEvents::dropAnswered, dropEnded).
  void subscribe(FrameEvents& events) override;

  // Shows the highlight of the area a drop would fill, with the split zones of the pane, or hides it
  // when the answer has none.
  void showDropFeedback(const DragAnswer& answer);
  void hideDropFeedback();
  // Null until the first highlight; owned by the window.
  DropHighlight* dropHighlight() const { return dropHighlight_; }

 private:
  QWidget& window_;
  DropHighlight* dropHighlight_ = nullptr;
};

}  // namespace qv::app
