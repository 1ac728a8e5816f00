// The message dialog: where its parts go at 96 and 144 dpi, and which button and check box state it
// answers with when closed by a button, Esc or an unknown command.

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "ui/dialogs/MessageDlg.h"
#include "ui/theme/Theme.h"

namespace qv::ui {
namespace {

// Paragraphs are 18 px a line, 50 characters a line; captions 7 px a character.
MessageDlgMetrics fakeMetrics() {
  MessageDlgMetrics metrics;
  metrics.paragraphHeight = [](std::u16string_view text, bool, int) {
    // Integer division rounds up to whole lines: 60 characters give (60 + 49) / 50 = 2 lines, so
    // 36 px. An empty text takes no height.
    return text.empty() ? 0 : 18 * static_cast<int>((text.size() + 49) / 50);
  };
  metrics.captionWidth = [](std::u16string_view caption) { return 7 * static_cast<int>(caption.size()); };
  return metrics;
}

// Leaves addCancel at its default, so a layout gets a Cancel button after the ones listed here.
MessageDlgOptions withButtons(std::vector<MessageDlgButton> buttons) {
  MessageDlgOptions options;
  options.buttons = std::move(buttons);
  return options;
}

TEST(MessageDlgLayoutTest, ParagraphsIconAndCheckBoxStackDownTheTextColumn) {
  MessageDlgOptions options = withButtons({{kIdOk, u"OK"}});
  options.icon = 2;
  options.heading = u"Heading";
  options.text = std::u16string(60, u'x');  // two lines
  options.checkboxText = u"&Remember my choice";
  const MessageDlgLayout layout = layoutMessageDlg(options, 96, fakeMetrics());
  EXPECT_EQ(layout.icon, QRect(16, 16, 32, 32));
  // The text column starts after the 16 margin, the 32 icon and a gap of 12: 60. It is 380 wide.
  EXPECT_EQ(layout.heading, QRect(60, 16, 380, 18));
  // Below the heading with a gap of 6: 16 + 18 + 6 = 40. The check box follows 14 below the body:
  // 40 + 36 + 14 = 90.
  EXPECT_EQ(layout.body, QRect(60, 40, 380, 36));
  EXPECT_EQ(layout.checkbox, QRect(60, 90, 380, 20));
  ASSERT_EQ(layout.buttons.size(), 2u);  // OK, then Cancel
  // Width is 60 + 380 + 16 = 456. The buttons start 20 below the check box, at 130, and 130 + 26 +
  // 16 gives 172.
  EXPECT_EQ(layout.client, QSize(456, 172));
  // The row is right-aligned: two buttons of 84 and a gap of 8 make 176, so the first starts at
  // 264.
  EXPECT_EQ(layout.buttons[0].second, QRect(456 - 176 - 16, 130, 84, 26));
  EXPECT_EQ(layout.buttons[1], std::make_pair(kIdCancel, QRect(456 - 84 - 16, 130, 84, 26)));
}

TEST(MessageDlgLayoutTest, EmptyTextsAndShortTextsKeepTheButtonsBelowTheIcon) {
  MessageDlgOptions bare = withButtons({{kIdOk, u"OK"}});
  bare.addCancel = false;
  const MessageDlgLayout noIcon = layoutMessageDlg(bare, 96, fakeMetrics());
  EXPECT_TRUE(noIcon.heading.isEmpty());
  EXPECT_TRUE(noIcon.body.isEmpty());
  // With no icon and no text, just the margin and the gap above the buttons remain.
  EXPECT_EQ(noIcon.buttons.at(0).second.top(), 16 + 20);

  bare.icon = 1;
  bare.text = u"Short";
  const MessageDlgLayout shortText = layoutMessageDlg(bare, 96, fakeMetrics());
  // The text is 18 high and the icon 32, so the taller icon decides where the buttons go.
  EXPECT_EQ(shortText.buttons.at(0).second.top(), 16 + 32 + 20);
}

TEST(MessageDlgLayoutTest, WideCaptionsWidenButtonsAndTheDialog) {
  // 10 characters = 70 px of caption: 94 wide; "OK" stays at the 84 minimum.
  const MessageDlgLayout one =
      layoutMessageDlg(withButtons({{1001, u"0123456789"}, {kIdOk, u"OK"}}), 96, fakeMetrics());
  // The caption gets 24 px of padding in total: 70 + 24 = 94, while "OK" would need only 14 + 24 =
  // 38.
  EXPECT_EQ(one.buttons[0].second.width(), 94);
  EXPECT_EQ(one.buttons[1].second.width(), 84);
  // Without an icon the text column starts at the margin. The button row, 94 + 84 + 84 and two
  // gaps of 8, is 278 and fits within its 380.
  EXPECT_EQ(one.client.width(), 16 + 380 + 16);

  std::vector<MessageDlgButton> many;
  for (int i = 0; i < 5; ++i) many.push_back({1001 + i, std::u16string(20, u'w')});  // 164 each
  const MessageDlgLayout wide = layoutMessageDlg(withButtons(many), 96, fakeMetrics());
  // Five wide buttons, the added Cancel at its minimum and five gaps make 944, more than the text
  // column, so the row sets the dialog's width.
  const int row = 5 * 164 + 84 + 5 * 8;
  EXPECT_EQ(wide.client.width(), row + 32);
  EXPECT_EQ(wide.buttons.front().second.left(), 16);
}

TEST(MessageDlgLayoutTest, SizesScaleWithTheDpi) {
  MessageDlgOptions options = withButtons({});
  options.icon = 3;
  // At 144 dpi every length is 1.5 times its 96 dpi value: 16 becomes 24, 12 becomes 18 and 380
  // becomes 570. No button is listed, so the first one in the layout is the added Cancel.
  const MessageDlgLayout layout = layoutMessageDlg(options, 144, fakeMetrics());
  EXPECT_EQ(layout.icon, QRect(24, 24, 48, 48));
  EXPECT_EQ(layout.client.width(), 24 + 48 + 18 + 570 + 24);
  EXPECT_EQ(layout.buttons.at(0).second.height(), 39);
  EXPECT_EQ(layout.buttons.at(0).second.width(), 126);
}

// Runs the dialog and lets `act` answer it once it is up.
MessageDlgResult answered(const MessageDlgOptions& options, const std::function<void(CMessageDlg&)>& act) {
  // Must be queued before the call below, which blocks in the dialog's own event loop; the timer
  // fires inside that loop. That is also why capturing the arguments by reference works.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<CMessageDlg*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    act(*dialog);
  });
  return showMessageDlg(nullptr, options);
}

// A check box whose text is longer than the text column widens the dialog rather than being cut: it
// does not wrap. At 96, 144 and 192 dpi its whole text fits in it.
TEST(MessageDlgTest, ALongCheckBoxTextIsShownWhole) {
  for (const std::uint32_t dpi : {96u, 144u, 192u}) {
    // The dialog takes its dpi from the shared theme, so this has to come before it is built.
    currentTheme().apply(false, dpi);
    MessageDlgOptions options = withButtons({{kIdOk, u"OK"}});
    options.heading = u"Exit Varnek?";
    options.checkboxText =
        u"&Always exit when I close the window, and stop the monitoring, the alerts and the jobs without "
        u"asking";
    CMessageDlg dialog(nullptr, options);
    QCheckBox* box = dialog.checkBox();
    ASSERT_NE(box, nullptr);
    // The size hint is what the box needs to show its text unbroken.
    EXPECT_GE(box->width(), box->sizeHint().width()) << dpi;
    EXPECT_GE(box->height(), box->sizeHint().height()) << dpi;
    EXPECT_LE(box->geometry().right(), dialog.width()) << dpi;
  }
  // The theme is shared by the whole process, so later tests need it back at 96 dpi.
  currentTheme().apply(false, 96);
}

TEST(MessageDlgTest, ClosingAnswersWithTheButtonAndTheCheckBox) {
  MessageDlgOptions options = withButtons({{1001, u"&Use it"}, {1002, u"&Other"}});
  options.addCancel = false;
  options.defaultButton = 1002;
  MessageDlgResult result = answered(options, [](CMessageDlg& dialog) {
    EXPECT_TRUE(dialog.button(1002)->isDefault());
    EXPECT_EQ(dialog.button(kIdCancel), nullptr);
    // There is no Cancel button to press here, and Esc must still answer with the cancel id.
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  EXPECT_EQ(result.button, kIdCancel);

  result = answered(options, [](CMessageDlg& dialog) { dialog.button(1001)->click(); });
  EXPECT_EQ(result.button, 1001);
  EXPECT_FALSE(result.ticked);

  options.addCancel = true;
  options.checkboxText = u"&Do not ask again";
  result = answered(options, [](CMessageDlg& dialog) {
    dialog.checkBox()->click();
    dialog.button(kIdCancel)->click();
  });
  EXPECT_EQ(result.button, kIdCancel);
  // The tick is reported on Cancel too, so a caller has to look at the button before acting on it.
  EXPECT_TRUE(result.ticked);
}

TEST(MessageDlgTest, TheDialogFollowsTheDarkTheme) {
  const MessageDlgOptions options = withButtons({});
  currentTheme().apply(true, 96);
  // The colour is copied out while the dark theme is active; the light theme is then restored
  // before the comparison, which builds its own dark colours.
  const QColor dark = CMessageDlg(nullptr, options).palette().color(QPalette::Window);
  currentTheme().apply(false, 96);
  EXPECT_EQ(dark, themePalette(buildThemeColors(true)).color(QPalette::Window));
}

}  // namespace
}  // namespace qv::ui
