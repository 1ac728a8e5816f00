/*
 * Drives an icon button with simulated mouse and key input and checks the commands it sends, the
 * colours it picks, its width and its repaints. The fixture puts the button in a parent that
 * records commands, so a click can be followed from the input event to the id the parent receives.
 * Colours and widths are compared with the shared theme, which the fixture sets to light at 96 dpi
 * before building the button.
 */
#include "ui/iconbutton/CIconButton.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

#include "ui/CommandSink.h"
#include "ui/base/CommandEvent.h"
#include "ui/theme/Theme.h"

namespace qv::ui {
namespace {

class IconButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    currentTheme().apply(false, 96);
    parent.resize(200, 60);
    // The parent owns the button and deletes it, so the fixture keeps a plain pointer.
    button = new CIconButton(&parent, 77, 0xE711, u"Close");
    button->setGeometry(10, 10, 28, 28);
    parent.show();
  }

  test::CommandSink parent;
  CIconButton* button = nullptr;
};

TEST_F(IconButtonTest, ClickInsideReportsItsIdOnlyWhenReleasedOverIt) {
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(14, 14));
  EXPECT_EQ(parent.commands, std::vector<int>{77});
  QTest::mousePress(button, Qt::LeftButton, {}, QPoint(14, 14));
  // The button is 28 wide, so x = 60 is outside it. The release still goes to the button, which
  // must drop its pressed state without sending a second command.
  QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(60, 14));
  EXPECT_EQ(parent.commands.size(), 1u);
  EXPECT_FALSE(button->pressed());
}

TEST_F(IconButtonTest, DisabledNeverClicksByMouseOrKey) {
  button->setEnabled(false);
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(14, 14));
  QTest::keyClick(button, Qt::Key_Space);
  // A click made from code has to respect the disabled state as well.
  button->click();
  EXPECT_TRUE(parent.commands.empty());
  button->setEnabled(true);
  QTest::keyClick(button, Qt::Key_Return);
  QTest::keyClick(button, Qt::Key_Space);
  EXPECT_EQ(parent.commands, (std::vector<int>{77, 77}));
}

TEST_F(IconButtonTest, ColoursFollowTheStateAndTheParent) {
  const Theme& t = currentTheme();
  // Any other parent: window. A switched-on button pressed while the mouse has left shows hover.
  EXPECT_EQ(button->baseColor(), t.window);
  EXPECT_EQ(button->backgroundColor(), t.window);
  EXPECT_EQ(button->foregroundColor(), t.text);
  button->setHot(true);
  EXPECT_EQ(button->backgroundColor(), t.hover);
  EXPECT_EQ(button->foregroundColor(), t.accent);
  QTest::mousePress(button, Qt::LeftButton, {}, QPoint(14, 14));
  QTest::mouseMove(button, QPoint(14, 14));
  // Pressed wins over hover only while the mouse is over the button; moving to x = 80 below brings
  // back the hover colour although the mouse button is still down.
  EXPECT_EQ(button->backgroundColor(), t.pressed);
  QTest::mouseMove(button, QPoint(80, 14));
  EXPECT_EQ(button->backgroundColor(), t.hover);
  QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(80, 14));
  button->setEnabled(false);
  // The hot flag was never cleared, so this shows that the disabled state comes before it.
  EXPECT_EQ(button->backgroundColor(), t.window);
  EXPECT_EQ(button->foregroundColor(), t.textMuted);

  // The base colour follows the parent's object name and is looked up anew: renaming the parent
  // changes it at once. Without a parent it is the panel colour.
  parent.setObjectName(QStringLiteral("Varnek.TopChrome"));
  EXPECT_EQ(button->baseColor(), t.toolbar);
  parent.setObjectName(QStringLiteral("Varnek.PanelHeader"));
  EXPECT_EQ(button->baseColor(), t.panel);
  CIconButton orphan(nullptr, 1, 0xE711, u"");
  EXPECT_EQ(orphan.baseColor(), t.panel);
}

TEST_F(IconButtonTest, TooltipAndWidth) {
  EXPECT_EQ(button->toolTip(), QStringLiteral("Close"));
  button->setTooltip(u"Close this");
  EXPECT_EQ(button->toolTip(), QStringLiteral("Close this"));
  const Theme& t = currentTheme();
  EXPECT_EQ(measureControlWidth(*button), t.scale(28));
  CIconButton labelled(&parent, 2, 0xE768, u"", u"LIVE");
  EXPECT_TRUE(labelled.toolTip().isEmpty());
  // With no tooltip to name the button, the caption serves as its accessible name.
  EXPECT_EQ(labelled.accessibleName(), QStringLiteral("LIVE"));
  // A caption adds its own width and more than 6 px besides to the square icon button.
  EXPECT_GT(measureControlWidth(labelled), t.scale(28 + 6));
}

// Counts the paints a widget gets.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // Returning false lets the event go on to the widget, so counting does not stop the painting.
    return false;
  }
};

TEST_F(IconButtonTest, ANewCaptionRepaintsOnceAndTheSameCaptionNotAgain) {
  CIconButton labelled(&parent, 3, 0xE769, u"", u"Pause");
  labelled.setGeometry(40, 10, 100, 28);
  labelled.show();
  // Lets the paints caused by showing the button pass before the counter is installed, so it
  // starts from zero.
  QCoreApplication::processEvents();
  PaintCounter counter;
  labelled.installEventFilter(&counter);
  const int before = measureControlWidth(labelled);
  labelled.setText(u"Go Live");
  QCoreApplication::processEvents();
  EXPECT_EQ(counter.paints, 1);
  EXPECT_EQ(labelled.text(), u"Go Live");
  EXPECT_EQ(labelled.accessibleName(), QStringLiteral("Go Live"));
  EXPECT_GT(measureControlWidth(labelled), before);
  labelled.setText(u"Go Live");
  QCoreApplication::processEvents();
  // Setting an equal caption must not schedule a paint, so the count stays where it was.
  EXPECT_EQ(counter.paints, 1);
  // Clearing the caption brings the button back to the width of a plain icon.
  labelled.setText({});
  EXPECT_EQ(measureControlWidth(labelled), currentTheme().scale(28));
}

}  // namespace
}  // namespace qv::ui
