// The commands of Search Results in the real main window: Copy Match and Copy Line read the source as
// it is now, the export writes the list's rows to a file in the background, the results are saved to a
// file and opened again as a new search, a search's criteria become a saved search, and a sequence
// search lists its sequences as groups that open and close.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/advancedsearch/CAdvancedSearchView.h"
#include "app/advancedsearch/CSavedSearchNameDlg.h"
#include "app/explorer/CExplorerPanel.h"
#include "app/forensic/ForensicSaveDlg.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FolderSearchKeys.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/searches/ISearchSessions.h"
#include "app/searches/SearchesComponent.h"
#include "app/searchresults/CSearchResultsView.h"
#include "app/searchresults/ResultsTable.h"
#include "app/status/StatusComponent.h"
#include "app/tableexport/ExportService.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/views/logview/CTailView.h"
#include "core/base/Format.h"
#include "core/forensic/ForensicSession.h"
#include "core/text/utf/Utf.h"
#include "ipc/message/IpcCommand.h"
#include "search/saved/SavedSearchRules.h"
#include "search/saved/SavedSearchStore.h"
#include "search/service/SearchService.h"
#include "support/files/TempFolder.h"
#include "support/search/SearchServiceTestAccess.h"
#include "support/window/FileDialogAnswer.h"
#include "support/window/ModalAnswers.h"
#include "support/window/MoreActionChoice.h"
#include "support/window/QtWaitFor.h"
#include "ui/base/QtText.h"
#include "ui/menus/PopupMenu.h"
#include "ui/toolpanel/CToolPanel.h"
#include "ui/toolpanel/ToolPanelButton.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr char kResultsLog[] = "alpha\nbeta needle one\ngamma\nthe needle two\n";  // matches at 11 and 32

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class FrameSearchResultsCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
    logs = folder.path("logs");
    std::filesystem::create_directories(logs);
    writeFile(logs + "/app.log", kResultsLog);
  }

  SearchService& searches() { return frame->workspace()->searchService(); }
  CSearchResultsView* results() { return test::toolViewOf<app::CSearchResultsView>(*frame); }

  // Ctrl+Alt+F, the query, "Folder contents", the folder and Enter, as the user runs a folder search;
  // then waits until its rows are in the list.
  std::uint64_t searchFolder(const char* query) {
    const std::uint64_t session = test::typeFolderSearch(*frame, query, logs);
    EXPECT_NE(session, 0u);
    waitForRows(session);
    return session;
  }

  // A step of ModalAnswers: the name window of a saved search, with that title, given the name and OK.
  static test::ModalAnswers::Step nameTheSearch(const char16_t* name, const char16_t* title) {
    return [name, title](QWidget& dialog) {
      auto* naming = dynamic_cast<CSavedSearchNameDlg*>(&dialog);
      ASSERT_NE(naming, nullptr) << dialog.windowTitle().toStdString();
      EXPECT_EQ(naming->windowTitle(), QString::fromUtf16(title));
      naming->nameBox()->setText(QString::fromUtf16(name));
      naming->accept();
    };
  }

  void waitForRows(std::uint64_t session) {
    EXPECT_TRUE(test::waitForQtCondition([&] {
      const auto summary = searches().summaryText(session);
      return summary && summary->state != SessionState::running && results()->shownSession() == session &&
             results()->loadedCount() == summary->stored && !results()->loading();
    })) << toUtf8(frame->components().status_->statusText());
  }

  // Right click on a row of the list, answering the menu with `command`.
  void menuCommand(int row, int command) {
    ResultsTable* table = results()->table();
    const QPoint at = table->visualRect(results()->model().index(row, 0)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    results()->menuRunner = [command](QMenu& menu, QPoint) {
      for (const QAction* item : menu.actions())
        if (ui::menuCommandOf(item) == command) return item->isEnabled() ? command : 0;
      return 0;
    };
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
    QApplication::sendEvent(table->viewport(), &request);
  }

  // The export button of the panel's header; false when the header has none.
  bool clickExportButton() {
    CToolPanel* panel = frame->components().bottomPanel_->toolPanel();
    panel->refreshActiveView();
    for (std::size_t slot = 0; slot < panel->visibleActions().size(); ++slot) {
      if (panel->actions()[static_cast<std::size_t>(panel->visibleActions()[slot])].id !=
          CSearchResultsView::kActionExport)
        continue;
      QTest::mouseClick(panel->button(CToolPanel::kCmdFirstAction + static_cast<int>(slot)), Qt::LeftButton);
      return true;
    }
    return false;
  }

  // Chooses the item of the panel's More actions menu whose text is `text`.
  void moreAction(const QString& text) {
    EXPECT_TRUE(test::chooseMoreAction(*frame->components().bottomPanel_->toolPanel(), text))
        << "no enabled " << text.toStdString() << " in More actions";
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
  std::string logs;
};

TEST_F(FrameSearchResultsCommandsTest, CopyMatchAndCopyLineReadTheFileAndRefuseOneReplacedSinceTheSearch) {
  searchFolder("needle");
  ASSERT_EQ(results()->model().rowCount(), 2);
  menuCommand(0, CSearchResultsView::kMenuCopyMatch);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("needle"));
  menuCommand(1, CSearchResultsView::kMenuCopyLine);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("the needle two"));

  // Another file in its place: its bytes are not what was found.
  std::filesystem::remove(logs + "/app.log");
  writeFile(logs + "/other.tmp", "something else entirely\n");
  std::filesystem::rename(logs + "/other.tmp", logs + "/app.log");
  QApplication::clipboard()->clear();
  menuCommand(0, CSearchResultsView::kMenuCopyLine);
  EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
  EXPECT_EQ(toUtf8(frame->components().status_->statusText()),
            "The file has changed since (rotated, replaced or shortened) - the text is no longer at this "
            "position.");
  EXPECT_TRUE(frame->components().status_->statusIsProblem());

  // Gone: the status names the file.
  std::filesystem::remove(logs + "/app.log");
  menuCommand(1, CSearchResultsView::kMenuCopyMatch);
  EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
  EXPECT_EQ(toUtf8(frame->components().status_->statusText()),
            "The file is no longer there: " + logs + "/app.log");
  EXPECT_TRUE(frame->components().status_->statusIsProblem());
}

// A hit in a line of megabytes: the match copies, the line is refused rather than copied cut.
TEST_F(FrameSearchResultsCommandsTest, CopyLineRefusesALineTooLongToCopyFromAClosedFile) {
  const std::string side(3u << 20, 'x');
  writeFile(logs + "/app.log", side + " needle " + side + "\nend\n");
  searchFolder("needle");
  ASSERT_EQ(results()->model().rowCount(), 1);
  menuCommand(0, CSearchResultsView::kMenuCopyMatch);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("needle"));
  QApplication::clipboard()->clear();
  menuCommand(0, CSearchResultsView::kMenuCopyLine);
  EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
  EXPECT_EQ(toUtf8(frame->components().status_->statusText()),
            "The line is too long to copy from here - open the file and select the part you need.");
  EXPECT_TRUE(frame->components().status_->statusIsProblem());
}

TEST_F(FrameSearchResultsCommandsTest, RevealInExplorerShowsTheFileSelectedInItsFolder) {
  searchFolder("needle");
  ASSERT_EQ(results()->model().rowCount(), 2);
  menuCommand(0, CSearchResultsView::kMenuRevealInExplorer);
  CExplorerPanel* explorer = test::panelOf<CExplorerPanel>(*frame);
  EXPECT_TRUE(frame->settings().explorer.visible);
  EXPECT_EQ(toUtf8(explorer->currentFolder()), logs);
  ASSERT_TRUE(test::waitForQtCondition([&] { return explorer->selectedPaths().size() == 1; }));
  EXPECT_EQ(toUtf8(explorer->selectedPaths().front()), logs + "/app.log");
}

TEST_F(FrameSearchResultsCommandsTest, CopyMatchAndCopyLineOfAnOpenTabReadTheTab) {
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(utf8ToUtf16(logs + "/app.log"));
  frame->openFiles(open);
  ASSERT_NE(frame->activeDocument(), nullptr);
  SearchRequest request;
  request.scope = SearchRequest::Scope::openSources;
  request.query.text = u"NEEDLE";
  const SearchService::Started started = searches().startRequest(request);
  ASSERT_NE(started.session, 0u) << toUtf8(started.message);
  test::peerOf<app::ISearchSessions>(*frame).showSearchSession(started.session);
  waitForRows(started.session);
  ASSERT_EQ(results()->model().rowCount(), 2);
  // The text as the file holds it, not as it was typed.
  menuCommand(1, CSearchResultsView::kMenuCopyMatch);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("needle"));
  menuCommand(0, CSearchResultsView::kMenuCopyLine);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("beta needle one"));
}

TEST_F(FrameSearchResultsCommandsTest, ExportWritesAllOrTheSelectedRowsInTheBackground) {
  const std::uint64_t session = searchFolder("needle");
  std::vector<ExportFileQuestion> asked;
  std::size_t choice = 1;  // the selected rows
  const std::string target = folder.path("out.tsv");
  frame->tableExport().askFile = [&](const ExportFileQuestion& question) -> std::optional<ExportChoice> {
    asked.push_back(question);
    return ExportChoice{utf8ToUtf16(target), 0, choice};
  };
  // One of the two rows selected, as opening a hit selects it: both choices, all rows proposed.
  results()->table()->selectRow(1);
  ASSERT_TRUE(clickExportButton()) << "the export button is in the header";
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].defaultName, qv::format(u"search-{}-results", session));
  EXPECT_EQ(asked[0].choices, (std::vector<std::u16string>{u"All results (2)", u"Selected results (1)"}));
  EXPECT_EQ(asked[0].choiceIndex, 0u);
  ASSERT_TRUE(test::waitForQtCondition([&] { return !frame->tableExport().running(); }));
  const std::string path = logs + "/app.log";
  EXPECT_EQ(readAll(target),
            "Source\tLine\tTime\tMatch\tPath\tOffset\r\napp.log\t4\t\tthe needle two\t" + path + "\t32\r\n");
  EXPECT_EQ(toUtf8(frame->components().status_->statusText()), "Exported 1 results to " + target);
  EXPECT_FALSE(frame->components().status_->statusIsProblem());

  // All rows, through the menu of a row.
  choice = 0;
  menuCommand(0, CSearchResultsView::kMenuExport);
  ASSERT_TRUE(test::waitForQtCondition([&] { return !frame->tableExport().running(); }));
  const std::string all = readAll(target);
  EXPECT_NE(all.find("\t11\r\n"), std::string::npos) << all;
  EXPECT_NE(all.find("\t32\r\n"), std::string::npos) << all;
}

// Long lines whose matches the list shows cut: the export holds each whole line, with its numbers as
// JSON numbers, from the file searched or from the tab that shows it; rows the user picks are proposed.
TEST_F(FrameSearchResultsCommandsTest, ExportHoldsTheWholeLinesAndProposesOnlyRowsTheUserPicked) {
  const std::string first = "2024-03-11T08:00:01.015Z ERROR " + std::string(200, 'a') + " end";
  const std::string second =
      "2024-03-11T08:00:02.000Z INFO " + std::string(150, 'b') + " ERROR " + std::string(150, 'c');
  const std::string third = "x ERROR y";
  const std::string content = first + "\ninfo\n" + second + "\n" + third + "\n";
  writeFile(logs + "/app.log", content);
  const std::vector<std::string> lines = {first, second, third};
  const std::vector<double> lineNumbers = {1, 3, 4};
  const std::vector<double> offsets = {25, static_cast<double>(content.find(" ERROR ", first.size()) + 1),
                                       static_cast<double>(content.rfind("ERROR"))};
  std::vector<ExportFileQuestion> asked;
  const std::string target = folder.path("out.jsonl");
  frame->tableExport().askFile = [&](const ExportFileQuestion& question) -> std::optional<ExportChoice> {
    asked.push_back(question);
    return ExportChoice{utf8ToUtf16(target), 2, 0};
  };
  const auto exportAll = [&](const char* road) {
    asked.clear();
    menuCommand(0, CSearchResultsView::kMenuExport);
    ASSERT_EQ(asked.size(), 1u) << road;
    // The row the right click selected is where the user stands, not a choice of rows.
    EXPECT_EQ(asked[0].choiceIndex, 0u) << road;
    ASSERT_TRUE(test::waitForQtCondition([&] { return !frame->tableExport().running(); }));
    std::istringstream written(readAll(target));
    std::string line;
    std::vector<std::string> matches;
    for (std::size_t row = 0; std::getline(written, line); ++row) {
      const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
      ASSERT_LT(row, lines.size()) << road;
      EXPECT_EQ(object.value("Match").toString().toStdString(), lines[row]) << road;
      EXPECT_TRUE(object.value("Line").isDouble()) << road << ": " << line;
      EXPECT_EQ(object.value("Line").toDouble(), lineNumbers[row]) << road;
      EXPECT_TRUE(object.value("Offset").isDouble()) << road << ": " << line;
      EXPECT_EQ(object.value("Offset").toDouble(), offsets[row]) << road;
      matches.push_back(line);
    }
    EXPECT_EQ(matches.size(), lines.size()) << road;
  };

  searchFolder("ERROR");
  ASSERT_EQ(results()->model().rowCount(), 3);
  // The list keeps its cut, and the cut starts at the line's first character.
  EXPECT_EQ(toUtf8(results()->model().rowAt(0)->preview).substr(0, 30), first.substr(0, 30));
  exportAll("a file read from the folder");

  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(utf8ToUtf16(logs + "/app.log"));
  frame->openFiles(open);
  ASSERT_NE(frame->activeDocument(), nullptr);
  // The tab's lines are numbered once its index has read them, as the list then shows.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const LineIndexState index = frame->activeDocument()->lineIndexState();
    return index.headComplete && index.tailScannedTo >= index.dataEnd;
  }));
  SearchRequest request;
  request.scope = SearchRequest::Scope::openSources;
  request.query.text = u"ERROR";
  const SearchService::Started started = searches().startRequest(request);
  ASSERT_NE(started.session, 0u) << toUtf8(started.message);
  test::peerOf<app::ISearchSessions>(*frame).showSearchSession(started.session);
  waitForRows(started.session);
  exportAll("an open tab");

  // Two rows picked with Ctrl: the selected rows are proposed.
  ResultsTable* table = results()->table();
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                    table->visualRect(results()->model().index(0, 0)).center());
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    table->visualRect(results()->model().index(2, 0)).center());
  asked.clear();
  ASSERT_TRUE(clickExportButton());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].choices, (std::vector<std::u16string>{u"All results (3)", u"Selected results (2)"}));
  EXPECT_EQ(asked[0].choiceIndex, 1u);
  ASSERT_TRUE(test::waitForQtCondition([&] { return !frame->tableExport().running(); }));
}

// A search that found more than it keeps: the export offers the stored rows and says how many were found.
TEST_F(FrameSearchResultsCommandsTest, ExportOfACappedSearchSaysHowManyWereFound) {
  SearchServiceTestAccess::setMaxStored(searches(), 1);
  searchFolder("needle");
  ASSERT_EQ(results()->model().rowCount(), 1);
  std::vector<ExportFileQuestion> asked;
  const std::string target = folder.path("capped.tsv");
  frame->tableExport().askFile = [&](const ExportFileQuestion& question) -> std::optional<ExportChoice> {
    asked.push_back(question);
    return ExportChoice{utf8ToUtf16(target), 0, 0};
  };
  menuCommand(0, CSearchResultsView::kMenuExport);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].choices,
            (std::vector<std::u16string>{u"All results (1 stored of 2 found - the rest are not stored)"}));
  ASSERT_TRUE(test::waitForQtCondition([&] { return !frame->tableExport().running(); }));
  EXPECT_EQ(toUtf8(frame->components().status_->statusText()),
            "Exported 1 results to " + target + " (2 found; the rest are not stored)");
}

// In Forensic Mode results are never saved in memory-only mode, and in restricted output only below the
// output root: a place elsewhere is refused and the dialog comes back.
TEST_F(FrameSearchResultsCommandsTest, ForensicModeKeepsSavedResultsBelowTheOutputRoot) {
  const std::uint64_t session = searchFolder("needle");
  ASSERT_NE(session, 0u);
  struct NormalAgain {
    ~NormalAgain() { startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {}); }
  } normalAgain;

  startForensicSession(PersistenceMode::MemoryOnly, std::nullopt, folder.wide("data"), {});
  std::u16string refusal;
  {
    test::ModalAnswers answers({[&](QWidget& dialog) {
      refusal = ui::fromQString(dialog.windowTitle());
      static_cast<QDialog&>(dialog).accept();
    }});
    moreAction(QStringLiteral("Save Results..."));
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  EXPECT_EQ(refusal, u"Forensic Mode - Memory Only");
  EXPECT_FALSE(frame->components().status_->statusText().starts_with(u"Saving the results"))
      << toUtf8(frame->components().status_->statusText());

  const std::string root = folder.path("evidence");
  std::filesystem::create_directories(root);
  const std::u16string rootPath = utf8ToUtf16(root);
  startForensicSession(PersistenceMode::RestrictedOutput, OutputRootPair{rootPath, rootPath},
                       folder.wide("data"), {});
  // The save window of a forensic session takes names below the root only: a way out is refused in
  // place, with Save greyed, before a name below it is taken.
  {
    test::ModalAnswers answers({[&](QWidget& dialog) {
      auto* save = dynamic_cast<CForensicSaveDlg*>(&dialog);
      ASSERT_NE(save, nullptr) << dialog.windowTitle().toStdString();
      save->nameEdit()->selectAll();
      QTest::keyClicks(save->nameEdit(), "../outside");
      EXPECT_FALSE(save->saveButton()->isEnabled());
      EXPECT_TRUE(save->note()->text().startsWith(QStringLiteral("Not there: ")));
      save->nameEdit()->selectAll();
      QTest::keyClicks(save->nameEdit(), "inside");
      ASSERT_TRUE(save->saveButton()->isEnabled()) << save->note()->text().toStdString();
      QTest::mouseClick(save->saveButton(), Qt::LeftButton);
    }});
    moreAction(QStringLiteral("Save Results..."));
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  ASSERT_TRUE(test::waitForQtCondition([&] { return std::filesystem::exists(root + "/inside.vnkresults"); }))
      << toUtf8(frame->components().status_->statusText());
  EXPECT_FALSE(std::filesystem::exists(folder.path("outside.vnkresults")));
}

TEST_F(FrameSearchResultsCommandsTest, SavedResultsOpenAgainAsANewSearchShownWithItsRows) {
  const std::uint64_t session = searchFolder("needle");
  const std::string saved = folder.path("found.vnkresults");
  test::SeenFileDialog saveAs;
  {
    test::ModalAnswers answers({test::pickFileStep(QString::fromStdString(saved), &saveAs)});
    moreAction(QStringLiteral("Save Results..."));
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  EXPECT_TRUE(saveAs.proposedName.endsWith(QStringLiteral(".vnkresults")));
  EXPECT_FALSE(saveAs.proposedName.contains(u'/')) << saveAs.proposedName.toStdString();
  ASSERT_FALSE(saveAs.nameFilters.isEmpty());
  EXPECT_TRUE(saveAs.nameFilters.front().contains(QStringLiteral("(*.vnkresults)")));
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return frame->components().status_->statusText().starts_with(u"Saved 2 results to ");
  })) << toUtf8(frame->components().status_->statusText());
  ASSERT_TRUE(std::filesystem::exists(saved));

  {
    test::ModalAnswers answers({test::pickFileStep(QString::fromStdString(saved))});
    moreAction(QStringLiteral("Open Saved Results..."));
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return results()->shownSession() != session && results()->shownSession() != 0 &&
           results()->model().rowCount() == 2;
  })) << toUtf8(frame->components().status_->statusText());
  EXPECT_EQ(frame->components().bottomPanel_->toolPanel()->currentKey(), u"search");
  EXPECT_TRUE(frame->components().status_->statusText().starts_with(u"Opened saved results “found”"))
      << toUtf8(frame->components().status_->statusText());
  EXPECT_FALSE(frame->components().status_->statusIsProblem());

  // A file that is not saved results is refused with the reason.
  writeFile(folder.path("bad.vnkresults"), "not results\n");
  {
    test::ModalAnswers answers({test::pickFileStep(QString::fromStdString(folder.path("bad.vnkresults")))});
    moreAction(QStringLiteral("Open Saved Results..."));
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return frame->components().status_->statusText().starts_with(u"Not opened: ");
  })) << toUtf8(frame->components().status_->statusText());
  EXPECT_TRUE(frame->components().status_->statusIsProblem());
}

TEST_F(FrameSearchResultsCommandsTest, SaveSearchKeepsTheCriteriaAsAPresetOfAdvancedSearch) {
  searchFolder("needle");
  {
    test::ModalAnswers answers({nameTheSearch(u"Needles", u"Save Search")});
    moreAction(QStringLiteral("Save Search..."));
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  EXPECT_EQ(toUtf8(frame->components().status_->statusText()),
            "Saved “Needles” - it is a preset in Advanced Search now");
  SavedSearchStore store(start.paths.dataFolder + u"/Searches");
  store.reload();
  ASSERT_NE(store.findByName(u"Needles"), nullptr);
  EXPECT_NE(
      test::toolViewOf<app::CAdvancedSearchView>(*frame)->presetList()->findText(QStringLiteral("Needles")),
      -1);

  // The same name again: the store refuses it and the user may give another.
  QString refusal;
  {
    test::ModalAnswers answers({nameTheSearch(u"Needles", u"Save Search"), [&](QWidget& dialog) {
                                  for (const QLabel* label : dialog.findChildren<QLabel*>())
                                    refusal += label->text() + u'\n';
                                  static_cast<QDialog&>(dialog).reject();
                                }});
    moreAction(QStringLiteral("Save Search..."));
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  EXPECT_TRUE(refusal.contains(QStringLiteral("Needles"))) << refusal.toStdString();
}

TEST_F(FrameSearchResultsCommandsTest, ARefinementSavesTheCombinedCriteriaOfItAndItsParent) {
  const std::uint64_t parent = searchFolder("needle");
  SearchRequest within;
  within.scope = SearchRequest::Scope::withinSession;
  within.session = parent;
  within.query.text = u"two";
  const SearchService::Started started = searches().startRequest(within);
  ASSERT_NE(started.session, 0u) << toUtf8(started.message);
  test::peerOf<app::ISearchSessions>(*frame).showSearchSession(started.session);
  waitForRows(started.session);
  ASSERT_EQ(results()->model().rowCount(), 1);

  // A refinement is saved only as the whole question.
  bool saveSearchOffered = true;
  frame->components().bottomPanel_->toolPanel()->menuRunner = [&](QMenu& menu, QPoint, std::uint32_t) {
    for (const QAction* item : menu.actions())
      if (item->text() == QStringLiteral("Save Search...")) saveSearchOffered = item->isEnabled();
    return 0;
  };
  QTest::mouseClick(frame->components().bottomPanel_->toolPanel()->button(CToolPanel::kCmdMoreActions),
                    Qt::LeftButton);
  EXPECT_FALSE(saveSearchOffered);
  {
    test::ModalAnswers answers({nameTheSearch(u"Second needles", u"Save Effective Search")});
    moreAction(QStringLiteral("Save Effective Search..."));
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  SavedSearchStore store(start.paths.dataFolder + u"/Searches");
  store.reload();
  const SavedSearch* saved = store.findByName(u"Second needles");
  ASSERT_NE(saved, nullptr) << toUtf8(frame->components().status_->statusText());
  EXPECT_TRUE(refuseResultSources(saved->definition)) << "it names no results of this run";
}

// A finished sequence search of two sequences, the first of two members, made as its job would.
std::uint64_t addSequenceSession(SearchService& searches, const std::u16string& path) {
  auto session = std::make_shared<SearchSession>();
  session->sequenceSearch = true;
  session->sequenceSteps = 2;
  session->state = SessionState::running;
  searches.post(session, u"sequence", {});
  SourceRecord source;
  source.displayName = u"auth.log";
  source.path = path;
  const std::int32_t at = session->storage->addSource(source);
  const std::int32_t keys = session->storage->addKeys({u"user=ann"});
  const auto hit = [&](std::uint64_t begin, std::u16string text, std::int32_t group, std::uint8_t step) {
    scan::Stored stored;
    stored.source = at;
    stored.begin = begin;
    stored.end = begin + 4;
    stored.exact = true;
    stored.textId = session->storage->addText(std::move(text));
    stored.group = group;
    stored.step = step;
    return stored;
  };
  {
    std::lock_guard lock(session->mutex);
    session->hits = {hit(0, u"login ann", 0, 0), hit(40, u"fail ann", 0, 1), hit(80, u"login bob", 1, 0)};
    session->sequences = {{0, 2, keys, 0, 20'000'000}, {2, 1, -1, 30'000'000, 30'000'000}};
  }
  session->end(SessionState::completed, u"", 0);
  return session->id;
}

TEST_F(FrameSearchResultsCommandsTest, ASequenceSearchListsItsSequencesAsGroupsThatOpenAndClose) {
  const std::uint64_t session = addSequenceSession(searches(), utf8ToUtf16(logs + "/app.log"));
  test::peerOf<app::ISearchSessions>(*frame).showSearchSession(session);
  CSearchResultsView* view = results();
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->sequences().size() == 2; }));
  ASSERT_TRUE(view->sequenceMode());
  const ResultsModel& model = view->model();
  ASSERT_EQ(model.rowCount(), 5);  // two headers and three members
  const auto cell = [&](int row, int column) {
    return model.data(model.index(row, column), Qt::DisplayRole).toString();
  };
  EXPECT_EQ(cell(0, 0), QStringLiteral("▾  Sequence 1"));
  EXPECT_TRUE(cell(0, 3).endsWith(QStringLiteral(" · user=ann · 2 steps"))) << cell(0, 3).toStdString();
  EXPECT_EQ(cell(0, 4), QStringLiteral("auth.log → auth.log"));
  EXPECT_EQ(cell(2, 0), QStringLiteral("2  auth.log"));
  EXPECT_TRUE(cell(3, 3).contains(QStringLiteral("by time (no correlation)")));

  // Left on a member goes to its header; Left there closes the group, Right opens it again.
  ResultsTable* table = view->table();
  table->setFocus();
  table->setCurrentIndex(model.index(2, 0));
  QTest::keyClick(table, Qt::Key_Left);
  EXPECT_EQ(table->currentIndex().row(), 0);
  QTest::keyClick(table, Qt::Key_Left);
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(cell(0, 0), QStringLiteral("▸  Sequence 1"));
  QTest::keyClick(table, Qt::Key_Right);
  EXPECT_EQ(model.rowCount(), 5);
  // A click on a header's triangle closes it; a click further right only selects it.
  const QRect header = table->visualRect(model.index(0, 0));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(header.left() + 4, header.center().y()));
  EXPECT_EQ(model.rowCount(), 3);
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(header.right() - 4, header.center().y()));
  EXPECT_EQ(model.rowCount(), 3);
  QTest::keyClick(table, Qt::Key_Return);
  EXPECT_EQ(model.rowCount(), 5) << "Enter on a header opens it";

  // A header and its member copy the sequence once.
  table->selectRow(0);
  table->selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  view->copy();
  const QString copied = QApplication::clipboard()->text();
  EXPECT_TRUE(copied.startsWith(QStringLiteral("Sequence 1 · "))) << copied.toStdString();
  EXPECT_EQ(copied.count(QStringLiteral("\n  ")), 2) << copied.toStdString();

  // The export takes every member of the selected sequence, one row each.
  const RowTable exported = view->exportTable(true);
  EXPECT_EQ(exported.columns.size(), 11u);
  ASSERT_EQ(exported.rows.size(), 2u);
  EXPECT_EQ(exported.rows[1][0], u"1");
  EXPECT_EQ(exported.rows[1][1], u"2");
  EXPECT_EQ(exported.rows[1][10].substr(exported.rows[1][10].find(u" · ")), u" · user=ann · 2 steps");

  // Column headers do not sort sequences; they say how they are ordered.
  view->sortByColumn(0);
  EXPECT_EQ(view->sortColumn(), -1);
  EXPECT_TRUE(frame->components().status_->statusText().starts_with(u"Sequences are listed in time order"));
}

// A hit far down a log, well into its line, opens with the whole line shown: the page starts at the
// line's start with its number in the gutter, nothing is scrolled sideways, and the match is selected.
// A hit whose file another took the place of since the search is not opened at the old position.
TEST_F(FrameSearchResultsCommandsTest, OpeningAHitOfAReplacedFileSaysTheResultIsStale) {
  searchFolder("needle");
  ASSERT_EQ(results()->model().rowCount(), 2);
  writeFile(logs + "/other.tmp", "something else entirely\n");
  std::filesystem::rename(logs + "/other.tmp", logs + "/app.log");
  ResultsTable* table = results()->table();
  table->setFocus();
  table->setCurrentIndex(results()->model().index(0, 0));
  QTest::keyClick(table, Qt::Key_Return);
  EXPECT_EQ(frame->activeDocument(), nullptr);
  EXPECT_EQ(toUtf8(frame->components().status_->statusText()),
            "This result is stale: app.log was replaced by another file since the search - run the search "
            "again.");
  EXPECT_TRUE(frame->components().status_->statusIsProblem());
}

TEST_F(FrameSearchResultsCommandsTest, OpeningAHitShowsItsWholeLineWithItsNumber) {
  std::string text;
  for (int line = 1; line <= 300; ++line)
    text += line == 250 ? "line 250 has a few words before the pinmark and after it\n"
                        : "line " + std::to_string(line) + " is plain\n";
  writeFile(logs + "/long.log", text);
  searchFolder("pinmark");
  ASSERT_EQ(results()->model().rowCount(), 1);
  ResultsTable* table = results()->table();
  table->setFocus();
  table->setCurrentIndex(results()->model().index(0, 0));
  QTest::keyClick(table, Qt::Key_Return);
  ASSERT_NE(frame->activeDocument(), nullptr);
  ASSERT_EQ(frame->activeDocument()->path(), utf8ToUtf16(logs + "/long.log"));

  const std::uint64_t lineStart = text.find("line 250 ");
  const std::uint64_t match = text.find("pinmark");
  const ViewState* view = frame->activeView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::min(view->caret, view->anchor), match);
  EXPECT_EQ(std::max(view->caret, view->anchor), match + 7);
  CTailView* tail = frame->findTailViewOf(view->viewId);
  ASSERT_NE(tail, nullptr);
  // The view paints the numbers by itself once the line index has them: nobody scrolls here.
  const TailRowCache& rows = tail->shownRows();
  EXPECT_TRUE(test::waitForQtCondition([&] {
    if (rows.count == 0) return false;
    for (std::uint64_t i = 0; i < rows.count; ++i)
      if (!rows.rows[i].lineNumberKnown) return false;
    return true;
  }));
  ASSERT_GT(rows.count, 0u);
  bool shown = false;
  for (std::uint64_t i = 0; i < rows.count; ++i) {
    const VisibleRow& row = rows.rows[i];
    EXPECT_TRUE(row.lineStart == 0 || text[row.lineStart - 1] == '\n') << "row " << i << " starts mid-line";
    if (row.lineStart == lineStart) shown = row.lineNumber == 250 && !row.continuation;
  }
  EXPECT_TRUE(shown);
  EXPECT_EQ(frame->activeView()->hScroll, 0u);
}

}  // namespace
}  // namespace qv::app
