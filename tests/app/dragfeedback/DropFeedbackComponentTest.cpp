// The drop highlight over a stand-in window, told through the window's events: an answer that accepts
// shows it over its area in the window's coordinates, with the pane's split zones; one that refuses or
// has no area hides it.

#include <QWidget>

#include <gtest/gtest.h>

#include "app/dragfeedback/DropFeedbackComponent.h"
#include "app/dragfeedback/DropHighlight.h"
#include "app/framehost/events/FrameEvents.h"
#include "support/window/FrameServicesStandIn.h"

namespace qv::app {
namespace {

TEST(DropFeedbackComponentTest, AnAcceptingAnswerShowsItsAreaAndAnyOtherHidesIt) {
  QWidget window;
  window.setGeometry(100, 80, 400, 300);
  window.show();
  test::FrameServicesStandIn standIn;
  DropFeedbackComponent feedback(standIn.services({.window = &window}));
  FrameEvents events;
  feedback.subscribe(events);
  EXPECT_EQ(feedback.dropHighlight(), nullptr);
  events.dropEnded.notify();  // nothing shown yet: nothing to hide

  DragAnswer answer;
  answer.accepts = true;
  const QPoint origin = window.mapToGlobal(QPoint(0, 0));
  answer.highlight = QRect(origin + QPoint(10, 20), QSize(50, 40));
  answer.marker =
      DropZoneFrame{QRect(origin + QPoint(5, 5), QSize(200, 100)), true, false, TabPlacement::Into};
  events.dropAnswered.notify(answer);
  DropHighlight* highlight = feedback.dropHighlight();
  ASSERT_NE(highlight, nullptr);
  EXPECT_EQ(highlight->parentWidget(), &window);
  EXPECT_TRUE(highlight->isVisible());
  EXPECT_EQ(highlight->target(), QRect(10, 20, 50, 40));
  ASSERT_TRUE(highlight->splitHint().has_value());
  EXPECT_EQ(highlight->splitHint()->rect, QRect(5, 5, 200, 100));
  EXPECT_TRUE(highlight->splitHint()->narrowHorizontally);

  answer.accepts = false;
  events.dropAnswered.notify(answer);
  EXPECT_FALSE(highlight->isVisible());

  answer.accepts = true;
  events.dropAnswered.notify(answer);
  EXPECT_TRUE(highlight->isVisible());
  answer.highlight.reset();
  events.dropAnswered.notify(answer);
  EXPECT_FALSE(highlight->isVisible());
  EXPECT_EQ(feedback.dropHighlight(), highlight) << "one highlight, made once";
}

}  // namespace
}  // namespace qv::app
