#include "app/toolpanel/CCenterPane.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

class CenterPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::currentTheme().apply(false, 96);
    pane = std::make_unique<CCenterPane>();
    documents = new QWidget;
    panel = new QWidget;
    pane->setWorkspaceView(documents);
    pane->setPanel(panel);
  }

  void place(QSize size, CCenterPane::PanelState state) {
    pane->resize(size);
    pane->setPanelState(state);
    pane->layoutChildren();
  }

  std::unique_ptr<CCenterPane> pane;
  QWidget* documents = nullptr;
  QWidget* panel = nullptr;
};

TEST_F(CenterPaneTest, TheNormalPanelKeepsBetweenNinetyPixelsAndAllButTheDocumentsShare) {
  struct Case {
    int paneHeight;
    std::int32_t stored;
    int panelHeight;
  };
  const Case cases[] = {
      {600, 240, 240}, {300, 240, 175},  // 300 - 5 - 120
      {300, 60, 90},   {150, 240, 90},   // at least min(145, 90), at most max(90, 25)
      {60, 240, 55},                     // the panel cannot have more than there is
  };
  for (const Case& c : cases) {
    place(QSize(800, c.paneHeight), {true, c.stored, false, false});
    const int documentHeight = c.paneHeight - 5 - c.panelHeight;
    EXPECT_EQ(panel->geometry(), QRect(0, documentHeight + 5, 800, c.panelHeight)) << c.paneHeight;
    EXPECT_EQ(documents->geometry(), QRect(0, 0, 800, std::max(0, documentHeight))) << c.paneHeight;
    EXPECT_EQ(pane->splitterRect(), QRect(0, documentHeight, 800, 5)) << c.paneHeight;
  }
}

TEST_F(CenterPaneTest, HiddenMaximizedAndCollapsedPanelsPlaceTheDocumentsAccordingly) {
  place(QSize(800, 500), {false, 240, false, false});
  EXPECT_TRUE(panel->isHidden());
  EXPECT_EQ(documents->geometry(), QRect(0, 0, 800, 500));
  EXPECT_TRUE(pane->splitterRect().isEmpty());

  place(QSize(800, 500), {true, 240, true, false});
  EXPECT_TRUE(documents->isHidden());
  EXPECT_EQ(panel->geometry(), QRect(0, 0, 800, 500));

  // Folded to its 32 px header and one pixel more.
  place(QSize(800, 500), {true, 240, false, true});
  EXPECT_FALSE(documents->isHidden());
  EXPECT_EQ(panel->geometry(), QRect(0, 467, 800, 33));
  EXPECT_EQ(documents->geometry(), QRect(0, 0, 800, 467));
  EXPECT_TRUE(pane->splitterRect().isEmpty());
}

TEST_F(CenterPaneTest, DraggingTheSplitterReportsTheNewHeightAndPaintsIt) {
  place(QSize(800, 600), {true, 240, false, false});
  std::optional<std::int32_t> reported;
  pane->onSplitterDragEnd = [&](std::int32_t height) { reported = height; };
  const QPoint grab = pane->splitterRect().center();
  QTest::mousePress(pane.get(), Qt::LeftButton, {}, grab);
  EXPECT_TRUE(pane->dragging());
  QMouseEvent move(QEvent::MouseMove, QPointF(grab.x(), grab.y() - 60), QPointF(pane->mapToGlobal(grab)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(pane.get(), &move);
  QTest::mouseRelease(pane.get(), Qt::LeftButton, {}, QPoint(grab.x(), grab.y() - 60));
  ASSERT_TRUE(reported.has_value());
  EXPECT_EQ(*reported, 300);
  EXPECT_EQ(panel->height(), 300);
  EXPECT_FALSE(pane->dragging());

  const ui::Theme& theme = ui::currentTheme();
  documents->hide();  // so that the pane's own painting shows where the documents were
  const QImage image = pane->grab().toImage();
  EXPECT_EQ(image.pixelColor(10, pane->splitterRect().top() + 2), theme.panel);
  EXPECT_EQ(image.pixelColor(10, 10), theme.window);
}

}  // namespace
}  // namespace qv::app
