// The Explorer panel in the real main frame: shown by its key, listing a folder on a worker, opening
// files by Enter and double-click, following the folder on disk, and browsing an archive.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "app/advancedsearch/CAdvancedSearchView.h"
#include "app/commands/CommandIds.h"
#include "app/explorer/CExplorerPanel.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/searchbuilder/CSearchBuilderPane.h"
#include "app/searches/SearchesComponent.h"
#include "app/status/StatusComponent.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/settings/Settings.h"
#include "core/text/utf/Utf.h"
#include "search/service/SearchService.h"
#include "sources/archive/ArchiveFixtures.h"
#include "sources/archive/ArchiveKind.h"
#include "support/window/QtWaitFor.h"
#include "ui/MenuDriver.h"
#include "ui/base/QtText.h"
#include "ui/iconbutton/CIconButton.h"
#include "ui/tabgroup/CTabGroupView.h"
#include "ui/theme/ReadableColour.h"
#include "ui/theme/Theme.h"
#include "workspace/drag/DragItem.h"
#include "workspace/explorer/FileList.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Each test gets its own shown frame and works on a folder of its own, driving the panel by keys,
// mouse and frame commands. Folders and archives are listed in the background, so a test waits for
// rows or status text before it reads them.
class ExplorerPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = test::makeShownFrame(start, data);
    ASSERT_NE(frame, nullptr);
    panel = test::panelOf<CExplorerPanel>(*frame);
    ASSERT_NE(panel, nullptr);
  }

  // Ctrl+B, as the user shows the panel; it is ready once its controls exist.
  void showPanel() {
    QTest::keyClick(frame.get(), Qt::Key_B, Qt::ControlModifier);
    ASSERT_TRUE(frame->settings().explorer.visible);
    // The controls do not exist until the panel is first shown, and the tree fills after that.
    // Tests that use tree(), list() or filterBox() therefore call this first.
    ASSERT_TRUE(test::waitForQtCondition(
        [&] { return panel->controlsReady() && panel->tree()->topLevelItemCount() > 0; }));
    ASSERT_TRUE(panel->isVisible());
  }

  // Goes through the frame's command handler instead of calling the panel. The call returns before
  // the rows have come, so callers wait on rowCount() or statusText().
  void showFolder(const std::u16string& path) {
    IpcCommand show;
    show.kind = IpcKind::ShowFolder;
    show.paths.push_back(path);
    frame->handleIpcCommand(show);
  }

  std::u16string nameAt(int row) const { return panel->cellText(row, 0); }

  // The point is in the coordinates of the list's viewport, so mouse and menu events built from it
  // must be sent to list->viewport() and not to the list itself.
  QPoint rowCentre(int row) const {
    return panel->list()->visualRect(panel->list()->model()->index(row, 0)).center();
  }

  // Members are destroyed in reverse order: declared before the frame, the folders outlive it and
  // are still on disk while it shuts down.
  test::TempFolder data;
  test::TempFolder logs;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
  // Found in the frame by SetUp and not owned here; it is valid only as long as the frame lives.
  CExplorerPanel* panel = nullptr;
};

// The panel's rows at 96 dpi: header 30, two rows of 28-pixel buttons 4 apart, the tree with its share of
// the room the rows leave, a 6-pixel band, the filter row, the list down to the 22-pixel status line.
TEST_F(ExplorerPanelTest, TheControlsLieOnTheirRowsAndTheTreeTakesItsShare) {
  showPanel();
  const int w = panel->width();
  const int h = panel->height();
  // Adds up to 98: header 30, gap 4, button row 28, gap 4, address row 28, gap 4. The address box
  // starts one row and one gap higher, at 66.
  const int treeTop = 30 + 4 + 28 + 4 + 28 + 4;
  // The width leaves a 4-pixel margin at either side, a 28-pixel button and the 4-pixel gap before
  // it: a panel 300 wide gives a box of 260. The filter box below is measured the same way.
  EXPECT_EQ(panel->addressBox()->geometry(), QRect(4, 30 + 4 + 28 + 4, w - 8 - 28 - 4, 28));
  // What the tree and the list share once the fixed rows are taken off. A panel 700 high leaves
  // 700 - 22 - 8 - 98 - 6 - 28 = 538.
  const int room = h - 22 - 2 * 4 - treeTop - 6 - 28;
  // The clamp below needs its lower bound of 70 to be no greater than room - 90, which holds from
  // 160 up; under that std::clamp has undefined behaviour.
  ASSERT_GE(room, 160);
  // The share is in thousandths: with a room of 538 and a share of 400 the tree gets 215 pixels.
  // It never falls below 70 and always leaves at least 90 of the room to the list.
  const int tree = std::clamp(room * frame->settings().explorer.treeShare / 1000, 70, room - 90);
  EXPECT_EQ(panel->tree()->geometry(), QRect(0, treeTop, w, tree));
  const int filterTop = treeTop + tree + 6 + 2;
  EXPECT_EQ(panel->filterBox()->geometry(), QRect(4, filterTop, w - 8 - 28 - 4, 28));
  EXPECT_EQ(panel->list()->geometry(), QRect(0, filterTop + 28 + 4, w, h - 22 - (filterTop + 28 + 4)));
  QLabel* status = panel->findChild<QLabel*>(QStringLiteral("ExplorerStatus"));
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->geometry(), QRect(6, h - 22, w - 8, 22));
}

// A stored sort column the list does not have sorts by name; size and modified are taken as stored.
TEST(ExplorerSortColumnTest, AnUnknownStoredColumnSortsByName) {
  // The values 0 to 2 name real columns, 3 is the first one past them and 7 lies further out, so
  // both the edge and a far value are tried.
  for (const auto& [stored, column] :
       {std::pair{0u, ListSortColumn::Name}, std::pair{1u, ListSortColumn::Size},
        std::pair{2u, ListSortColumn::Modified}, std::pair{3u, ListSortColumn::Name},
        std::pair{7u, ListSortColumn::Name}}) {
    // The stored column has to be in the start request before the frame is made, so each value
    // gets a frame of its own and the test does without the fixture, whose SetUp makes one from
    // default settings.
    WindowStartRequest start;
    start.settings.explorer.sortColumn = stored;
    test::TempFolder data;
    auto frame = test::makeShownFrame(start, data);
    ASSERT_NE(frame, nullptr);
    QTest::keyClick(frame.get(), Qt::Key_B, Qt::ControlModifier);  // the panel makes its controls
    CExplorerPanel* panel = test::panelOf<CExplorerPanel>(*frame);
    ASSERT_TRUE(test::waitForQtCondition([&] { return panel->controlsReady(); }));
    EXPECT_EQ(panel->list()->header()->sortIndicatorSection(), static_cast<int>(column)) << stored;
  }
}

TEST_F(ExplorerPanelTest, TheKeyShowsThePanelWhichListsAFolderAndOpensFilesByEnterAndDoubleClick) {
  EXPECT_FALSE(panel->isVisible());
  for (const char* name : {"b.log", "a10.log", "a2.log"}) logs.write(name, "line\n");
  // A folder beside the three files shows that the list holds files only: the row count stays 3
  // and the status says "3 files".
  std::filesystem::create_directory(logs.path("sub"));
  showPanel();

  showFolder(logs.wide());
  ASSERT_TRUE(test::waitForQtCondition([&] { return panel->rowCount() == 3; }))
      << toUtf8(panel->statusText());
  EXPECT_EQ(panel->currentFolder(), logs.wide());
  EXPECT_EQ(nameAt(0), u"a2.log");  // natural order: 2 before 10
  EXPECT_EQ(nameAt(1), u"a10.log");
  EXPECT_EQ(panel->statusText(), u"3 files");
  EXPECT_EQ(frame->settings().explorer.lastFolder, logs.wide());

  QTreeView* list = panel->list();
  list->setFocus();
  // Row 1 is a10.log in the sorted order. The session is looked up straight after the key, without
  // a wait, so opening a plain file has to be complete when the key event returns.
  list->setCurrentIndex(list->model()->index(1, 0));
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_NE(frame->workspace()->sessionByPath(logs.wide("a10.log")), nullptr);

  // The plain click makes row 2 current first, as the first press of a user's double-click does.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(2));
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowCentre(2));
  EXPECT_NE(frame->workspace()->sessionByPath(logs.wide("b.log")), nullptr);

  // Ctrl+B again hides it; the folder stays current.
  QTest::keyClick(frame.get(), Qt::Key_B, Qt::ControlModifier);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(panel->currentFolder(), logs.wide());
}

// Each group heading of the tree shows its glyph left of its text; Favorites' star in its own colour.
TEST_F(ExplorerPanelTest, GroupHeadingsShowTheirGlyphs) {
  showPanel();
  QTreeWidget* tree = panel->tree();
  QTreeWidgetItem* files = tree->topLevelItem(0);
  ASSERT_NE(files, nullptr);
  // The children 0 to 2 are dereferenced below, so a different count has to end the test here.
  ASSERT_EQ(files->childCount(), 3);
  // A view without an icon size of its own returns an invalid size, and a pixmap asked for with
  // that would be empty; 16 by 16 stands in for it.
  const auto pixmapOf = [&](QTreeWidgetItem* item) {
    return item->icon(0).pixmap(tree->iconSize().isValid() ? tree->iconSize() : QSize(16, 16)).toImage();
  };
  // Counts the pixels that are not fully transparent. A missing icon gives an empty image and so
  // 0, which fails the check for more than 4.
  const auto ink = [](const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 0;
    return count;
  };
  for (QTreeWidgetItem* heading :
       {files, files->child(0), files->child(1), files->child(2), tree->topLevelItem(1)}) {
    ASSERT_NE(heading, nullptr);
    EXPECT_GT(ink(pixmapOf(heading)), 4) << heading->text(0).toStdString();
  }
  const QImage star = pixmapOf(files->child(0));
  // One pixel of exactly the theme's warning colour is enough, because blended pixels at the
  // star's edges differ from it. Both loops stop at the first hit.
  bool starColour = false;
  for (int y = 0; y < star.height() && !starColour; ++y)
    for (int x = 0; x < star.width() && !starColour; ++x)
      starColour = QColor::fromRgba(star.pixel(x, y)) == ui::currentTheme().warning;
  EXPECT_TRUE(starColour);
}

// The status line under the list ("3 files") is read as easily as the list in either theme: its
// darkest and lightest pixels, as painted, differ as much as readable small text needs.
TEST_F(ExplorerPanelTest, TheStatusLineIsReadableInEitherTheme) {
  for (const char* name : {"a.log", "b.log", "c.log"}) logs.write(name, "line\n");
  showPanel();
  showFolder(logs.wide());
  ASSERT_TRUE(test::waitForQtCondition([&] { return panel->statusText() == u"3 files"; }));
  QLabel* status = panel->findChild<QLabel*>(QStringLiteral("ExplorerStatus"));
  ASSERT_NE(status, nullptr);
  for (const CommandId theme : {cmd::kThemeLight, cmd::kThemeDark}) {
    SCOPED_TRACE(theme == cmd::kThemeDark ? "dark" : "light");
    frame->dispatchCommand(theme);
    // Changing the theme can leave style and repaint events in the queue; they are delivered
    // before the pixels are taken.
    QCoreApplication::processEvents();
    // The panel is grabbed, not the label, so that the text is measured against the background
    // that really lies behind it. The label's geometry is already in the panel's coordinates.
    const QImage shot = panel->grab(status->geometry()).toImage();
    // Each starts at the far end of its range, so the first pixels replace it. A line painted in a
    // single colour ends with both equal, a ratio of 1, and fails.
    QColor darkest = Qt::white;
    QColor lightest = Qt::black;
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) {
        const QColor pixel = shot.pixelColor(x, y);
        if (pixel.lightnessF() < darkest.lightnessF()) darkest = pixel;
        if (pixel.lightnessF() > lightest.lightnessF()) lightest = pixel;
      }
    }
    EXPECT_GE(ui::contrastRatio(darkest, lightest), 4.5)
        << darkest.name().toStdString() << " on " << lightest.name().toStdString();
  }
  // ui::currentTheme() belongs to no single frame, so the dark theme could otherwise carry over
  // into tests that run later in the same process.
  frame->dispatchCommand(cmd::kThemeLight);
}

// Links are listed as what they lead to: a link to a folder is no file of the list, and a link to a
// file has that file's size, not the length of the name the link holds.
TEST_F(ExplorerPanelTest, LinksAreListedAsWhatTheyLeadTo) {
  logs.write("a.log", "line\n");
  logs.write("target", std::string(100, 'x'));
  std::filesystem::create_directory(logs.path("folder"));
  // The targets are relative names, resolved from the folder that holds the link, so the links
  // work wherever the temporary folder lies.
  std::filesystem::create_directory_symlink("folder", logs.path("to-folder"));
  std::filesystem::create_symlink("target", logs.path("to-file.log"));
  showPanel();
  showFolder(logs.wide());
  // Five things lie in the folder but only three rows are expected: "folder" and the link to it
  // are both left out.
  ASSERT_TRUE(test::waitForQtCondition([&] { return panel->rowCount() == 3; }))
      << toUtf8(panel->statusText());
  std::vector<std::u16string> names;
  for (int row = 0; row < panel->rowCount(); ++row) names.push_back(nameAt(row));
  EXPECT_EQ(names, (std::vector<std::u16string>{u"a.log", u"target", u"to-file.log"}));
  // The link itself holds "target", 6 characters long; 100 B is the size of the file it leads to.
  EXPECT_EQ(panel->cellText(2, 1), u"100 B");
}

TEST_F(ExplorerPanelTest, TheListFollowsTheFolderOnDiskAndKeepsItsSelection) {
  logs.write("one.log", "x");
  showPanel();
  showFolder(logs.wide());
  ASSERT_TRUE(test::waitForQtCondition([&] { return panel->rowCount() == 1; }));
  // With one row listed this selects just one.log. After the second file comes, a selection of
  // that single path shows that the new listing neither dropped nor widened it.
  panel->list()->selectAll();

  logs.write("two.log", "x");
  // Nothing asks the panel to list again, so the wait ends only if the panel notices the new file
  // on disk by itself.
  ASSERT_TRUE(test::waitForQtCondition([&] { return panel->rowCount() == 2; }))
      << toUtf8(panel->statusText());
  EXPECT_EQ(panel->selectedPaths(), std::vector<std::u16string>{logs.wide("one.log")});
}

// A folder larger than two first screens comes in two answers; the list ends with every row's size.
TEST_F(ExplorerPanelTest, AHugeFolderEndsWithEveryRowDescribed) {
  // Three times the first page puts the middle row beyond that page: were it 1000 rows, the folder
  // would hold 3000 files and the middle row, 1500, would come with the second answer.
  const int count = static_cast<int>(3 * kExplorerFirstPageRows);
  // The sizes run from 1 to 5 bytes with the number in the name, so a size shown on a neighbour's
  // row would be seen. File f1500.log, for example, has 1500 % 5 + 1 = 1 byte.
  for (int i = 0; i < count; ++i) logs.write("f" + std::to_string(i) + ".log", std::string(i % 5 + 1, 'x'));
  showPanel();
  showFolder(logs.wide());
  const int middle = count / 2;
  ASSERT_TRUE(test::waitForQtCondition([&] {
    // The count alone is not enough, since a row may be there before its size is; the size cell of
    // the middle row shows that the details have come too.
    return panel->rowCount() == count && !panel->cellText(middle, 1).empty();
  })) << toUtf8(panel->statusText());
  // Natural order sorts by the number in the name, so row n holds the file numbered n. Plain text
  // order would put f10.log before f2.log and break this.
  EXPECT_EQ(nameAt(middle), utf8ToUtf16("f" + std::to_string(middle) + ".log"));
  EXPECT_EQ(panel->cellText(middle, 1), utf8ToUtf16(std::to_string(middle % 5 + 1) + " B"));
  EXPECT_FALSE(panel->cellText(middle, 2).empty());
}

TEST_F(ExplorerPanelTest, TheFilterBoxAndTheHistoryKeys) {
  for (const char* name : {"app.log", "notes.txt"}) logs.write(name, "x");
  std::filesystem::create_directory(logs.path("sub"));
  logs.write("sub/inner.log", "x");
  showPanel();
  showFolder(logs.wide());
  ASSERT_TRUE(test::waitForQtCondition([&] { return panel->rowCount() == 2; }));

  QLineEdit* filter = panel->filterBox()->lineEdit();
  filter->setFocus();
  // Upper case on purpose: app.log still matches, so the filter ignores case. The setting keeps
  // the text as it was typed.
  QTest::keyClicks(filter, "*.LOG");
  QTest::keyClick(filter, Qt::Key_Return);
  // Read without a wait, because Return filters the rows already listed. Only notes.txt is counted
  // as hidden; the folder "sub" never was a row.
  EXPECT_EQ(panel->rowCount(), 1);
  EXPECT_EQ(frame->settings().explorer.filter, u"*.LOG");
  EXPECT_EQ(panel->statusText(), u"1 files  (1 hidden by the filter)");

  showFolder(logs.wide("sub"));
  // One row is already there from the filtered parent folder, so the name has to be part of the
  // condition or the wait would end on the old list. The filter stays in force and inner.log
  // passes it.
  ASSERT_TRUE(test::waitForQtCondition([&] { return panel->rowCount() == 1 && nameAt(0) == u"inner.log"; }));
  panel->list()->setFocus();
  // The history now holds the folder and then "sub". Alt+Left steps back and Alt+Right forward
  // again, while Backspace goes to the parent, which here is the same folder. The current folder
  // changes at once, before any rows come.
  QTest::keyClick(panel->list(), Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(panel->currentFolder(), logs.wide());
  QTest::keyClick(panel->list(), Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(panel->currentFolder(), logs.wide("sub"));
  QTest::keyClick(panel->list(), Qt::Key_Backspace);
  EXPECT_EQ(panel->currentFolder(), logs.wide());
}

// Set to follow the active tab, the Explorer shows the tab's folder; collapsed, it lists nothing new.
TEST_F(ExplorerPanelTest, AFollowingExplorerShowsTheActiveTabsFolderUnlessCollapsed) {
  Settings settings = frame->settings();
  settings.explorer.followActive = true;
  frame->applySettings(settings);
  showPanel();
  std::filesystem::create_directories(logs.path("a"));
  std::filesystem::create_directories(logs.path("b"));
  // Writes the file, opens it by command and then reports its view as activated, since the
  // activation is what a following Explorer acts on.
  const auto open = [&](const std::string& name) {
    IpcCommand command;
    command.kind = IpcKind::OpenFiles;
    command.paths.push_back(utf8ToUtf16(logs.write(name, "line\n")));
    frame->handleIpcCommand(command);
    // The tab's view takes the focus, as a click on it gives it.
    ASSERT_NE(frame->workspace()->activeView(), nullptr);
    frame->onViewActivated(frame->workspace()->activeView()->viewId);
  };
  open("a/one.log");
  EXPECT_TRUE(test::waitForQtCondition([&] { return panel->currentFolder() == logs.wide("a"); }))
      << toUtf8(panel->currentFolder());
  frame->dispatchCommand(40300);  // Collapse Explorer
  ASSERT_TRUE(panel->collapsed());
  open("b/two.log");
  // Shows that the second file did open, so the unchanged folder below comes from the collapsed
  // panel and not from a failed open.
  ASSERT_NE(frame->workspace()->sessionByPath(logs.wide("b/two.log")), nullptr);
  EXPECT_EQ(panel->currentFolder(), logs.wide("a"));
}

TEST_F(ExplorerPanelTest, AnArchiveOpenedWithoutAnEntryIsBrowsedAndItsEntryOpensAsATab) {
  const std::string zip = logs.path("bundle.zip");
  // The third value marks "api/" as a folder entry. It gets no row, so two entries are expected
  // out of the three written.
  test::writeArchive(zip, test::Format::Zip, test::Filter::None,
                     {{"api/", "", true}, {"api/app.log", "first\nsecond\n"}, {"web.log", "w\n"}});
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(utf8ToUtf16(zip));
  frame->handleIpcCommand(open);

  // The test never pressed Ctrl+B: opening an archive without naming an entry shows the panel by
  // itself.
  ASSERT_TRUE(frame->settings().explorer.visible);
  ASSERT_TRUE(panel->browsingArchive());
  // Rows can arrive while the archive is still being walked, so the wait asks for the end of the
  // walk as well as the count.
  ASSERT_TRUE(test::waitForQtCondition([&] { return panel->archiveState().done && panel->rowCount() == 2; }))
      << toUtf8(panel->statusText());
  EXPECT_EQ(panel->statusText(), u"bundle.zip: 2 entries");
  // Entries are listed flat under their whole path in the archive, not folder by folder.
  EXPECT_EQ(nameAt(0), u"api/app.log");
  EXPECT_TRUE(frame->workspace()->fileDocumentIds().empty());  // the archive itself is not opened as text

  QTreeView* list = panel->list();
  list->setFocus();
  list->setCurrentIndex(list->model()->index(0, 0));
  QTest::keyClick(list, Qt::Key_Return);
  // The archive's path and the entry's name joined by "::" is the path under which the session is
  // found. Unlike a plain file, the entry may open after the key has returned, hence the wait.
  const std::u16string entry = utf8ToUtf16(zip) + u"::api/app.log";
  EXPECT_TRUE(test::waitForQtCondition([&] { return frame->workspace()->sessionByPath(entry) != nullptr; }))
      << toUtf8(frame->components().status_->statusText());

  // Ctrl+C copies the entry in its archive::entry form, named as any copied path.
  list->setFocus();
  list->setCurrentIndex(list->model()->index(0, 0));
  QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(ui::fromQString(QApplication::clipboard()->text()), entry);
  EXPECT_TRUE(frame->components().status_->statusText().starts_with(u"Copied the path ("))
      << toUtf8(frame->components().status_->statusText());

  // Backspace goes back to the folder with the archive selected.
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Backspace);
  EXPECT_FALSE(panel->browsingArchive());
  // The folder is listed anew, and the archive's row can be selected only when that listing has
  // brought it.
  ASSERT_TRUE(test::waitForQtCondition([&] { return panel->selectedPaths().size() == 1; }));
  EXPECT_EQ(panel->selectedPaths().front(), utf8ToUtf16(zip));
}

// Leads from the entry's menu to the search builder and on to a finished search. Both entries hold
// the word searched for, so the hit count shows whether the search kept to the chosen one.
TEST_F(ExplorerPanelTest, AnArchiveEntrysMenuSearchesItWhereItLies) {
  const std::string zip = logs.path("bundle.zip");
  test::writeArchive(zip, test::Format::Zip, test::Filter::None,
                     {{"api.log", "first\nneedle here\n"}, {"web.log", "needle too\n"}});
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(utf8ToUtf16(zip));
  frame->handleIpcCommand(open);
  ASSERT_TRUE(test::waitForQtCondition([&] { return panel->archiveState().done && panel->rowCount() == 2; }));

  // The entry's own menu, as a right-click opens it.
  QTreeView* list = panel->list();
  list->setCurrentIndex(list->model()->index(0, 0));
  bool chosen = false;
  // Set up before the menu is asked for, because the menu runs its own event loop inside sendEvent
  // and the test gets no turn until it closes.
  ui::test::whenMenuOpens([&](QMenu& menu) {
    for (QAction* action : menu.actions()) {
      if (action->text() == QStringLiteral("&Search This Entry...") && action->isEnabled()) {
        chosen = true;
        menu.setActiveAction(action);
        QTest::keyClick(&menu, Qt::Key_Return);
        return;
      }
    }
    // Without a match the menu has to be closed here, or its loop would hold the test; "chosen"
    // then stays false and the assertion after the event reports it.
    menu.close();
  });
  const QPoint at = rowCentre(0);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
  QApplication::sendEvent(list->viewport(), &event);
  ASSERT_TRUE(chosen);

  CAdvancedSearchView* search = test::toolViewOf<app::CAdvancedSearchView>(*frame);
  ASSERT_NE(search, nullptr);
  ASSERT_TRUE(search->inBuilder());
  const SearchDraft& draft = search->builderPane()->draft();
  ASSERT_EQ(draft.sources.size(), 1u);
  EXPECT_EQ(draft.sources[0].kind, SourceKind::archive);
  EXPECT_EQ(draft.sources[0].path, utf8ToUtf16(zip));
  EXPECT_EQ(draft.sources[0].entry, panel->cellText(0, 0));
  EXPECT_EQ(search->presetList()->currentText(), QStringLiteral("Unsaved search"));
  EXPECT_EQ(
      search->stateLabel()->text(),
      QStringLiteral("Add a condition and run: this entry is searched where it lies, nothing unpacked."));

  // A text condition run from there finds the entry's line and nothing of the other entry.
  CSearchBuilderPane* pane = search->builderPane();
  // Answers the pane's menus with their first entry instead of showing them, so the click on the
  // button below adds a condition without a popup.
  pane->setMenuChooser([](QWidget*, const std::vector<BuilderMenuEntry>&) { return 0; });
  const Row* where = pane->findRow(RowKind::WhereHeader, -1, nullptr);
  ASSERT_NE(where, nullptr);
  QTest::mouseClick(where->slots[kFirstButtonSlot], Qt::LeftButton);
  // The row of the new condition is looked up only after queued events have run, so that the pane
  // can build it first.
  QCoreApplication::processEvents();
  const DraftPath first{0};
  const Row* condition = pane->findRow(RowKind::Condition, -1, &first);
  ASSERT_NE(condition, nullptr);
  auto* text = qobject_cast<QLineEdit*>(condition->slots[kFirstEditSlot]);
  ASSERT_NE(text, nullptr);
  QTest::keyClicks(text, QStringLiteral("needle"));
  // Return in the edit field starts the search; a last session of 0 afterwards means that none was
  // started.
  QTest::keyClick(text, Qt::Key_Return);
  const std::uint64_t session = search->lastSession();
  ASSERT_NE(session, 0u) << search->stateLabel()->text().toStdString();
  SearchService& searches = frame->workspace()->searchService();
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const std::shared_ptr<SearchSession> found = searches.findSession(session);
    // A session that cannot be found counts as not finished, so the wait goes on until it exists
    // and has stopped running.
    return found && !found->isRunning();
  }));
  const auto summary = searches.summaryText(session);
  ASSERT_TRUE(summary.has_value());
  // "needle" stands on one line in each entry. One stored hit means that only api.log was read; a
  // search of the whole archive would store two.
  EXPECT_EQ(summary->stored, 1u);
}

// "Show Hidden Items" of the "..." button's menu lists the dot files, and its check mark follows it.
TEST_F(ExplorerPanelTest, ShowHiddenItemsFromTheMoreMenuListsHiddenFiles) {
  logs.write("app.log", "x");
  logs.write(".secret.log", "x");
  showPanel();
  showFolder(logs.wide());
  ASSERT_TRUE(test::waitForQtCondition([&] { return panel->rowCount() == 1; }));
  ASSERT_FALSE(frame->settings().explorer.showHidden);

  // Opens the "..." menu, checks the mark as it stands before the choice and picks the item. The
  // click returns only when the menu has closed, so "found" is settled by then.
  const auto chooseShowHidden = [&](bool expectChecked) {
    bool found = false;
    ui::test::whenMenuOpens([&](QMenu& menu) {
      for (QAction* action : menu.actions()) {
        if (action->text() != QStringLiteral("Show &Hidden Items")) continue;
        found = true;
        EXPECT_TRUE(action->isCheckable());
        EXPECT_EQ(action->isChecked(), expectChecked);
        menu.setActiveAction(action);
        QTest::keyClick(&menu, Qt::Key_Return);
        return;
      }
      menu.close();
    });
    QTest::mouseClick(panel->navButton(CExplorerPanel::kMore), Qt::LeftButton);
    return found;
  };
  ASSERT_TRUE(chooseShowHidden(false));
  EXPECT_TRUE(frame->settings().explorer.showHidden);
  ASSERT_TRUE(test::waitForQtCondition([&] { return panel->rowCount() == 2; }))
      << toUtf8(panel->statusText());
  // The dot sorts before the letter a, so the hidden file takes row 0 and moves app.log to row 1.
  EXPECT_EQ(nameAt(0), u".secret.log");

  ASSERT_TRUE(chooseShowHidden(true));
  EXPECT_FALSE(frame->settings().explorer.showHidden);
  ASSERT_TRUE(test::waitForQtCondition([&] { return panel->rowCount() == 1; }));
  EXPECT_EQ(nameAt(0), u"app.log");
}

// A file's and a folder's menus end with "P&roperties": the system's record of it in its own dialog.
// The folder's menu keeps its AI Access submenu next to its favourites item.
TEST_F(ExplorerPanelTest, PropertiesOfAFileAndAFolderFromTheirMenus) {
  logs.write("app.log", "line\n");
  showPanel();
  showFolder(logs.wide());
  ASSERT_TRUE(test::waitForQtCondition([&] { return panel->rowCount() == 1; }));

  // Opens a context menu at a point of the target, picks Properties and returns the title of the
  // dialog, or an empty string if the item was not there. With a list given, it also records the
  // menu's texts in order, separators as "-".
  const auto chooseProperties = [&](QWidget* target, QPoint at, QStringList* items) {
    bool chosen = false;
    ui::test::whenMenuOpens([&, items](QMenu& menu) {
      for (QAction* action : menu.actions()) {
        if (items != nullptr) items->push_back(action->isSeparator() ? QStringLiteral("-") : action->text());
      }
      for (QAction* action : menu.actions()) {
        if (action->text() != QStringLiteral("P&roperties")) continue;
        chosen = true;
        menu.setActiveAction(action);
        QTest::keyClick(&menu, Qt::Key_Return);
        return;
      }
      menu.close();
    });
    QString title;
    std::function<void()> poll;
    // The dialog runs its own loop while sendEvent is still waiting, so only a timer can reach it.
    // Each round looks for the dialog by object name and tries again after 10 ms, as long as the
    // item was chosen. It is a std::function so that it can pass itself on.
    poll = [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (dialog == nullptr || dialog->objectName() != QStringLiteral("FileProperties")) {
        if (chosen) QTimer::singleShot(10, poll);
        return;
      }
      // The title is read before Escape, which closes the dialog and lets the waiting sendEvent
      // return.
      title = dialog->windowTitle();
      QTest::keyClick(dialog, Qt::Key_Escape);
    };
    QTimer::singleShot(50, poll);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    return chosen ? title : QString();
  };

  QTreeView* list = panel->list();
  list->setCurrentIndex(list->model()->index(0, 0));
  EXPECT_EQ(chooseProperties(list->viewport(), rowCentre(0), nullptr), QStringLiteral("app.log Properties"));

  QTreeWidget* tree = panel->tree();
  QTreeWidgetItem* folder = nullptr;
  // The tree reveals the shown folder as the folders on its way are listed.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    // The nodes are searched anew on each try, since folders appear as they are listed. Items may
    // have no node, and the kind is compared as well as the path, so that only a folder node
    // counts.
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
      const CExplorerPanel::Node* node = panel->nodeOf(*it);
      if (node != nullptr && node->kind == CExplorerPanel::kFolder && node->path == logs.wide()) folder = *it;
    }
    return folder != nullptr;
  }));
  // Its rectangle is used as the place of the right-click, so the item has to be scrolled into
  // view first.
  tree->scrollToItem(folder);
  tree->setCurrentItem(folder);
  QStringList items;
  const QString name = QString::fromStdU16String(std::u16string(fileNamePart(logs.wide())));
  EXPECT_EQ(chooseProperties(tree->viewport(), tree->visualItemRect(folder).center(), &items),
            name + QStringLiteral(" Properties"));
  const auto favourite = items.indexOf(QStringLiteral("Add to F&avorites"));
  ASSERT_GE(favourite, 0) << items.join(u'|').toStdString();
  // The entry right after the favourites item is the submenu and is stepped over; the five after
  // it are compared in order, from separator to separator.
  EXPECT_EQ(items.mid(favourite + 2, 5),
            (QStringList{"-", "Copy &Path", "Open in File &Manager", "P&roperties", "-"}))
      << items.join(u'|').toStdString();
}

// An archive whose entries are slow to come says so while it is listed; Esc stops the listing, and the
// entries menu's "Show the Archive File" goes back to the folder with the archive selected.
TEST_F(ExplorerPanelTest, AnArchiveBeingListedSaysSoAndShowTheArchiveFileLeavesIt) {
  // A pipe named like an archive: its walk waits on it until the test lets it go.
  const std::string pipe = logs.path("slow.tar");
  // Opening a named pipe for reading waits until somebody opens it for writing, so the listing
  // stays in progress for as long as the test wants.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  int writer = -1;
  // A non-blocking open for writing fails while nobody reads the pipe, so it is tried up to 500
  // times, 10 ms apart, about 5 seconds. Opening and closing it gives the waiting reader the end
  // of the file.
  const auto release = [&] {
    for (int i = 0; i < 500 && writer < 0; ++i) {
      writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer < 0) QTest::qWait(10);
    }
    if (writer >= 0) ::close(writer);
  };
  // Lets the walk go also when an assertion leaves the test early. As a local it is destroyed
  // before the fixture's frame, which would otherwise be taken down with the walk still waiting.
  struct Release {
    std::function<void()> run;
    ~Release() { run(); }
  } releaseAtEnd{release};

  showPanel();
  showFolder(logs.wide());
  ASSERT_TRUE(test::waitForQtCondition([&] { return panel->rowCount() == 1; }));
  QTreeView* list = panel->list();
  list->setFocus();
  list->setCurrentIndex(list->model()->index(0, 0));
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_TRUE(panel->browsingArchive());
  EXPECT_EQ(panel->rowCount(), 0);
  EXPECT_EQ(panel->emptyText(), u"Listing the archive\u2026");
  EXPECT_EQ(panel->statusText(), u"slow.tar: 0 entries - listing... (Esc stops)");

  list->setFocus();
  QTest::keyClick(list, Qt::Key_Escape);
  // The pipe has not been released yet, so the listing has to count as done as soon as Esc is
  // pressed, without waiting for the walk to return.
  EXPECT_TRUE(panel->archiveState().done);
  EXPECT_EQ(panel->statusText(), u"slow.tar: 0 entries - listing stopped - F5 lists it again");
  release();

  bool chosen = false;
  ui::test::whenMenuOpens([&](QMenu& menu) {
    for (QAction* action : menu.actions()) {
      // The text after the tab is the shortcut shown at the right of the menu; it is part of the
      // action's text and has to be compared too.
      if (action->text() != QStringLiteral("Show the Archive &File\tBackspace")) continue;
      chosen = true;
      menu.setActiveAction(action);
      QTest::keyClick(&menu, Qt::Key_Return);
      return;
    }
    menu.close();
  });
  // The stopped listing has no rows, so the click falls on the empty middle of the list and the
  // menu has to come up without an entry under it.
  const QPoint at = list->viewport()->rect().center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
  QApplication::sendEvent(list->viewport(), &event);
  ASSERT_TRUE(chosen);
  EXPECT_FALSE(panel->browsingArchive());
  ASSERT_TRUE(test::waitForQtCondition([&] { return panel->selectedPaths().size() == 1; }))
      << toUtf8(panel->statusText());
  EXPECT_EQ(panel->selectedPaths().front(), utf8ToUtf16(pipe));
}

// Files pressed and moved out of the list are dragged as the program's sources and open where they are
// dropped on a pane; a folder or an event log of the tree is dragged as such.
TEST_F(ExplorerPanelTest, FilesFoldersAndEventLogsAreDraggedOntoAPane) {
  for (const char* name : {"a.log", "b.log"}) logs.write(name, "line\n");
  showPanel();
  showFolder(logs.wide());
  ASSERT_TRUE(test::waitForQtCondition([&] { return panel->rowCount() == 2; }))
      << toUtf8(panel->statusText());

  std::vector<std::optional<SourceDrag>> dragged;
  // Takes the place of the system's drag loop, which would wait for a real mouse. It keeps the
  // parsed sources for the checks, an empty optional where they cannot be parsed, and reports
  // whether the drop was accepted.
  panel->dragRunner = [&](std::unique_ptr<QMimeData> data) {
    auto drag = parseSourceDrag(
        ui::fromQString(QString::fromUtf8(data->data(QString::fromLatin1(kSourceDragFormat)))));
    dragged.push_back(drag ? std::optional<SourceDrag>(std::move(*drag)) : std::nullopt);
    // Dropped on the middle of the workspace's pane, as the drag loop would deliver it.
    CTabGroupView* group = frame->workspaceView()->groupOf(frame->workspace()->activePaneId());
    // The events are sent to the frame, so the middle of the pane is turned into the frame's
    // coordinates.
    const QPoint at = group->mapTo(frame.get(), group->rect().center());
    // Enter, move and drop come in the order Qt delivers them, so the frame can decide on the data
    // before it is dropped.
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame.get(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame.get(), &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame.get(), &drop);
    return drop.isAccepted();
  };
  const auto pressAndMove = [](QWidget* viewport, QPoint from) {
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // A drag starts only when the pointer has moved at least the system's start distance from the
    // press; 20 pixels more make sure of it.
    QTest::mouseMove(viewport, from + QPoint(QApplication::startDragDistance() + 20, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {},
                        from + QPoint(QApplication::startDragDistance() + 20, 0));
  };

  // Both selected files go, and open as tabs.
  QTreeView* list = panel->list();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(1));
  // The press lands on a row that is already selected, which must not reduce the selection to that
  // row: both files are expected in the drag.
  pressAndMove(list->viewport(), rowCentre(0));
  ASSERT_EQ(dragged.size(), 1u);
  ASSERT_TRUE(dragged[0]);
  ASSERT_EQ(dragged[0]->items.size(), 2u);
  EXPECT_EQ(dragged[0]->items[0].kind, DragItemKind::File);
  EXPECT_EQ(dragged[0]->items[0].text, logs.wide("a.log"));
  EXPECT_EQ(dragged[0]->items[1].text, logs.wide("b.log"));
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return frame->workspace()->sessionByPath(logs.wide("a.log")) != nullptr &&
           frame->workspace()->sessionByPath(logs.wide("b.log")) != nullptr;
  }));

  // The folder's node in the tree is dragged as a folder.
  QTreeWidgetItem* shown = nullptr;
  // The tree may still be on its way down to the folder, so the search is repeated until its node
  // turns up.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    for (QTreeWidgetItemIterator it(panel->tree()); *it != nullptr && shown == nullptr; ++it) {
      const CExplorerPanel::Node* node = panel->nodeOf(*it);
      if (node != nullptr && node->kind == CExplorerPanel::kFolder && node->path == logs.wide()) shown = *it;
    }
    return shown != nullptr;
  }));
  panel->tree()->scrollToItem(shown);
  pressAndMove(panel->tree()->viewport(), panel->tree()->visualItemRect(shown).center());
  ASSERT_EQ(dragged.size(), 2u);
  ASSERT_TRUE(dragged[1] && dragged[1]->items.size() == 1u);
  EXPECT_EQ(dragged[1]->items[0].kind, DragItemKind::Folder);
  EXPECT_EQ(dragged[1]->items[0].text, logs.wide());

  // An event log of the tree, where the tree lists one, is dragged by its channel.
  QTreeWidgetItem* logItem = nullptr;
  for (QTreeWidgetItem* item :
       panel->tree()->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive)) {
    const CExplorerPanel::Node* node = panel->nodeOf(item);
    if (node != nullptr && node->kind == CExplorerPanel::kEventLog && !node->disabled) {
      logItem = item;
      break;
    }
  }
  // Whether the tree lists an event log depends on the machine, so this part is skipped where none
  // is found. It checks the items a drag would carry, without dropping them.
  if (logItem != nullptr) {
    const std::vector<DragItem> items = panel->treeDragItems(logItem);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, DragItemKind::EventLog);
    EXPECT_EQ(items[0].text, panel->nodeOf(logItem)->channel);
  }
}

}  // namespace
}  // namespace qv::app
