// The Problems list as the window's user meets it: the status strip's count opens the Problems view,
// a failing source is listed there with what to do, activating it shows its target, and dismissing or
// resolving it takes it away again.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/explorer/CExplorerPanel.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/problems/CProblemsView.h"
#include "app/problems/ProblemKey.h"
#include "app/problems/ProblemsComponent.h"
#include "app/status/CStatusStrip.h"
#include "app/status/StatusComponent.h"
#include "app/status/StatusField.h"
#include "app/tableexport/ExportService.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "core/text/utf/Utf.h"
#include "sources/file/PathHelpers.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/HeaderButton.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "ui/base/QtText.h"
#include "ui/toolpanel/CToolPanel.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::uint16_t kShowProblems = 40328;

class FrameProblemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Polled often, so that a vanished file is noticed at once.
    start.settings.monitoring.pollInterval = 50;
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
    frame->components().problems_->setRevealRunner([this](const std::u16string& path) {
      revealed.push_back(path);
      return true;
    });
  }

  std::u16string openLog(const std::string& name, const std::string& text) {
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(utf8ToUtf16(folder.write(name, text)));
    frame->openFiles(open);
    const ViewState* view = frame->workspace()->activeView();
    const DocumentSession* session =
        view != nullptr ? frame->workspace()->findEntryById(view->documentId) : nullptr;
    return session != nullptr ? session->path() : std::u16string();
  }

  std::u16string cell(int row, int column) const {
    const QAbstractItemModel* model = frame->components().problems_->problemsView()->list()->model();
    return ui::fromQString(model->data(model->index(row, column)).toString());
  }

  void pressOnList(int key) {
    QTest::keyClick(frame->components().problems_->problemsView()->list(), static_cast<Qt::Key>(key));
    QCoreApplication::processEvents();
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
  std::vector<std::u16string> revealed;
};

TEST_F(FrameProblemsTest, TheStatusCountOpensAVanishedFileAndEnterShowsItsFolder) {
  const std::u16string path = openLog("gone.log", "one\ntwo\n");
  ASSERT_FALSE(path.empty());
  std::filesystem::remove(utf16ToUtf8(path));
  ASSERT_TRUE(test::waitForQtCondition([&] { return !frame->components().problems_->problems().empty(); }));

  // The count in the status strip is the way to the list.
  CStatusStrip* strip = frame->statusStrip();
  const std::optional<QRect> field = strip->fieldRect(kFieldProblems);
  ASSERT_TRUE(field.has_value());
  QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, field->center());
  CToolPanel* panel = frame->components().bottomPanel_->toolPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->currentKey(), u"problems");
  CProblemsView* view = frame->components().problems_->problemsView();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->list()->hasFocus());
  EXPECT_EQ(view->badge(), u"1");

  ASSERT_EQ(view->list()->model()->rowCount(), 1);
  EXPECT_EQ(cell(0, 0), u"Warning");
  EXPECT_EQ(cell(0, 1), u"File not found - waiting for it to appear");
  EXPECT_EQ(cell(0, 2), u"Monitoring");
  EXPECT_EQ(cell(0, 3), path);

  // Enter on the row shows the folder where the file is awaited.
  view->selectRow(0);
  pressOnList(Qt::Key_Return);
  EXPECT_EQ(revealed, std::vector<std::u16string>{parentPath(path)});

  // The file comes back: the row and the badge go by themselves.
  folder.write("gone.log", "back\n");
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->components().problems_->problems().empty(); }));
  EXPECT_EQ(view->list()->model()->rowCount(), 0);
  EXPECT_EQ(view->badge(), u"");
}

TEST_F(FrameProblemsTest, DeleteDismissesTheSelectedRowsUntilTheirCauseWasResolved) {
  for (const char16_t* name : {u"a", u"b", u"c"}) {
    frame->setProblem(FrameProblem{problemKey(u"open", name),
                                   u"File cannot be opened: " + std::u16string(name), name, kProblemWarning,
                                   0, ProblemTarget{ProblemTargetKind::File, name, std::uint64_t{7}}});
  }
  frame->setProblem(FrameProblem{u"settings-save",
                                 u"Settings could not be saved: disk full",
                                 u"",
                                 kProblemError,
                                 static_cast<std::uint8_t>(ProblemSource::Settings),
                                 {}});
  QAction* item = test::openedMenuItem(*frame->menuBar(), kShowProblems);
  ASSERT_NE(item, nullptr);
  item->trigger();
  CProblemsView* view = frame->components().problems_->problemsView();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->list()->model()->rowCount(), 4);
  // The error comes first, then the latest warning.
  EXPECT_EQ(cell(0, 0), u"Error");
  EXPECT_EQ(cell(0, 2), u"Settings");
  EXPECT_EQ(cell(1, 3), u"c");

  // Ctrl+C copies the selected rows as tab-separated lines.
  view->selectRow(0);
  QTest::keyClick(view->list(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().left(55),
            QStringLiteral("Error\tSettings could not be saved: disk full\tSettings\t\t"));

  // The same cause reported again is one row with a count, and it stays selected where it moves to.
  view->selectRow(3);
  frame->setProblem(FrameProblem{problemKey(u"open", u"a"), u"File cannot be opened: a", u"a",
                                 kProblemWarning, 0,
                                 ProblemTarget{ProblemTargetKind::File, u"a", std::uint64_t{7}}});
  EXPECT_EQ(cell(1, 1), u"File cannot be opened: a (2 times)");
  EXPECT_EQ(view->selectedRows(), std::vector<int>{1});

  view->list()->selectAll();
  view->list()->selectionModel()->select(view->list()->model()->index(0, 0),
                                         QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
  pressOnList(Qt::Key_Delete);
  EXPECT_EQ(frame->components().problems_->problems().size(), 1u);
  EXPECT_EQ(view->badge(), u"1");
  EXPECT_EQ(view->list()->model()->rowCount(), 1);

  // A dismissed cause reported again stays away; once withdrawn, its next report is listed again.
  frame->setProblem(FrameProblem{problemKey(u"open", u"b"), u"again", u"b", kProblemWarning, 0, {}});
  EXPECT_FALSE(frame->components().problems_->problems().contains(problemKey(u"open", u"b")));
  frame->clearProblem(problemKey(u"open", u"b"));
  frame->setProblem(FrameProblem{problemKey(u"open", u"b"), u"again", u"b", kProblemWarning, 0, {}});
  EXPECT_TRUE(frame->components().problems_->problems().contains(problemKey(u"open", u"b")));

  // Dismiss All from the context menu empties the list; the menu offers nothing to open for no target.
  std::vector<std::pair<std::u16string, bool>> offered;
  view->menuRunner = [&](QMenu& menu, QPoint) {
    for (QAction* action : menu.actions())
      if (!action->isSeparator()) offered.emplace_back(ui::fromQString(action->text()), action->isEnabled());
    return int{CProblemsView::kMenuDismissAll};
  };
  view->selectRow(0);
  view->showContextMenu(QPoint(0, 0));
  ASSERT_FALSE(offered.empty());
  EXPECT_EQ(offered.front(), std::make_pair(std::u16string(u"&Show in File Manager\tEnter"), false));
  EXPECT_TRUE(frame->components().problems_->problems().empty());
  EXPECT_EQ(view->list()->model()->rowCount(), 0);
  EXPECT_EQ(view->badge(), u"");
}

TEST_F(FrameProblemsTest, OpeningAFileProblemOpensTheFileAtItsLine) {
  const std::string path = folder.write("config.log", "first\nsecond\nthird\n");
  frame->setProblem(
      FrameProblem{u"local-config|x", u"Local configuration: bad line", utf8ToUtf16(path), kProblemWarning,
                   static_cast<std::uint8_t>(ProblemSource::Settings),
                   ProblemTarget{ProblemTargetKind::File, utf8ToUtf16(path), std::uint64_t{2}}});
  frame->dispatchCommand(kShowProblems);
  CProblemsView* view = frame->components().problems_->problemsView();
  ASSERT_NE(view, nullptr);
  view->selectRow(0);
  view->runHeaderAction(CProblemsView::kActionOpen);
  const ViewState* active = frame->workspace()->activeView();
  ASSERT_NE(active, nullptr);
  const DocumentSession* session = frame->workspace()->findEntryById(active->documentId);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(utf16ToUtf8(session->path()), path);
  // The line goes with the request: the caret is on it once the file's lines are counted.
  const std::uint32_t viewId = active->viewId;
  EXPECT_TRUE(test::waitForQtCondition([&] { return frame->currentDocument(viewId).view->caret == 6; }))
      << frame->currentDocument(viewId).view->caret << " "
      << utf16ToUtf8(frame->components().status_->statusText());
}

TEST_F(FrameProblemsTest, AnUnreadableFolderConfigurationIsListedOnceAndOpensInATab) {
  folder.write(".varnek", "{ not json");
  openLog("one.log", "a\n");
  openLog("two.log", "b\n");
  std::vector<const Problem*> listed;
  for (const Problem& problem : frame->components().problems_->problems().entries())
    if (problem.key.rfind(u"local-config|", 0) == 0) listed.push_back(&problem);
  ASSERT_EQ(listed.size(), 1u);
  const Problem& problem = *listed.front();
  EXPECT_EQ(problem.description.rfind(u"Local configuration ignored - ", 0), 0u)
      << utf16ToUtf8(problem.description);
  EXPECT_EQ(problem.count, 1u);
  EXPECT_EQ(problem.target.kind, ProblemTargetKind::File);
  const std::u16string config = problem.target.text;
  EXPECT_EQ(utf16ToUtf8(config), folder.path(".varnek"));

  frame->dispatchCommand(kShowProblems);
  frame->components().problems_->problemsView()->selectRow(0);
  pressOnList(Qt::Key_Return);
  const ViewState* active = frame->workspace()->activeView();
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(frame->workspace()->findEntryById(active->documentId)->path(), config);

  // "Reveal in &Explorer" goes to the file in the Explorer side panel, which shows itself first.
  if (frame->settings().explorer.visible) frame->dispatchCommand(cmd::kExplorer);
  ASSERT_FALSE(frame->settings().explorer.visible);
  revealed.clear();
  QString revealText;
  frame->components().problems_->problemsView()->selectRow(0);
  frame->components().problems_->problemsView()->menuRunner = [&](QMenu& menu, QPoint) {
    for (QAction* action : menu.actions())
      if (action->data().toInt() == CProblemsView::kMenuReveal && action->isEnabled())
        revealText = action->text();
    return int{CProblemsView::kMenuReveal};
  };
  frame->components().problems_->problemsView()->showContextMenu(QPoint(0, 0));
  EXPECT_EQ(revealText, QStringLiteral("Reveal in &Explorer"));
  EXPECT_TRUE(revealed.empty()) << "the file manager is not the road of this item";
  EXPECT_TRUE(frame->settings().explorer.visible);
  CExplorerPanel* explorer = test::panelOf<CExplorerPanel>(*frame);
  ASSERT_NE(explorer, nullptr);
  // The configuration file is a dot file, which the Explorer does not list: it shows its folder.
  EXPECT_TRUE(test::waitForQtCondition([&] { return explorer->currentFolder() == parentPath(config); }))
      << utf16ToUtf8(explorer->currentFolder());

  // Mended, the file's entry goes with the next look at the configuration files.
  folder.write(".varnek", R"({"root": true})");
  EXPECT_TRUE(test::waitForQtCondition([&] {
    const auto& entries = frame->components().problems_->problems().entries();
    return std::none_of(entries.begin(), entries.end(),
                        [](const Problem& entry) { return entry.key.rfind(u"local-config|", 0) == 0; });
  }));
}

TEST_F(FrameProblemsTest, TheHeaderAndTheMenuExportTheProblemsWhenThereAreAny) {
  QAction* item = test::openedMenuItem(*frame->menuBar(), kShowProblems);
  ASSERT_NE(item, nullptr);
  item->trigger();
  CProblemsView* view = frame->components().problems_->problemsView();
  ASSERT_NE(view, nullptr);
  CToolPanel* panel = frame->components().bottomPanel_->toolPanel();
  QWidget* button = test::headerButtonOf(*panel, CProblemsView::kActionExport);
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->isEnabled()) << "nothing to export";

  frame->setProblem(FrameProblem{
      problemKey(u"open", u"a"), u"File cannot be opened: a", u"/logs/a.log", kProblemWarning, 0, {}});
  frame->setProblem(FrameProblem{
      problemKey(u"open", u"a"), u"File cannot be opened: a", u"/logs/a.log", kProblemWarning, 0, {}});
  frame->setProblem(FrameProblem{u"settings-save",
                                 u"Settings could not be saved: disk, full",
                                 u"",
                                 kProblemError,
                                 static_cast<std::uint8_t>(ProblemSource::Settings),
                                 {}});
  button = test::headerButtonOf(*panel, CProblemsView::kActionExport);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isEnabled());

  const std::string target = folder.path("problems.csv");
  std::vector<ExportFileQuestion> asked;
  std::size_t choice = 0;
  frame->tableExport().askFile = [&](const ExportFileQuestion& question) -> std::optional<ExportChoice> {
    asked.push_back(question);
    return ExportChoice{utf8ToUtf16(target), 1, choice};  // CSV
  };
  const auto written = [&] {
    EXPECT_TRUE(test::waitForQtCondition([&] { return !frame->tableExport().running(); }));
    QFile file(QString::fromStdString(target));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
  };

  // The header button with nothing selected: every row, without the count in the description.
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].defaultName, u"problems");
  EXPECT_EQ(asked[0].choices.size(), 1u) << "no selection offers all rows only";
  QStringList lines = written();
  ASSERT_EQ(lines.size(), 4);  // header, two rows, the empty end
  EXPECT_EQ(lines[0], QStringLiteral("Severity,Description,Source,File,First seen,Last seen,Count"));
  EXPECT_TRUE(
      lines[1].startsWith(QStringLiteral("Error,\"Settings could not be saved: disk, full\",Settings,,")))
      << lines[1].toStdString();
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Warning,File cannot be opened: a,File,/logs/a.log,")));
  EXPECT_TRUE(lines[2].endsWith(QStringLiteral(",2")));
  EXPECT_EQ(toUtf8(frame->components().status_->statusText()), "Exported 2 problems to " + target);

  // "E&xport..." of the context menu with one row selected: the selected row only.
  view->selectRow(1);
  choice = 1;
  view->menuRunner = [](QMenu&, QPoint) { return int{CProblemsView::kMenuExport}; };
  view->showContextMenu(QPoint(0, 0));
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].choices, (std::vector<std::u16string>{u"All problems (2)", u"Selected problems (1)"}));
  lines = written();
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Warning,")));

  // Once the list is empty, neither the header nor the menu offers an export.
  frame->components().problems_->dismissProblem(0);
  button = test::headerButtonOf(*panel, CProblemsView::kActionExport);
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->isEnabled());
  bool menuOffers = true;
  view->menuRunner = [&](QMenu& menu, QPoint) {
    for (QAction* action : menu.actions())
      if (action->text() == QStringLiteral("E&xport...")) menuOffers = action->isEnabled();
    return int{CProblemsView::kMenuExport};
  };
  view->showContextMenu(QPoint(0, 0));
  EXPECT_FALSE(menuOffers);
  EXPECT_EQ(asked.size(), 2u);
}

// An alert history that cannot be loaded at start is listed under Alerts, in the list's own words.
TEST(FrameProblemsAtStart, AnAlertHistoryThatCannotBeLoadedIsAnAlertsProblem) {
  test::TempFolder folder;
  WindowStartRequest start;
  test::useTestDataFolder(start, folder);
  // A folder where the history file belongs: it opens, but reading it fails.
  std::filesystem::create_directories(folder.path("data/alerts.jsonl"));
  const std::unique_ptr<CMainFrame> frame = test::makeShownFrame(start, folder);
  ASSERT_NE(frame, nullptr);
  // The history's own health report follows the load; it names the same cause and replaces nothing.
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return frame->components().status_->statusText().starts_with(u"Alert history"); }));
  const Problem* problem = frame->components().problems_->problems().find(u"alert-history");
  EXPECT_EQ(problem->description.rfind(u"Alert history could not be loaded: ", 0), 0u)
      << utf16ToUtf8(problem->description);
  EXPECT_EQ(problem->source, static_cast<std::uint8_t>(ProblemSource::Alerts));

  QAction* item = test::openedMenuItem(*frame->menuBar(), kShowProblems);
  ASSERT_NE(item, nullptr);
  item->trigger();
  const QAbstractItemModel* model = frame->components().problems_->problemsView()->list()->model();
  ASSERT_EQ(model->rowCount(), 1);
  EXPECT_EQ(model->data(model->index(0, 2)).toString(), QStringLiteral("Alerts"));
}

}  // namespace
}  // namespace qv::app
