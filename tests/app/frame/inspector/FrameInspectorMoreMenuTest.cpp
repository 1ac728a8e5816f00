// The Inspector's "..." menu of a real window: Open Containing Folder hands the file's folder to the
// desktop, and is grayed with the reason where nothing can (the tab's menu too); File Properties shows
// what the system records of the file. Also the font of the Inspector's name line.

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/frame/support/TabMenuChoice.h"
#include "app/framehost/peers/IInspectorRefresh.h"
#include "app/status/StatusComponent.h"
#include "app/views/inspector/CInspectorPanel.h"
#include "app/views/inspector/CInspectorView.h"
#include "app/views/inspector/InspectorFonts.h"
#include "core/text/utf/Utf.h"
#include "os/integration/ShellOpen.h"
#include "support/files/TempFolder.h"
#include "support/window/ModalAnswers.h"
#include "support/window/QtWaitFor.h"
#include "ui/base/QtText.h"
#include "ui/iconbutton/CIconButton.h"
#include "ui/icons/Glyph.h"
#include "ui/menus/PopupMenu.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

// The full tooltip both menus must show, compared word for word; the adjacent literals join into
// one sentence.
constexpr std::u16string_view kNoFileManager =
    u"No file manager can be opened: xdg-open is not installed and no file manager answers on the session "
    u"bus";

// Nothing to open a folder with while it lives: no opener, no xdg-open on PATH, no session bus.
class NoDesktopOpener {
 public:
  // setShellOpener returns the opener it replaces, which is kept for the destructor. The
  // environment values are copied into strings before setenv runs, because a pointer from getenv
  // may not survive a change to the variable.
  explicit NoDesktopOpener(const std::string& emptyFolder) : opener_(setShellOpener({})) {
    const char* path = std::getenv("PATH");
    path_ = path != nullptr ? path : "";
    if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS")) bus_ = bus;
    ::setenv("PATH", emptyFolder.c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  }
  ~NoDesktopOpener() {
    ::setenv("PATH", path_.c_str(), 1);
    // The optional tells a variable that was not set from one that was empty, so an unset bus
    // address is removed again instead of being left as text.
    if (bus_)
      ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_->c_str(), 1);
    else
      ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setShellOpener(std::move(opener_));
  }
  // A copy would put the opener and the environment back a second time, possibly while another
  // override is in force.
  NoDesktopOpener(const NoDesktopOpener&) = delete;
  NoDesktopOpener& operator=(const NoDesktopOpener&) = delete;

 private:
  ShellOpener opener_;
  std::string path_;
  std::optional<std::string> bus_;
};

// A shown window with its Inspector expanded, so that the header buttons can be clicked. The log
// is in a subfolder, which lets a test tell the file's own folder from the root of the temporary
// one.
class FrameInspectorMoreMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start.settings.window.inspector = true;
    start.settings.window.inspectorCollapsed = false;
    std::filesystem::create_directories(folder.path("logs"));
    logPath = folder.write("logs/app.log", "service started\n");
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
    test::openFileInFrame(*frame, logPath);
    ASSERT_NE(frame->activeDocument(), nullptr);
    // Brings the Inspector up to date with the opened file before a test uses its buttons.
    test::peerOf<IInspectorRefresh>(*frame).refreshActiveViewState();
  }

  // What a menu item showed, copied out so that a test can check it after the menu is gone.
  struct Item {
    bool enabled = false;
    QString tooltip;
  };

  // Opens the "..." menu with its button; the item of that text is chosen when `choose` and enabled.
  std::optional<Item> moreMenuItem(const QString& text, bool choose) {
    CInspectorView* view = test::panelOf<CInspectorPanel>(*frame)->view();
    std::optional<Item> found;
    // Stands in for showing the menu: it gets the filled menu and returns the chosen command, or 0
    // for none. The text must match exactly, including the "&" of the shortcut letter.
    view->menuRunner = [&](QMenu& menu, QPoint) {
      for (const QAction* action : menu.actions()) {
        if (action->text() != text) continue;
        found = Item{action->isEnabled(), action->toolTip()};
        return choose ? ui::menuCommandOf(action) : 0;
      }
      return 0;
    };
    ui::CIconButton* more = view->button(CInspectorView::kMoreButton);
    EXPECT_TRUE(more->isVisible());
    QTest::mouseClick(more, Qt::LeftButton);
    // The runner refers to locals of this call, so it must not stay on the view after the return.
    view->menuRunner = nullptr;
    return found;
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::string logPath;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameInspectorMoreMenuTest, OpenContainingFolderHandsTheFilesFolderToTheDesktop) {
  std::u16string opened;
  // Records the target instead of opening anything, and keeps the previous opener to put back.
  const ShellOpener kept = setShellOpener([&](std::u16string_view target) {
    opened = target;
    return Checked<void>();
  });
  const std::optional<Item> item = moreMenuItem(QStringLiteral("Open Containing &Folder"), true);
  ASSERT_TRUE(item.has_value());
  EXPECT_TRUE(item->enabled);
  EXPECT_EQ(opened, folder.wide("logs"));
  EXPECT_NE(frame->components().status_->statusText(), u"This command is not available yet.");

  // Must come before NoDesktopOpener, which saves the opener in force and restores it at its end;
  // otherwise it would bring back the recorder, which refers to this test's `opened`.
  setShellOpener(kept);

  // Without anything to open it with (no xdg-open, no session bus), the item is grayed and says why.
  std::optional<Item> grayed;
  {
    // The folder "no-programs" is never created, so a search of PATH finds no program. The block's
    // end restores the environment before the checks.
    const NoDesktopOpener none(folder.path("no-programs"));
    grayed = moreMenuItem(QStringLiteral("Open Containing &Folder"), true);
  }
  ASSERT_TRUE(grayed.has_value());
  EXPECT_FALSE(grayed->enabled);
  EXPECT_EQ(grayed->tooltip, ui::toQString(kNoFileManager));
}

// The tab's menu says the same: no tooltip while a folder can be opened, the reason while none can.
TEST_F(FrameInspectorMoreMenuTest, TheTabMenuGraysOpenContainingFolderWithTheReason) {
  // Reads the item from the tab's menu without choosing it. The menu is closed whether or not the
  // item was found, and an empty result means it was missing.
  const auto tabMenuItem = [this] {
    std::optional<Item> found;
    bool seen = false;
    ui::test::whenMenuOpens([&](QMenu& menu) {
      for (const QAction* action : menu.actions())
        if (action->text() == QStringLiteral("Open Containing &Folder"))
          found = Item{action->isEnabled(), action->toolTip()};
      seen = true;
      menu.close();
    });
    CDocTabStrip& strip = test::firstTabStrip(*frame);
    EXPECT_FALSE(strip.tabRects().empty());
    if (!strip.tabRects().empty())
      QTest::mouseClick(&strip, Qt::RightButton, Qt::NoModifier, strip.tabRects().front().center());
    EXPECT_TRUE(test::waitForQtCondition([&] { return seen; }));
    return found;
  };
  const std::optional<Item> openable = tabMenuItem();
  ASSERT_TRUE(openable.has_value());
  EXPECT_TRUE(openable->enabled);
  // Compared with the reason rather than with an empty string, because QAction falls back to its
  // own text when no tooltip is set.
  EXPECT_NE(openable->tooltip, ui::toQString(kNoFileManager));

  std::optional<Item> grayed;
  {
    const NoDesktopOpener none(folder.path("no-programs"));
    grayed = tabMenuItem();
  }
  ASSERT_TRUE(grayed.has_value());
  EXPECT_FALSE(grayed->enabled);
  EXPECT_EQ(grayed->tooltip, ui::toQString(kNoFileManager));
}

TEST_F(FrameInspectorMoreMenuTest, FilePropertiesShowsWhatTheSystemRecordsOfTheFile) {
  std::map<QString, QString> shown;
  QString title;
  // Set up before the menu is opened, because the dialog is modal and has to be answered while the
  // menu's command is still running.
  test::ModalAnswers answers({[&](QWidget& dialog) {
    title = dialog.windowTitle();
    // Pairs each caption with its value through the label's buddy; labels without a buddy, or
    // whose buddy is not a label, are passed over.
    for (const QLabel* label : dialog.findChildren<QLabel*>())
      if (QWidget* value = label->buddy(); value != nullptr)
        if (const auto* text = qobject_cast<QLabel*>(value)) shown[label->text()] = text->text();
    QTest::keyClick(&dialog, Qt::Key_Escape);
  }});
  const std::optional<Item> item = moreMenuItem(QStringLiteral("File P&roperties"), true);
  ASSERT_TRUE(item.has_value());
  EXPECT_TRUE(item->enabled);
  // Shows that the dialog really opened and used the answer.
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_EQ(title, QStringLiteral("app.log Properties"));
  EXPECT_EQ(shown[QStringLiteral("Name:")], QStringLiteral("app.log"));
  EXPECT_EQ(shown[QStringLiteral("Folder:")], ui::toQString(folder.wide("logs")));
  EXPECT_EQ(shown[QStringLiteral("Type:")], QStringLiteral("Regular file"));
  // "service started" is 15 characters, and the line break makes 16 bytes.
  EXPECT_EQ(shown[QStringLiteral("Size:")], QStringLiteral("16 B (16 bytes)"));
  // The leading "-" marks a regular file and "rw" its owner's rights; the rest depends on the
  // umask and is left open.
  EXPECT_TRUE(shown[QStringLiteral("Permissions:")].startsWith(QStringLiteral("-rw")))
      << shown[QStringLiteral("Permissions:")].toStdString();
  EXPECT_FALSE(shown[QStringLiteral("Modified:")].isEmpty());
}

// The file name is the bold font grown by three tenths in whole pixels (a 12-pixel bold font gives 15).
TEST_F(FrameInspectorMoreMenuTest, TheInspectorsNameLineIsTheBoldFontTimesThirteenTenths) {
  const ui::Theme& theme = ui::currentTheme();
  ASSERT_TRUE(theme.uiBoldFont);
  const int bold = theme.uiBoldFont->pixelSize();
  // A font sized in points reports -1 pixels, which would make the calculation below meaningless.
  ASSERT_GT(bold, 0);
  CInspectorView* view = test::panelOf<CInspectorPanel>(*frame)->view();
  ASSERT_TRUE(view->isVisible());
  // Multiplied before dividing, so whole numbers round down only once: 12 * 13 = 156, and 156 / 10
  // = 15. Dividing first would give a factor of 1.
  EXPECT_EQ(InspectorFonts::current(*view).title.pixelSize(), bold * 13 / 10);
  EXPECT_EQ(InspectorFonts::current(*view).title.weight(), theme.uiBoldFont->weight());
}

// The header's first button pauses and resumes the tab; its caption and symbol follow, and a narrow
// Inspector shows the symbols alone.
TEST_F(FrameInspectorMoreMenuTest, ThePauseButtonSwitchesTheTabAndItsCaptionFollows) {
  CInspectorView* view = test::panelOf<CInspectorPanel>(*frame)->view();
  ui::CIconButton* pause = view->button(CInspectorView::kPauseButton);
  ASSERT_TRUE(view->model().live);
  EXPECT_EQ(pause->text(), u"Pause");
  QTest::mouseClick(pause, Qt::LeftButton);
  ASSERT_TRUE(test::waitForQtCondition([&] { return !view->model().live; }));
  // The caption names what the next click does, not the present state: a paused tab offers "Go
  // Live".
  EXPECT_EQ(pause->text(), u"Go Live");
  EXPECT_EQ(pause->glyph(), ui::kGlyphPlay);
  EXPECT_EQ(pause->tooltip(), u"Follow the end of the file (F5)");
  // Only the width changes. At 150 the caption goes and the button shrinks to its scaled symbol
  // size; at 400 the caption is back, still "Go Live", because resizing does not resume the tab.
  view->resize(150, view->height());
  EXPECT_TRUE(pause->text().empty());
  EXPECT_EQ(pause->width(), ui::currentTheme().scale(32));
  view->resize(400, view->height());
  EXPECT_EQ(pause->text(), u"Go Live");
  QTest::mouseClick(pause, Qt::LeftButton);
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->model().live; }));
  EXPECT_EQ(pause->text(), u"Pause");
  EXPECT_EQ(pause->glyph(), ui::kGlyphPause);
}

}  // namespace
}  // namespace qv::app
