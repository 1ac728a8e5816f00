// Tooltips of the real window, whichever widget shows them: they wait half a second, a long tip
// wraps at 480 pixels without cutting a word too long for a line, and they turn dark with the theme.

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QToolTip>

#include <gtest/gtest.h>

#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/OpenFrameFixture.h"
#include "support/window/QtWaitFor.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

QLabel* shownTip() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* tip = qobject_cast<QLabel*>(window);
    if (tip != nullptr && window->windowType() == Qt::ToolTip && window->isVisible()) return tip;
  }
  return nullptr;
}

class FrameTooltipTest : public test::OpenFrameFixture {
 protected:
  void TearDown() override { QToolTip::hideText(); }

  // The tip showing `text` over the frame, once Qt has shown it.
  QLabel* showTip(const QString& text) {
    QToolTip::showText(frame->mapToGlobal(QPoint(40, 40)), text, frame.get());
    QLabel* tip = nullptr;
    test::waitForQtCondition([&] {
      tip = shownTip();
      return tip != nullptr && tip->text() == text;
    });
    return tip;
  }
};

TEST_F(FrameTooltipTest, TipsWaitHalfASecondAndWrapAtFourHundredEightyPixels) {
  frame->show();
  EXPECT_EQ(frame->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, frame.get()), 500);

  const QString sentence = QStringLiteral("The tab follows the newest file of the series; ").repeated(6);
  // A file name with no place to break a line.
  const QString path = QStringLiteral("averylongfilename").repeated(8) + QStringLiteral(".log");
  struct Case {
    const char* title;
    QString text;
    bool wraps;
  };
  const Case cases[] = {
      {"short", QStringLiteral("Follow the end of the file (F5)"), false},
      {"long sentence", sentence, true},
      {"long rich text", QStringLiteral("<b>Series</b> ") + sentence, true},
      {"word longer than a line, then words", path + QStringLiteral(" ") + sentence, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    QLabel* tip = showTip(c.text);
    ASSERT_NE(tip, nullptr);
    const int lineHeight = tip->fontMetrics().lineSpacing();
    EXPECT_EQ(tip->height() >= 2 * lineHeight, c.wraps) << tip->width() << "x" << tip->height();
    if (c.text.startsWith(path)) {
      // Never cut: the tip is as wide as the path.
      EXPECT_GE(tip->width(), tip->fontMetrics().horizontalAdvance(path));
    } else {
      EXPECT_LE(tip->width(), 480);
    }
    QToolTip::hideText();
    ASSERT_TRUE(test::waitForQtCondition([] { return shownTip() == nullptr; }));
  }
}

TEST_F(FrameTooltipTest, TipsTakeTheDarkThemesColours) {
  frame->dispatchCommand(cmd::kThemeDark);
  EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), ui::currentTheme().panel);
  EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipText), ui::currentTheme().text);
  frame->dispatchCommand(cmd::kThemeLight);
  EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase),
            QApplication::palette().color(QPalette::ToolTipBase));
}

}  // namespace
}  // namespace qv::app
