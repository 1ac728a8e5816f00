// Advanced Search and Search Results in the real main window, driven by keys and mouse clicks: a folder
// search over a plain, a gzip-compressed and a zipped log, its hits opened at their places, a search
// within its results, and the problems that stop or cut short a search.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/advancedsearch/CAdvancedSearchView.h"
#include "app/advancedsearch/SearchForm.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/searches/SearchesComponent.h"
#include "app/searchresults/CSearchResultsView.h"
#include "app/searchresults/ResultsModel.h"
#include "app/searchresults/ResultsTable.h"
#include "app/status/CStatusStrip.h"
#include "app/status/StatusComponent.h"
#include "app/status/StatusField.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "ipc/message/IpcCommand.h"
#include "search/service/SearchService.h"
#include "sources/archive/ArchiveFixtures.h"
#include "support/files/TempFolder.h"
#include "support/window/QtWaitFor.h"
#include "ui/base/ElidedLabel.h"
#include "ui/toolpanel/CToolPanel.h"
#include "ui/toolpanel/ToolPanelButton.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr char kSearchPlainLog[] = "alpha\nbeta needle one\ngamma\n";  // the match at 11
constexpr char kSearchGzipLog[] = "x\nneedle two\n";                   // at 2
constexpr char kSearchZipLog[] = "zzz\nyyy\nthe needle three\n";       // at 12

class FrameSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
  }

  // A folder with the three logs; its path.
  std::string makeLogs() {
    const std::string logs = folder.path("logs");
    std::filesystem::create_directories(logs);
    test::writeFile(logs + "/plain.log", kSearchPlainLog);
    test::writeCompressed(logs + "/old.log.gz", test::Filter::Gzip, kSearchGzipLog);
    test::writeArchive(logs + "/bundle.zip", test::Format::Zip, test::Filter::None,
                       {{"inner.log", kSearchZipLog}});
    return logs;
  }

  QWidget* focused() const { return QApplication::focusWidget(); }

  // Ctrl+Alt+F, as the user opens the view.
  CAdvancedSearchView* openAdvancedSearch() {
    QTest::keyClick(focused() != nullptr ? focused() : frame.get(), Qt::Key_F,
                    Qt::ControlModifier | Qt::AltModifier);
    return test::toolViewOf<app::CAdvancedSearchView>(*frame);
  }

  // Types the query, picks "Folder contents" with the keyboard, types the folder and presses Enter.
  void searchFolder(CAdvancedSearchView& view, const std::string& query, const std::string& logs) {
    view.queryBox()->setFocus();
    view.queryBox()->selectAll();
    QTest::keyClicks(view.queryBox(), QString::fromStdString(query));
    QComboBox* scope = view.scopeList();
    scope->setFocus();
    while (scope->currentIndex() < 3) QTest::keyClick(scope, Qt::Key_Down);
    ASSERT_TRUE(view.folderBox()->isVisible());
    view.folderBox()->setFocus();
    view.folderBox()->selectAll();
    QTest::keyClicks(view.folderBox(), QString::fromStdString(logs));
    QTest::keyClick(view.folderBox(), Qt::Key_Return);
  }

  SearchService& searches() { return frame->workspace()->searchService(); }

  bool ended(std::uint64_t session) {
    const std::shared_ptr<SearchSession> found = searches().findSession(session);
    return found && !found->isRunning();
  }

  // Waits for the session to end, for the window to have told its outcome and for the view to have
  // loaded its rows.
  void waitForResults(std::uint64_t session) {
    CSearchResultsView* results = test::toolViewOf<app::CSearchResultsView>(*frame);
    const std::u16string told = qv::format(u"Search #{} ", session);
    ASSERT_TRUE(test::waitForQtCondition([&] {
      const auto summary = searches().summaryText(session);
      return ended(session) && summary && frame->components().status_->statusText().starts_with(told) &&
             results->shownSession() == session && results->loadedCount() == summary->stored &&
             !results->loading();
    })) << toUtf8(frame->components().status_->statusText());
  }

  int rowOf(const std::u16string& sourceName) {
    CSearchResultsView* results = test::toolViewOf<app::CSearchResultsView>(*frame);
    const ResultsModel& model = results->model();
    for (int row = 0; row < model.rowCount(); ++row)
      if (model.data(model.index(row, 0), Qt::DisplayRole)
              .toString()
              .contains(QString::fromStdU16String(sourceName)))
        return row;
    return -1;
  }

  void clickHeaderAction(std::int32_t id) {
    CToolPanel* panel = frame->components().bottomPanel_->toolPanel();
    panel->refreshActiveView();
    for (std::size_t slot = 0; slot < panel->visibleActions().size(); ++slot) {
      if (panel->actions()[static_cast<std::size_t>(panel->visibleActions()[slot])].id != id) continue;
      QTest::mouseClick(panel->button(CToolPanel::kCmdFirstAction + static_cast<int>(slot)), Qt::LeftButton);
      return;
    }
    ADD_FAILURE() << "no header button for action " << id;
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameSearchTest, AFolderSearchListsTheHitsOfPlainGzipAndZipLogsAndOpensThemAtTheirPlaces) {
  const std::string logs = makeLogs();
  CAdvancedSearchView* view = openAdvancedSearch();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(frame->components().bottomPanel_->toolPanel()->currentKey(), u"advanced");
  EXPECT_EQ(focused(), view->queryBox());

  searchFolder(*view, "needle", logs);
  const std::uint64_t session = view->lastSession();
  ASSERT_NE(session, 0u) << view->stateLabel()->text().toStdString();
  // The results show at once, while the search runs.
  EXPECT_EQ(frame->components().bottomPanel_->toolPanel()->currentKey(), u"search");
  CSearchResultsView* results = test::toolViewOf<app::CSearchResultsView>(*frame);
  EXPECT_EQ(results->shownSession(), session);
  waitForResults(session);

  EXPECT_EQ(results->model().rowCount(), 3);
  EXPECT_TRUE(results->statusLabel()->text().startsWith(QStringLiteral("Completed · ")))
      << results->statusLabel()->text().toStdString();
  EXPECT_FALSE(results->statusIsError());
  // The Advanced Search view followed the search to its end.
  EXPECT_TRUE(view->stateLabel()->text().startsWith(QStringLiteral("#%1 completed — ").arg(session)))
      << view->stateLabel()->text().toStdString();
  EXPECT_FALSE(view->cancelButton()->isEnabled());

  // A double click opens the plain log with the caret on the match.
  ResultsTable* table = results->table();
  const int plain = rowOf(u"plain.log");
  ASSERT_GE(plain, 0);
  // The Source column shows the file's kind as an icon that draws.
  const QIcon icon = results->model().index(plain, 0).data(Qt::DecorationRole).value<QIcon>();
  ASSERT_FALSE(icon.isNull());
  const QImage drawn = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
  bool ink = false;
  for (int y = 0; y < drawn.height() && !ink; ++y)
    for (int x = 0; x < drawn.width() && !ink; ++x) ink = qAlpha(drawn.pixel(x, y)) != 0;
  EXPECT_TRUE(ink);
  const QRect cell = table->visualRect(results->model().index(plain, 3));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
  ASSERT_NE(frame->activeDocument(), nullptr);
  EXPECT_EQ(frame->activeDocument()->path(), utf8ToUtf16(logs + "/plain.log"));
  EXPECT_EQ(frame->activeView()->caret, 11u);
  // A result in the file the focused view already shows moves its caret without a change of focus: the
  // status strip (and with it the Record pane and the Inspector) follows at once all the same.
  const auto positionField = [&] {
    for (const StatusField& field : frame->statusStrip()->fields())
      if (field.id == kFieldPosition) return field.text;
    return std::u16string();
  };
  // Until the tab has counted its lines the field says "Ln ?", and the count landing between the two
  // readings below would change it on its own.
  ASSERT_TRUE(test::waitForQtCondition([&] { return positionField().find(u'?') == std::u16string::npos; }))
      << toUtf8(positionField());
  IpcCommand again;
  again.kind = IpcKind::OpenFiles;
  again.paths.push_back(utf8ToUtf16(logs + "/plain.log"));
  again.offset = 20;
  again.length = 3;
  frame->openFiles(again);
  ASSERT_EQ(frame->activeView()->caret, 20u);
  const std::u16string shown = positionField();
  frame->components().status_->updateStatusStrip();
  EXPECT_EQ(shown, positionField());

  // Enter on the zipped log's hit opens the entry where it lies, at its match.
  const int zipped = rowOf(u"inner.log");
  ASSERT_GE(zipped, 0) << "the zip entry is listed by its name";
  table->setFocus();
  table->setCurrentIndex(results->model().index(zipped, 0));
  QTest::keyClick(table, Qt::Key_Return);
  const std::u16string entry = utf8ToUtf16(logs + "/bundle.zip::inner.log");
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return frame->activeDocument() != nullptr && frame->activeDocument()->path() == entry;
  })) << toUtf8(frame->components().status_->statusText());
  EXPECT_EQ(frame->activeView()->caret, 12u);

  // And the gzip-compressed log at its match.
  int gzipped = -1;
  for (int row = 0; row < results->model().rowCount(); ++row)
    if (row != plain && row != zipped) gzipped = row;
  ASSERT_GE(gzipped, 0);
  const QRect gzipCell = table->visualRect(results->model().index(gzipped, 3));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, gzipCell.center());
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, gzipCell.center());
  const std::u16string gzip = utf8ToUtf16(logs + "/old.log.gz");
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const DocumentSession* opened = frame->workspace()->sessionByPath(gzip);
    return opened != nullptr && frame->activeDocument() == opened;
  })) << toUtf8(frame->components().status_->statusText());
  EXPECT_EQ(frame->activeView()->caret, 2u);
}

// "File names in a folder": the window's file-name search lists the files whose names match.
// A folder search reads its files from the disk and numbers their lines as it reads: a file open in a tab
// and one that is not both show their hits' lines.
TEST_F(FrameSearchTest, AFolderSearchNumbersTheLinesOfOpenAndClosedFiles) {
  const std::string logs = makeLogs();
  const std::string other = logs + "/other.log";
  test::writeFile(other, "one\ntwo\nthree needle\n");
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(utf8ToUtf16(logs + "/plain.log"));
  frame->openFiles(open);
  DocumentSession* plain = frame->activeDocument();
  ASSERT_NE(plain, nullptr);
  ASSERT_TRUE(test::waitForQtCondition([&] { return plain->lineNumberAt(11).has_value(); }));

  CAdvancedSearchView* view = openAdvancedSearch();
  ASSERT_NE(view, nullptr);
  searchFolder(*view, "needle", logs);
  const std::uint64_t session = view->lastSession();
  ASSERT_NE(session, 0u);
  waitForResults(session);
  const ResultsModel& model = test::toolViewOf<app::CSearchResultsView>(*frame)->model();
  const auto lineOf = [&](const std::u16string& name) {
    const int row = rowOf(name);
    return row < 0 ? QStringLiteral("(no row)") : model.data(model.index(row, 1), Qt::DisplayRole).toString();
  };
  EXPECT_EQ(lineOf(u"plain.log"), QStringLiteral("2"));
  EXPECT_EQ(lineOf(u"other.log"), QStringLiteral("3"));
}

TEST_F(FrameSearchTest, AFileNameSearchOfAFolderListsTheFilesWhoseNamesMatch) {
  const std::string logs = makeLogs();
  CAdvancedSearchView* view = openAdvancedSearch();
  ASSERT_NE(view, nullptr);
  view->queryBox()->setFocus();
  QTest::keyClicks(view->queryBox(), QStringLiteral("*.gz"));
  QComboBox* scope = view->scopeList();
  scope->setFocus();
  while (scope->currentIndex() < static_cast<int>(FormScope::folderNames))
    QTest::keyClick(scope, Qt::Key_Down);
  view->folderBox()->setFocus();
  view->folderBox()->selectAll();
  QTest::keyClicks(view->folderBox(), QString::fromStdString(logs));
  QTest::keyClick(view->folderBox(), Qt::Key_Return);
  const std::uint64_t session = view->lastSession();
  ASSERT_NE(session, 0u) << view->stateLabel()->text().toStdString() << " / "
                         << toUtf8(frame->components().status_->statusText());
  waitForResults(session);
  CSearchResultsView* results = test::toolViewOf<app::CSearchResultsView>(*frame);
  ASSERT_EQ(results->model().rowCount(), 1);
  EXPECT_GE(rowOf(u"old.log.gz"), 0);
}

TEST_F(FrameSearchTest, SearchWithinTheResultsKeepsOnlyThoseThatAlsoMatchTheNewQuery) {
  const std::string logs = makeLogs();
  CAdvancedSearchView* view = openAdvancedSearch();
  searchFolder(*view, "needle", logs);
  const std::uint64_t first = view->lastSession();
  ASSERT_NE(first, 0u);
  waitForResults(first);

  // The header's Search Within hands the results to the Advanced Search view as its scope.
  clickHeaderAction(CSearchResultsView::kActionSearchWithin);
  EXPECT_EQ(frame->components().bottomPanel_->toolPanel()->currentKey(), u"advanced");
  EXPECT_EQ(view->pinnedSession(), first);
  EXPECT_EQ(view->scopeList()->currentText(), QStringLiteral("Within search #%1").arg(first));
  EXPECT_EQ(focused(), view->queryBox());
  QTest::keyClicks(view->queryBox(), QStringLiteral("three"));
  QTest::keyClick(view->queryBox(), Qt::Key_Return);
  const std::uint64_t refined = view->lastSession();
  ASSERT_NE(refined, first) << view->stateLabel()->text().toStdString();
  waitForResults(refined);

  CSearchResultsView* results = test::toolViewOf<app::CSearchResultsView>(*frame);
  ASSERT_EQ(results->model().rowCount(), 1);
  EXPECT_EQ(rowOf(u"inner.log"), 0);
  EXPECT_TRUE(results->statusLabel()->text().endsWith(QStringLiteral("(within #%1)").arg(first)))
      << results->statusLabel()->text().toStdString();
  // Both searches stay listed, the newest first.
  EXPECT_EQ(results->selectorSessions(), (std::vector<std::uint64_t>{refined, first}));
}

// A field condition over a JSON Lines log whose one record is padded past the line limit: the record is
// read whole within the framing limits and found; one padded past those limits is counted and said, and
// the search is never called complete.
TEST_F(FrameSearchTest, AFieldConditionReadsAHugeRecordOrSaysItCouldNot) {
  struct Case {
    std::uint64_t padding;
    std::uint64_t matches;
    SessionState state;
    std::u16string statusText;
  };
  const Case cases[] = {
      {1'048'576, 1, SessionState::completed, u""},
      {2'500'000, 1, SessionState::completed, u""},
      {5'000'000, 0, SessionState::incomplete,
       u"1 record too large to read as fields (the format's framing: 4 MiB by default)"},
  };
  CAdvancedSearchView* view = openAdvancedSearch();
  ASSERT_NE(view, nullptr);
  int run = 0;
  for (const Case& c : cases) {
    std::string log;
    for (int i = 0; i < 20'000; ++i)
      log += R"({"ts":"2026-12-30T10:00:00Z","user":"alice","msg":"request )" + std::to_string(i) + "\"}\n";
    log += R"({"ts":"2026-12-30T10:00:01Z","user":"mallory","msg":")" + std::string(c.padding, 'x') + "\"}\n";
    log += R"({"ts":"2026-12-30T10:00:02Z","user":"bob","msg":"done"})"
           "\n";
    const std::string name = "huge" + std::to_string(run++) + ".jsonl";
    test::openFileInFrame(*frame, folder.write(name, log));
    ASSERT_TRUE(test::waitForQtCondition([&] {
      const DocumentSession* session = frame->workspace()->sessionByPath(folder.wide(name));
      return session != nullptr && session->size() == log.size();
    }));
    view = openAdvancedSearch();
    view->modeList()->setCurrentIndex(static_cast<int>(QueryMode::fieldCondition));
    view->scopeList()->setCurrentIndex(static_cast<int>(FormScope::currentSource));
    view->queryBox()->setFocus();
    view->queryBox()->selectAll();
    QTest::keyClicks(view->queryBox(), QStringLiteral("user = mallory"));
    QTest::keyClick(view->queryBox(), Qt::Key_Return);
    const std::uint64_t session = view->lastSession();
    ASSERT_NE(session, 0u) << view->stateLabel()->text().toStdString();
    waitForResults(session);
    const std::optional<SessionSummary> summary = searches().summaryText(session);
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->totals.counters[scan::Counter::matches], c.matches) << c.padding;
    EXPECT_EQ(summary->state, c.state) << c.padding;
    EXPECT_EQ(summary->statusText, c.statusText) << c.padding;
    // The record not read is a source not searched whole, and the summary line says why.
    const bool untested = c.state == SessionState::incomplete;
    EXPECT_EQ(summary->totals.sourcesIncomplete, untested ? 1u : 0u) << c.padding;
    EXPECT_EQ(summary->summary.find(u"; 1 record too large to read as fields (the format's framing: 4 MiB by "
                                    u"default) - not tested") != std::u16string::npos,
              untested)
        << toUtf8(summary->summary);
  }
}

// A search of a long text in a deep folder: Search Results cuts its description and status lines with an
// ellipsis inside the view, and their tooltips keep the whole text.
TEST_F(FrameSearchTest, LongSearchTextsAreCutWithAnEllipsisInSearchResults) {
  std::string deep = folder.path("logs");
  for (int i = 0; i < 6; ++i) deep += "/a-folder-with-a-rather-long-name-" + std::to_string(i);
  std::filesystem::create_directories(deep);
  test::writeFile(deep + "/plain.log", kSearchPlainLog);
  CAdvancedSearchView* view = openAdvancedSearch();
  const std::string query = "needle" + std::string(200, 'q');
  searchFolder(*view, query, deep);
  const std::uint64_t session = view->lastSession();
  ASSERT_NE(session, 0u) << view->stateLabel()->text().toStdString();
  waitForResults(session);
  CSearchResultsView* results = test::toolViewOf<app::CSearchResultsView>(*frame);

  // The selector takes two fifths of the row, at most 440 pixels; the description the rest.
  frame->resize(1600, 900);
  ASSERT_TRUE(test::waitForQtCondition([&] { return results->selector()->width() == 440; }))
      << results->selector()->width();
  frame->resize(1024, 700);
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->width() <= 1024; })) << frame->width();
  QCoreApplication::processEvents();
  for (const ui::ElidedLabel* line : {results->descriptionLabel(), results->statusLabel()}) {
    EXPECT_LE(line->geometry().right(), results->width());
    EXPECT_EQ(line->toolTip(), line->text());
  }
  const QString described = results->descriptionLabel()->text();
  EXPECT_TRUE(described.contains(QString::fromStdString(query))) << described.toStdString();
  EXPECT_TRUE(results->descriptionLabel()->shownText().endsWith(QChar(0x2026)))
      << results->descriptionLabel()->shownText().toStdString();
}

TEST_F(FrameSearchTest, TheContextMenuOfAHitOpensItAndCopiesItsPath) {
  const std::string logs = makeLogs();
  CAdvancedSearchView* view = openAdvancedSearch();
  searchFolder(*view, "needle", logs);
  ASSERT_NE(view->lastSession(), 0u);
  waitForResults(view->lastSession());
  CSearchResultsView* results = test::toolViewOf<app::CSearchResultsView>(*frame);
  ResultsTable* table = results->table();
  const int plain = rowOf(u"plain.log");
  ASSERT_GE(plain, 0);
  const QPoint at = table->visualRect(results->model().index(plain, 0)).center();

  std::vector<QString> offered;
  int choice = CSearchResultsView::kMenuCopyPath;
  results->menuRunner = [&](QMenu& menu, QPoint) {
    offered.clear();
    for (const QAction* item : menu.actions())
      if (!item->isSeparator()) offered.push_back(item->text());
    return choice;
  };
  // The offscreen platform turns no right click into a context menu request; the request is sent as the
  // window system would after the click.
  const auto rightClick = [&] {
    QTest::mouseClick(table->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
    QApplication::sendEvent(table->viewport(), &request);
  };
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
  rightClick();
  ASSERT_FALSE(offered.empty()) << "a right click opens the menu";
  EXPECT_EQ(offered.front(), QStringLiteral("&Open at Match\tEnter"));
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdString(logs + "/plain.log"));

  choice = CSearchResultsView::kMenuOpen;
  rightClick();
  ASSERT_NE(frame->activeDocument(), nullptr);
  EXPECT_EQ(frame->activeDocument()->path(), utf8ToUtf16(logs + "/plain.log"));
  EXPECT_EQ(frame->activeView()->caret, 11u);
}

TEST_F(FrameSearchTest, AnInvalidPatternIsToldWhileTypingAndStartsNothing) {
  CAdvancedSearchView* view = openAdvancedSearch();
  QComboBox* mode = view->modeList();
  mode->setFocus();
  QTest::keyClick(mode, Qt::Key_Down);
  ASSERT_EQ(mode->currentIndex(), 1);
  view->queryBox()->setFocus();
  QTest::keyClicks(view->queryBox(), QStringLiteral("error ("));
  EXPECT_TRUE(view->checkPending());
  ASSERT_TRUE(test::waitForQtCondition([&] { return !view->checkPending(); }));
  EXPECT_TRUE(view->stateIsError());
  EXPECT_FALSE(view->stateLabel()->text().isEmpty());

  QTest::keyClick(view->queryBox(), Qt::Key_Return);
  EXPECT_EQ(view->lastSession(), 0u);
  EXPECT_TRUE(searches().sessions().empty());
  EXPECT_EQ(focused(), view->queryBox());

  // Fixing the pattern takes the complaint away.
  QTest::keyClick(view->queryBox(), Qt::Key_Backspace);
  ASSERT_TRUE(test::waitForQtCondition([&] { return !view->checkPending(); }));
  EXPECT_FALSE(view->stateIsError());
  EXPECT_TRUE(view->stateLabel()->text().isEmpty());
}

TEST_F(FrameSearchTest, AFolderSearchWithoutAQueryIsRefusedWithTheReason) {
  const std::string logs = makeLogs();
  CAdvancedSearchView* view = openAdvancedSearch();
  searchFolder(*view, "", logs);
  EXPECT_EQ(view->lastSession(), 0u);
  EXPECT_TRUE(view->stateIsError());
  EXPECT_EQ(view->stateLabel()->text(),
            QStringLiteral("Add a condition - text, a field condition or a time range"))
      << view->stateLabel()->text().toStdString();
  EXPECT_EQ(focused(), view->queryBox());
}

TEST_F(FrameSearchTest, AFolderThatIsGoneEndsTheSearchAsIncompleteInTheErrorColour) {
  const std::string logs = makeLogs();
  CAdvancedSearchView* view = openAdvancedSearch();
  searchFolder(*view, "needle", logs + "/vanished");
  const std::uint64_t session = view->lastSession();
  ASSERT_NE(session, 0u) << view->stateLabel()->text().toStdString();
  waitForResults(session);
  const auto summary = searches().summaryText(session);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->state, SessionState::incomplete);
  EXPECT_NE(view->stateLabel()->text().indexOf(QStringLiteral("folder not found")), -1)
      << view->stateLabel()->text().toStdString();
  EXPECT_TRUE(view->stateIsError());
  EXPECT_TRUE(test::toolViewOf<app::CSearchResultsView>(*frame)->statusIsError());
  EXPECT_TRUE(frame->components().status_->statusIsProblem());
  EXPECT_TRUE(frame->components().status_->statusText().starts_with(u"Search #"))
      << toUtf8(frame->components().status_->statusText());
}

TEST_F(FrameSearchTest, EscInTheResultsCancelsTheRunningSearchAndKeepsWhatItFound) {
  const std::string logs = makeLogs();
  // Enough files that the search is still running when Esc arrives.
  for (int i = 0; i < 400; ++i)
    test::writeFile(logs + "/many-" + std::to_string(i) + ".log", std::string(20000, 'x') + "\nneedle\n");
  CAdvancedSearchView* view = openAdvancedSearch();
  searchFolder(*view, "needle", logs);
  const std::uint64_t session = view->lastSession();
  ASSERT_NE(session, 0u);
  CSearchResultsView* results = test::toolViewOf<app::CSearchResultsView>(*frame);
  results->focus();
  QTest::keyClick(results->table(), Qt::Key_Escape);
  waitForResults(session);
  const auto summary = searches().summaryText(session);
  ASSERT_TRUE(summary);
  if (summary->state != SessionState::cancelled) GTEST_SKIP() << "the search ended before Esc reached it";
  EXPECT_EQ(results->model().rowCount(), static_cast<int>(summary->stored));
  EXPECT_FALSE(frame->components().status_->statusIsProblem());
}

}  // namespace
}  // namespace qv::app

namespace qv::app {
namespace {

// Bombs in a searched folder, one of them open in a tab: the search reads each up to the same safety
// limit as the tab, keeps the hits before it and names every source it stopped, with the reason.
TEST_F(FrameSearchTest, AFolderSearchStopsEachBombAtTheLimitAndSaysWhichItStopped) {
  const std::string logs = folder.path("bombs");
  std::filesystem::create_directories(logs);
  // Text first, so that the search takes it for a log, then zeros beyond the expansion ratio; a hit at
  // the very end would only be found by reading the whole bomb. Deflate gets little past the ratio even
  // on zeros, so its text is one line again and again; the other formats would pass the ratio on that
  // line alone, so theirs varies.
  const std::string head = "2026-01-02 10:00:00 INFO needle at the start\n";
  std::string same = head;
  while (same.size() < (160u << 10)) same += "2026-01-02 10:00:01 INFO the same line once more\n";
  const std::string zeros = std::string(48u << 20, '\0') + "\n" + head;
  const std::string deflateBomb = same + zeros;
  const std::string bomb = head + test::numberedLines(136u << 10) + "\n" + zeros;
  const std::vector<std::string> names = {"a.log.xz", "b.log.gz", "c.log.zst", "d.log.bz2", "e.zip"};
  test::writeCompressed(logs + "/a.log.xz", test::Filter::Xz, bomb);
  test::writeCompressed(logs + "/b.log.gz", test::Filter::Gzip, deflateBomb);
  test::writeCompressed(logs + "/c.log.zst", test::Filter::Zstd, bomb);
  test::writeCompressed(logs + "/d.log.bz2", test::Filter::Bzip2, bomb);
  test::writeArchive(logs + "/e.zip", test::Format::Zip, test::Filter::None, {{"app.log", deflateBomb}});
  test::writeFile(logs + "/plain.log", head);

  // The xz bomb is open in a tab, which stopped at the limit before the search began.
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(utf8ToUtf16(logs + "/a.log.xz"));
  frame->openFiles(open);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const DocumentSession* tab = frame->workspace()->sessionByPath(open.paths.front());
    return tab != nullptr && tab->readStopped() == ArchiveFailure::SafetyLimit;
  }));

  CAdvancedSearchView* view = openAdvancedSearch();
  searchFolder(*view, "needle", logs);
  const std::uint64_t session = view->lastSession();
  ASSERT_NE(session, 0u);
  waitForResults(session);
  const auto summary = searches().summaryText(session);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->state, SessionState::incomplete);
  // The first hit of every bomb and the plain log's, none from past a limit (the last one of each).
  EXPECT_EQ(summary->stored, names.size() + 1);
  EXPECT_NE(view->stateLabel()->text().indexOf(
                QString::fromStdU16String(archiveErrorText(ArchiveFailure::SafetyLimit))),
            -1)
      << view->stateLabel()->text().toStdString();

  const std::shared_ptr<SearchSession> found = searches().findSession(session);
  ASSERT_TRUE(found);
  const std::vector<ScopeTarget> targets = found->ledger->targets();
  std::vector<std::string> stopped;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const std::optional<SourceRecord> source = found->storage->source(static_cast<std::int32_t>(i));
    ASSERT_TRUE(source);
    if (targets[i].outcome != ScopeOutcome::incomplete) continue;
    EXPECT_TRUE(targets[i].reason.ends_with(archiveErrorText(ArchiveFailure::SafetyLimit)))
        << toUtf8(source->displayName) << ": " << toUtf8(targets[i].reason);
    stopped.push_back(toUtf8(source->displayName));
  }
  std::sort(stopped.begin(), stopped.end());
  EXPECT_EQ(stopped,
            (std::vector<std::string>{"a.log.xz", "b.log.gz", "c.log.zst", "d.log.bz2", "e.zip :: app.log"}));
}

}  // namespace
}  // namespace qv::app
