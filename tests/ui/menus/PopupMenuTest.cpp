/*
 * Checks popup menus from the splitting of an item's text, through tracking and theming, to the
 * painting of a single item. The tracking tests queue a key press with whenMenuOpens, then call
 * trackPopupMenu and compare its result with the commands the owner collected. The theming tests
 * tell a painted menu from a native one by whether its style is still the application's. The
 * current theme is shared state, so the dark tests set it before they prepare, track or paint.
 */
#include "ui/menus/PopupMenu.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/text/utf/Utf.h"
#include "ui/CommandSink.h"
#include "ui/MenuDriver.h"
#include "ui/base/CommandEvent.h"
#include "ui/menus/MenuItemData.h"
#include "ui/menus/MenuThemeStyle.h"
#include "ui/theme/Theme.h"

namespace qv::ui {
namespace {

using test::whenMenuOpens;

// Puts the light theme at 96 dpi back after each test, since a dark theme left behind would change
// what the next test sees.
class PopupMenuTest : public ::testing::Test {
 protected:
  void TearDown() override { currentTheme().apply(false, 96); }
};

TEST(MenuItemDataTest, TextShortcutAndMnemonic) {
  struct Case {
    std::u16string_view item;
    std::u16string_view text;
    std::u16string_view shortcut;
    char16_t mnemonic;
  };
  // The text ends at the first tab, so "F3\tx" stays whole as a shortcut. "&&" is a literal
  // ampersand: in "A&&&B" the first two make one and the third marks B, giving 'b' in lower case.
  // With nothing left to mark, the mnemonic is 0.
  const Case cases[] = {
      {u"&Open\tCtrl+O", u"&Open", u"Ctrl+O", u'o'},
      {u"Save &As", u"Save &As", u"", u'a'},
      {u"Find && Replace", u"Find && Replace", u"", 0},
      {u"A&&&B\tF3\tx", u"A&&&B", u"F3\tx", u'b'},
      {u"Trailing&", u"Trailing&", u"", 0},
  };
  for (const Case& c : cases) {
    const MenuItemData data = splitMenuItemText(c.item);
    EXPECT_EQ(data.text, c.text) << utf16ToUtf8(c.item);
    EXPECT_EQ(data.shortcut, c.shortcut) << utf16ToUtf8(c.item);
    EXPECT_EQ(data.mnemonic(), c.mnemonic) << utf16ToUtf8(c.item);
  }
  // Each ampersand is doubled, also those already in pairs: "&&" becomes "&&&&", which a menu
  // shows as two.
  EXPECT_EQ(escapeMenuText(u"R&D && more"), u"R&&D &&&& more");
}

TEST_F(PopupMenuTest, DarkMenuSendsTheChosenCommandToTheOwner) {
  currentTheme().apply(true, 96);
  test::CommandSink owner;
  QMenu menu;
  addMenuCommand(menu, 7, u"&Open\tCtrl+O");
  addMenuCommand(menu, 9, u"&Close");
  QColor background;
  // Queued before the tracking starts, because trackPopupMenu returns only once the menu has
  // closed.
  whenMenuOpens([&](QMenu& open) {
    // Sampled while the menu is open, as the themed look is gone after tracking.
    background = open.grab().toImage().pixelColor(open.width() / 2, open.height() - 3);
    QTest::keyClick(&open, Qt::Key_C, Qt::ShiftModifier);  // a mnemonic in either case runs its item
  });
  EXPECT_EQ(trackPopupMenu(menu, 0, 100, 100, &owner), 9);
  EXPECT_EQ(owner.commands, std::vector<int>{9});
  EXPECT_EQ(background, currentTheme().menu);
  EXPECT_EQ(menu.style(), QApplication::style()) << "the themed look is released after tracking";
}

// With kTrackReturnCommand the chosen id is the result alone; without it the owner is sent the
// command as well.
TEST_F(PopupMenuTest, ReturnCommandOnlyReturnsIt) {
  test::CommandSink owner;
  QMenu menu;
  addMenuCommand(menu, 3, u"&Open");
  whenMenuOpens([](QMenu& open) { QTest::keyClick(&open, Qt::Key_O); });
  EXPECT_EQ(trackPopupMenu(menu, kTrackReturnCommand, 50, 50, &owner), 3);
  EXPECT_TRUE(owner.commands.empty());
}

TEST_F(PopupMenuTest, DismissedMenuChoosesNothing) {
  test::CommandSink owner;
  QMenu menu;
  addMenuCommand(menu, 3, u"&Open");
  whenMenuOpens([](QMenu& open) { QTest::keyClick(&open, Qt::Key_Escape); });
  // 0 means nothing was chosen, so a command with the id 0 could not be told from a dismissal.
  EXPECT_EQ(trackPopupMenu(menu, 0, 50, 50, &owner), 0);
  EXPECT_TRUE(owner.commands.empty());
}

TEST_F(PopupMenuTest, ShellCommandMenusStayNative) {
  currentTheme().apply(true, 96);
  // Called twice on purpose: a repeated call must not change the outcome.
  keepShellMenuNative();
  keepShellMenuNative();
  QMenu shell;
  addMenuCommand(shell, 1, u"Open");
  // One command in the shell's range keeps the whole menu native. Id 1 lies outside it, since the
  // outer menu holds that id too and is still painted.
  addMenuCommand(shell, 32767, u"Loading...");
  QMenu outer;
  addMenuCommand(outer, 1, u"Open");
  QMenu* sub = outer.addMenu(QStringLiteral("Sub"));
  addMenuCommand(*sub, 5000, u"Shell verb");
  outer.actions().back()->setData(32767);  // the submenu's own item lies in the range: still painted

  prepareMenuForTheme(&shell);
  prepareMenuForTheme(&outer);
  EXPECT_EQ(shell.style(), QApplication::style());
  EXPECT_NE(outer.style(), QApplication::style());
  EXPECT_EQ(sub->style(), QApplication::style()) << "its own command lies in the range";
  releaseMenuTheme(&outer);
  releaseMenuTheme(&shell);
  EXPECT_EQ(outer.style(), QApplication::style());
}

TEST_F(PopupMenuTest, LightThemeTurnsAPreparedMenuBack) {
  currentTheme().apply(true, 96);
  QMenu menu;
  QMenu* sub = menu.addMenu(QStringLiteral("More"));
  addMenuCommand(*sub, 2, u"Two");
  prepareMenuForTheme(&menu);
  EXPECT_NE(sub->style(), QApplication::style());
  currentTheme().apply(false, 96);
  // Preparing again under the light theme must also undo the submenu's style, without a call to
  // releaseMenuTheme.
  prepareMenuForTheme(&menu);
  EXPECT_EQ(menu.style(), QApplication::style());
  EXPECT_EQ(sub->style(), QApplication::style());
}

// Takes the option by value, so the rectangle set here does not reach the caller's item. The
// magenta ground shows up wherever drawMenuItem leaves a pixel unpainted.
QImage paintItem(QStyleOptionMenuItem item, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::magenta);
  item.rect = QRect(QPoint(0, 0), size);
  QPainter painter(&image);
  drawMenuItem(painter, item, true);
  return image;
}

TEST_F(PopupMenuTest, ItemPainting) {
  currentTheme().apply(true, 96);
  const Theme& theme = currentTheme();
  QStyleOptionMenuItem item;
  item.menuItemType = QStyleOptionMenuItem::Normal;
  item.text = QStringLiteral("&Open\tCtrl+O");
  item.state = QStyle::State_Enabled | QStyle::State_Selected;
  const QSize size = measureMenuItem(item);
  EXPECT_GE(size.height(), 24);
  EXPECT_GT(size.width(), 28 + 24 + 28);
  EXPECT_EQ(paintItem(item, size).pixelColor(2, 2), theme.menuHot);

  item.state = QStyle::State_Selected;  // disabled under the mouse
  EXPECT_EQ(paintItem(item, size).pixelColor(2, 2), theme.menu);

  // The separator is 7 px high with its line on the middle row, 3. The line starts to the right of
  // x = 4, where the menu's own colour still shows.
  QStyleOptionMenuItem separator;
  separator.menuItemType = QStyleOptionMenuItem::Separator;
  separator.state = QStyle::State_Enabled;
  EXPECT_EQ(measureMenuItem(separator).height(), 7);
  const QImage line = paintItem(separator, QSize(100, 7));
  EXPECT_EQ(line.pixelColor(50, 3), theme.border);
  EXPECT_EQ(line.pixelColor(4, 3), theme.menu);
  EXPECT_EQ(line.pixelColor(50, 1), theme.menu);

  QStyleOptionMenuItem checked = item;
  checked.state = QStyle::State_Enabled;
  checked.checkType = QStyleOptionMenuItem::NonExclusive;
  checked.checked = true;
  const QImage withCheck = paintItem(checked, size);
  checked.checked = false;
  const QImage withoutCheck = paintItem(checked, size);
  // Both images come from the same item and differ only in the checked flag, so a difference in
  // the left 28 px can only be the check mark.
  EXPECT_NE(withCheck.copy(0, 0, 28, size.height()), withoutCheck.copy(0, 0, 28, size.height()));
}

}  // namespace
}  // namespace qv::ui
