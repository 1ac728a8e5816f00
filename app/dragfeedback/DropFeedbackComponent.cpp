/*
 * Connects the drags' events to the overlay: an answer with an accepted area shows or moves it,
 * any other answer or the end of the drag hides it. The overlay is made once and then reused.
 */
#include "app/dragfeedback/DropFeedbackComponent.h"

#include <QWidget>

#include "app/dragfeedback/DropHighlight.h"
#include "app/framehost/events/FrameEvents.h"
#include "ui/theme/Theme.h"

namespace qv::app {

void DropFeedbackComponent::subscribe(FrameEvents& events) {
  events.dropAnswered.subscribe([this](const DragAnswer& answer) { showDropFeedback(answer); });
  events.dropEnded.subscribe([this] { hideDropFeedback(); });
}

void DropFeedbackComponent::showDropFeedback(const DragAnswer& answer) {
  if (!answer.accepts || !answer.highlight) {
    hideDropFeedback();
    return;
  }
  if (dropHighlight_ == nullptr) dropHighlight_ = new DropHighlight(&window_);
  std::optional<SplitHint> hint;
  // The answer's rectangles are in screen coordinates and the overlay wants the window's, so the
  // corner is mapped and the size carried over.
  if (answer.marker)
    hint = SplitHint{QRect(window_.mapFromGlobal(answer.marker->pane.topLeft()), answer.marker->pane.size()),
                     answer.marker->splitSideBySide, answer.marker->splitStacked};
  dropHighlight_->showOver(
      QRect(window_.mapFromGlobal(answer.highlight->topLeft()), answer.highlight->size()),
      ui::currentTheme().accent, hint);
}

void DropFeedbackComponent::hideDropFeedback() {
  if (dropHighlight_ != nullptr) dropHighlight_->hideHighlight();
}

}  // namespace qv::app
