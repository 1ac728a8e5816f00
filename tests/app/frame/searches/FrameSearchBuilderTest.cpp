// The builder of Advanced Search in the real main window: the simple form's search carried into the
// builder, a field condition and a sequence built there and run into Search Results, the way back to
// the simple form, and the simple form's "Test..." button handing a pattern to the tester and back.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/advancedsearch/CAdvancedSearchView.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/metrics/IMetricSearches.h"
#include "app/regexworkbench/CRegexWorkbenchDlg.h"
#include "app/searchbuilder/CSearchBuilderPane.h"
#include "app/searches/SearchesComponent.h"
#include "app/searchresults/CSearchResultsView.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "search/launch/RequestDefinition.h"
#include "search/saved/SavedSearchStore.h"
#include "search/sequence/SequenceJobFixture.h"
#include "search/service/SearchService.h"
#include "support/files/TempFolder.h"
#include "support/window/QtWaitFor.h"
#include "ui/MenuDriver.h"
#include "ui/theme/Theme.h"
#include "ui/toolpanel/CToolPanel.h"
#include "ui/toolpanel/ToolPanelButton.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

void settleBuilder() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

class FrameSearchBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
  }

  CAdvancedSearchView* openAdvancedSearch() {
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused != nullptr ? focused : frame.get(), Qt::Key_F,
                    Qt::ControlModifier | Qt::AltModifier);
    return test::toolViewOf<app::CAdvancedSearchView>(*frame);
  }

  QWidget* control(RowKind kind, int slot, const DraftPath* path = nullptr) {
    const Row* row =
        test::toolViewOf<app::CAdvancedSearchView>(*frame)->builderPane()->findRow(kind, -1, path);
    return row == nullptr ? nullptr : row->slots[static_cast<std::size_t>(slot)];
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

  SearchService& searches() { return frame->workspace()->searchService(); }

  // Waits until the session ended and Search Results shows all it stored.
  void waitForResults(std::uint64_t session) {
    CSearchResultsView* results = test::toolViewOf<app::CSearchResultsView>(*frame);
    ASSERT_TRUE(test::waitForQtCondition([&] {
      const std::shared_ptr<SearchSession> found = searches().findSession(session);
      const auto summary = searches().summaryText(session);
      return found && !found->isRunning() && summary && results->shownSession() == session &&
             results->loadedCount() == summary->stored && !results->loading();
    })) << "session "
        << session << " shown " << results->shownSession() << " loaded " << results->loadedCount()
        << " loading " << results->loading() << " state "
        << toUtf8(test::toolViewOf<app::CAdvancedSearchView>(*frame)->stateLabel()->text().toStdU16String());
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameSearchBuilderTest, TheFormsFolderGoesIntoTheBuilderWhoseSearchesRunIntoSearchResults) {
  const std::string logs = folder.path("logs");
  std::filesystem::create_directories(logs);
  std::ofstream(logs + "/app.log", std::ios::binary)
      << test::sequenceLogLine(0, "login user=ann") << test::sequenceLogLine(5, "query user=ann")
      << test::sequenceLogLine(60, "login user=bob") << test::sequenceLogLine(200, "query user=bob");
  CAdvancedSearchView* view = openAdvancedSearch();
  ASSERT_NE(view, nullptr);
  int questions = 0;
  view->askQuestion = [&](const PresetQuestion&) {
    ++questions;
    return 0;
  };

  // The simple form: folder contents of the logs folder, no text yet.
  QComboBox* scope = view->scopeList();
  scope->setFocus();
  while (scope->currentIndex() < 3) QTest::keyClick(scope, Qt::Key_Down);
  view->folderBox()->setFocus();
  view->folderBox()->selectAll();
  QTest::keyClicks(view->folderBox(), QString::fromStdString(logs));

  QTest::mouseClick(view->builderButton(), Qt::LeftButton);
  settleBuilder();
  ASSERT_TRUE(view->inBuilder());
  CSearchBuilderPane* pane = view->builderPane();
  EXPECT_TRUE(pane->isVisible());
  EXPECT_FALSE(view->queryBox()->isVisible());
  EXPECT_EQ(view->builderButton()->text(), QStringLiteral("Simple form"));
  ASSERT_EQ(pane->draft().sources.size(), 1u);
  EXPECT_EQ(pane->draft().sources[0].kind, SourceKind::folder);
  EXPECT_EQ(pane->draft().sources[0].path, utf8ToUtf16(logs));
  // The folder's size is estimated off the window thread, on the frame's executor.
  EXPECT_TRUE(test::waitForQtCondition(
      [&] { return !pane->estimateTexts().empty() && !pane->estimateTexts()[0].empty(); }));

  // A field condition, chosen from the add menu, typed, and run with Enter.
  pane->setMenuChooser([](QWidget*, const std::vector<BuilderMenuEntry>&) { return 4; });
  QWidget* add = control(RowKind::WhereHeader, kFirstButtonSlot);
  ASSERT_NE(add, nullptr);
  QTest::mouseClick(add, Qt::LeftButton);
  settleBuilder();
  const DraftPath first{0};
  auto* condition = qobject_cast<QLineEdit*>(control(RowKind::Condition, kFirstEditSlot, &first));
  ASSERT_NE(condition, nullptr);
  EXPECT_TRUE(condition->hasFocus());
  QTest::keyClicks(condition, QStringLiteral("message contains login"));
  QTest::keyClick(condition, Qt::Key_Return);
  const std::uint64_t records = view->lastSession();
  ASSERT_NE(records, 0u) << view->stateLabel()->text().toStdString();
  EXPECT_EQ(frame->components().bottomPanel_->toolPanel()->currentKey(), u"search");
  waitForResults(records);
  EXPECT_EQ(test::toolViewOf<app::CSearchResultsView>(*frame)->model().rowCount(), 2);

  // Back in the view, the same search becomes a sequence: a login, then a query within a minute.
  ASSERT_EQ(openAdvancedSearch(), view);
  auto* find = qobject_cast<QComboBox*>(control(RowKind::FindHeader, kFirstComboSlot));
  ASSERT_NE(find, nullptr);
  find->setFocus();
  QTest::keyClick(find, Qt::Key_Down);
  settleBuilder();
  ASSERT_TRUE(pane->draft().isSequence);
  ASSERT_EQ(pane->draft().steps.size(), 2u);
  const DraftPath step1{0};
  const DraftPath step2{1};
  if (pane->draft().steps[0].condition.children.empty()) {
    QTest::mouseClick(control(RowKind::Step, kFirstButtonSlot, &step1), Qt::LeftButton);
    settleBuilder();
    const DraftPath login{0, 0};
    QTest::keyClicks(qobject_cast<QLineEdit*>(control(RowKind::Condition, kFirstEditSlot, &login)),
                     QStringLiteral("message contains login"));
  }
  pane->setMenuChooser([](QWidget*, const std::vector<BuilderMenuEntry>&) { return 0; });  // text in a line
  QTest::mouseClick(control(RowKind::Step, kFirstButtonSlot, &step2), Qt::LeftButton);
  settleBuilder();
  const DraftPath query{1, static_cast<std::uint16_t>(pane->draft().steps[1].condition.children.size() - 1)};
  QTest::keyClicks(qobject_cast<QLineEdit*>(control(RowKind::Condition, kFirstEditSlot, &query)),
                   QStringLiteral("query"));
  auto* latest = qobject_cast<QLineEdit*>(control(RowKind::Delay, kSecondEditSlot, &step2));
  ASSERT_NE(latest, nullptr);
  latest->setFocus();
  latest->selectAll();
  QTest::keyClicks(latest, QStringLiteral("60 s"));
  QTest::mouseClick(view->searchButton(), Qt::LeftButton);
  const std::uint64_t sequences = view->lastSession();
  ASSERT_NE(sequences, records) << view->stateLabel()->text().toStdString();
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const std::shared_ptr<SearchSession> found = searches().findSession(sequences);
    return found && !found->isRunning();
  }));
  EXPECT_EQ(test::toolViewOf<app::CSearchResultsView>(*frame)->shownSession(), sequences);
  {
    const std::shared_ptr<SearchSession> session = searches().findSession(sequences);
    std::lock_guard lock(session->mutex);
    EXPECT_EQ(session->state, SessionState::completed) << toUtf8(session->statusText);
    // Ann's query follows her login within a minute; Bob's comes too late.
    ASSERT_EQ(session->sequences.size(), 1u);
    EXPECT_EQ(session->sequences[0].start, test::sequenceTicksAt(0));
  }

  // A sequence cannot be shown by the simple form: leaving asks, and closing the question stays.
  ASSERT_EQ(openAdvancedSearch(), view);
  QTest::mouseClick(view->builderButton(), Qt::LeftButton);
  EXPECT_EQ(questions, 1);
  EXPECT_TRUE(view->inBuilder());
  EXPECT_TRUE(pane->draft().isSequence);

  // One folder and one field condition fit the simple form: back at once, without a question.
  find = qobject_cast<QComboBox*>(control(RowKind::FindHeader, kFirstComboSlot));
  find->setFocus();
  QTest::keyClick(find, Qt::Key_Up);
  settleBuilder();
  ASSERT_FALSE(pane->draft().isSequence);
  ASSERT_EQ(pane->draft().condition.children.size(), 1u);
  QTest::mouseClick(view->builderButton(), Qt::LeftButton);
  EXPECT_EQ(questions, 1);
  EXPECT_FALSE(view->inBuilder());
  EXPECT_TRUE(view->queryBox()->isVisible());
  EXPECT_EQ(view->queryBox()->text(), QStringLiteral("message contains login"));
  EXPECT_EQ(view->modeList()->currentIndex(), static_cast<int>(QueryMode::fieldCondition));
  EXPECT_EQ(view->scopeList()->currentIndex(), static_cast<int>(FormScope::folderContents));
  EXPECT_EQ(view->folderBox()->text(), QString::fromStdString(logs));

  // Search Within from Search Results while the builder is open: its one source becomes those results.
  QTest::mouseClick(view->builderButton(), Qt::LeftButton);
  ASSERT_TRUE(view->inBuilder());
  frame->components().bottomPanel_->showToolView(u"search", true);
  clickHeaderAction(CSearchResultsView::kActionSearchWithin);
  EXPECT_EQ(frame->components().bottomPanel_->toolPanel()->currentKey(), u"advanced");
  ASSERT_EQ(pane->draft().sources.size(), 1u);
  EXPECT_EQ(pane->draft().sources[0].kind, SourceKind::session);
  EXPECT_EQ(pane->draft().sources[0].session, sequences);
  EXPECT_EQ(view->stateLabel()->text().toStdU16String(),
            qv::format(u"Search within the results of #{}: only its results are checked again.", sequences));

  // Edit Search from Search Results opens the shown search's request in the builder.
  frame->components().bottomPanel_->showToolView(u"search", true);
  clickHeaderAction(CSearchResultsView::kActionEditSearch);
  EXPECT_EQ(frame->components().bottomPanel_->toolPanel()->currentKey(), u"advanced");
  EXPECT_TRUE(view->inBuilder());
  EXPECT_TRUE(view->stateLabel()->text().startsWith(
      QStringLiteral("Change the search and run it again - a new search session; the earlier one stays")))
      << view->stateLabel()->text().toStdString();
  EXPECT_FALSE(view->dirty());
}

// The exclude cue of a folder source shows a mask the folder scan takes: a path mask with "/".
// A metrics view hands the searches a request: Advanced Search comes to the front with it filled in.
TEST_F(FrameSearchBuilderTest, ARequestHandedOverShowsAdvancedSearchFilledIn) {
  SearchRequest request;
  request.query.text = u"disk full";
  test::peerOf<app::IMetricSearches>(*frame).showSearchRequest(request, u"From the chart");
  CToolPanel* panel = frame->components().bottomPanel_->toolPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->currentKey(), u"advanced");
  CAdvancedSearchView* view = test::toolViewOf<app::CAdvancedSearchView>(*frame);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->queryBox()->text(), QStringLiteral("disk full"));
  EXPECT_EQ(view->stateLabel()->text(), QStringLiteral("From the chart"));
}

TEST_F(FrameSearchBuilderTest, TheFolderExcludeCuesMaskLeavesOutASubfolder) {
  const std::string logs = folder.path("logs");
  std::filesystem::create_directories(logs + "/archive");
  std::ofstream(logs + "/app.log", std::ios::binary) << "disk full now\n";
  std::ofstream(logs + "/archive/old.log", std::ios::binary) << "disk full then\n";
  CAdvancedSearchView* view = openAdvancedSearch();
  ASSERT_NE(view, nullptr);
  view->searchFolder(utf8ToUtf16(logs), true, u"", true);
  QTest::keyClicks(view->queryBox(), QStringLiteral("disk full"));
  QTest::mouseClick(view->builderButton(), Qt::LeftButton);
  settleBuilder();
  ASSERT_TRUE(view->inBuilder());
  auto* exclude = qobject_cast<QLineEdit*>(control(RowKind::Masks, kThirdEditSlot));
  ASSERT_NE(exclude, nullptr);
  EXPECT_EQ(exclude->placeholderText(), QStringLiteral("Exclude: *.bak; **/archive/**"));
  exclude->setFocus();
  QTest::keyClicks(exclude, QStringLiteral("*.bak; **/archive/**"));
  QTest::mouseClick(view->searchButton(), Qt::LeftButton);
  const std::uint64_t session = view->lastSession();
  ASSERT_NE(session, 0u) << view->stateLabel()->text().toStdString();
  waitForResults(session);
  const auto& model = test::toolViewOf<app::CSearchResultsView>(*frame)->model();
  ASSERT_EQ(model.rowCount(), 1);
  QString row;
  for (int column = 0; column < model.columnCount(); ++column)
    row += model.index(0, column).data().toString() + QLatin1Char('|');
  EXPECT_TRUE(row.contains(QStringLiteral("app.log"))) << row.toStdString();
  EXPECT_FALSE(row.contains(QStringLiteral("old.log"))) << row.toStdString();
}

TEST_F(FrameSearchBuilderTest, ASavedSearchTheFormCannotShowOpensInTheBuilderAndEditSearchToo) {
  SearchRequest both;
  both.query.text = u"timeout";
  SearchDefinition definition = definitionOfRequest(both);
  PredicateNode second;
  second.kind = PredicateKind::text;
  second.text = u"retry";
  definition.predicate.children.push_back(second);
  SavedSearchStore other(start.paths.dataFolder + u"/Searches");
  ASSERT_TRUE(other.add(u"Flaky", u"", definition));
  CAdvancedSearchView* view = openAdvancedSearch();
  ASSERT_NE(view, nullptr);
  std::vector<std::u16string> questions;
  view->askQuestion = [&](const PresetQuestion& question) {
    questions.push_back(question.heading);
    return 0;
  };
  view->setActive(true);
  ASSERT_EQ(view->presetList()->count(), 2);

  view->presetList()->setFocus();
  QTest::keyClick(view->presetList(), Qt::Key_Down);
  settleBuilder();
  ASSERT_TRUE(view->inBuilder()) << view->stateLabel()->text().toStdString();
  EXPECT_EQ(view->stateLabel()->text(), QStringLiteral("Loaded “Flaky”"));
  EXPECT_EQ(view->builderPane()->draft().condition.children.size(), 2u);
  EXPECT_FALSE(view->dirty());

  // Unchanged and stored: leaving does not ask, and the simple form is as it was.
  QTest::mouseClick(view->builderButton(), Qt::LeftButton);
  EXPECT_TRUE(questions.empty());
  EXPECT_FALSE(view->inBuilder());
  EXPECT_EQ(view->stateLabel()->text(),
            QStringLiteral("Back to the simple form - “Flaky” stays in the presets."));
  EXPECT_TRUE(view->queryBox()->text().isEmpty());

  // Edit Search of a session whose search is that saved search binds it again.
  SearchRequest ran;
  ran.definition = definition;
  ran.savedSearchId = other.entries().front().search->id;
  view->editSearch(ran);
  ASSERT_TRUE(view->inBuilder());
  EXPECT_EQ(
      view->stateLabel()->text(),
      QStringLiteral("Change the search and run it again - a new search session; the earlier one stays as it "
                     "is. It is the saved search “Flaky”."));
  EXPECT_EQ(view->presetList()->currentIndex(), 1);
  // A change makes leaving ask; closing the question keeps the builder and its search.
  view->builderPane()->setMenuChooser([](QWidget*, const std::vector<BuilderMenuEntry>&) { return 0; });
  QTest::mouseClick(control(RowKind::WhereHeader, kFirstButtonSlot), Qt::LeftButton);
  settleBuilder();
  EXPECT_TRUE(view->dirty());
  QTest::mouseClick(view->builderButton(), Qt::LeftButton);
  EXPECT_EQ(questions,
            std::vector<std::u16string>{u"Save the changes to “Flaky” before leaving the builder?"});
  EXPECT_TRUE(view->inBuilder());
  EXPECT_EQ(view->builderPane()->draft().condition.children.size(), 3u);

  // A request shown from elsewhere goes where it can be shown exactly.
  SearchRequest simple;
  simple.query.text = u"disk full";
  view->showRequest(simple, u"From the chart");
  EXPECT_FALSE(view->inBuilder());
  EXPECT_EQ(view->queryBox()->text(), QStringLiteral("disk full"));
  EXPECT_TRUE(view->queryBox()->hasFocus());
  EXPECT_EQ(view->binding()->bound(), nullptr);
  view->showRequest(ran, u"From the chart");
  EXPECT_TRUE(view->inBuilder());
  EXPECT_EQ(view->stateLabel()->text(), QStringLiteral("From the chart"));
  EXPECT_EQ(view->binding()->bound(), nullptr);

  // Unsaved builder work is not replaced by a saved search without a question.
  questions.clear();
  view->presetList()->setFocus();
  QTest::keyClick(view->presetList(), Qt::Key_Down);
  EXPECT_EQ(questions, std::vector<std::u16string>{u"Save the current search first?"});
  EXPECT_EQ(view->builderPane()->draft().condition.children.size(), 2u);
  // Reset empties the builder and stays in it.
  QTest::mouseClick(view->resetButton(), Qt::LeftButton);
  EXPECT_TRUE(view->inBuilder());
  ASSERT_EQ(view->builderPane()->draft().sources.size(), 1u);
  EXPECT_EQ(view->builderPane()->draft().sources[0].kind, SourceKind::open);
  EXPECT_TRUE(view->builderPane()->draft().condition.children.empty());
  EXPECT_EQ(view->stateLabel()->text(), QStringLiteral("Search reset."));
}

TEST_F(FrameSearchBuilderTest, TestButtonOpensTheTesterOnThePatternAndTakesTheNewOneBack) {
  CAdvancedSearchView* view = openAdvancedSearch();
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->testButton()->isEnabled()) << "only for a regular expression";
  view->queryBox()->setFocus();
  QTest::keyClicks(view->queryBox(), QStringLiteral("err(or)?"));
  view->modeList()->setFocus();
  QTest::keyClick(view->modeList(), Qt::Key_Down);
  ASSERT_EQ(view->modeList()->currentIndex(), static_cast<int>(QueryMode::regex));
  ASSERT_TRUE(view->testButton()->isEnabled());

  bool shown = false;
  std::function<void()> poll;
  poll = [&] {
    auto* dialog = qobject_cast<CRegexWorkbenchDlg*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      QTimer::singleShot(10, poll);
      return;
    }
    shown = true;
    EXPECT_EQ(dialog->patternBox()->text(), QStringLiteral("err(or)?"));
    EXPECT_FALSE(dialog->matchCaseBox()->isChecked());
    dialog->patternBox()->selectAll();
    QTest::keyClicks(dialog->patternBox(), QStringLiteral("fail(ed)?"));
    QTest::mouseClick(dialog->matchCaseBox(), Qt::LeftButton);
    ASSERT_TRUE(dialog->useButton()->isVisible());
    QTest::mouseClick(dialog->useButton(), Qt::LeftButton);
  };
  QTimer::singleShot(0, poll);
  QTest::mouseClick(view->testButton(), Qt::LeftButton);
  ASSERT_TRUE(shown);
  EXPECT_EQ(view->queryBox()->text(), QStringLiteral("fail(ed)?"));
  EXPECT_EQ(view->modeList()->currentIndex(), static_cast<int>(QueryMode::regex));
  EXPECT_TRUE(view->matchCaseButton()->isChecked());
  EXPECT_TRUE(view->checkPending());
}

// Every source that reads formats carries a format filter: all open sources, a folder, an archive. Its
// menu lists "Any format" first; a format chosen there narrows the source and names it on the button.
TEST_F(FrameSearchBuilderTest, OpenFolderAndArchiveSourcesFilterByFormatFromTheirMenu) {
  CAdvancedSearchView* view = openAdvancedSearch();
  ASSERT_NE(view, nullptr);
  QTest::mouseClick(view->builderButton(), Qt::LeftButton);
  settleBuilder();
  ASSERT_TRUE(view->inBuilder());
  CSearchBuilderPane* pane = view->builderPane();
  ASSERT_EQ(pane->draft().sources.size(), 1u);
  ASSERT_EQ(pane->draft().sources[0].kind, SourceKind::open);

  auto* button = qobject_cast<QToolButton*>(control(RowKind::Source, kSecondButtonSlot));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), QStringLiteral("Any format"));
  EXPECT_EQ(button->toolTip(), QStringLiteral("Only sources of these formats (as they are shown)"));
  QStringList offered;
  bool anyChecked = false;
  ui::test::whenMenuOpens([&](QMenu& menu) {
    for (QAction* action : menu.actions()) {
      if (!action->isSeparator()) offered << action->text();
      if (action->text() == QStringLiteral("Any format")) anyChecked = action->isChecked();
    }
    for (QAction* action : menu.actions()) {
      if (action->text() != QStringLiteral("Application log + stack traces")) continue;
      menu.setActiveAction(action);
      QTest::keyClick(&menu, Qt::Key_Return);
      return;
    }
    menu.close();
  });
  QTest::mouseClick(button, Qt::LeftButton);
  settleBuilder();
  ASSERT_FALSE(offered.isEmpty());
  EXPECT_EQ(offered.front(), QStringLiteral("Any format"));
  EXPECT_TRUE(anyChecked);
  EXPECT_TRUE(offered.contains(QStringLiteral("Application log + stack traces")));
  EXPECT_EQ(pane->draft().sources[0].formats, std::vector<std::u16string>{u"builtin:applog"});
  EXPECT_EQ(button->text(), QStringLiteral("AppLog"));
  EXPECT_EQ(button->toolTip(), QStringLiteral("Only sources of these formats: builtin:applog"));

  // The kind combo in its order: All open sources, One source, Folder, Results, Log history, Archive.
  struct KindCase {
    int index;
    SourceKind kind;
    const char* tooltip;  // nullptr: the kind has no format filter
  };
  const KindCase cases[] = {
      {1, SourceKind::source, nullptr},
      {2, SourceKind::folder,
       "Only files of these formats (the format each file resolves to: .varnek, your associations, "
       "detection)"},
      {3, SourceKind::session, nullptr},
      {4, SourceKind::history,
       "Only generations of these formats (the format each resolves to: .varnek, your associations, "
       "detection)"},
      {5, SourceKind::archive,
       "Only entries of these formats (the format each entry resolves to by its own name)"},
  };
  for (const KindCase& kindCase : cases) {
    SCOPED_TRACE(kindCase.index);
    auto* kind = qobject_cast<QComboBox*>(control(RowKind::Source, kFirstComboSlot));
    ASSERT_NE(kind, nullptr);
    kind->setFocus();
    while (kind->currentIndex() < kindCase.index) QTest::keyClick(kind, Qt::Key_Down);
    settleBuilder();
    ASSERT_EQ(pane->draft().sources[0].kind, kindCase.kind);
    auto* filter = qobject_cast<QToolButton*>(control(RowKind::Source, kSecondButtonSlot));
    if (kindCase.tooltip == nullptr) {
      EXPECT_EQ(filter, nullptr);
      continue;
    }
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->isVisible());
    EXPECT_EQ(filter->toolTip(), QString::fromUtf8(kindCase.tooltip));
  }
}

// At the panel's default height the builder's rows do not fit: the panel grows as the builder opens,
// so that the first condition taking the focus does not scroll the sources out of sight. The builder
// gets all the room between the top row and the state text.
TEST_F(FrameSearchBuilderTest, TheBuilderTakesThePanelsRoomAtItsDefaultHeight) {
  CAdvancedSearchView* view = openAdvancedSearch();
  ASSERT_NE(view, nullptr);
  settleBuilder();
  const int panelBefore = frame->components().bottomPanel_->toolPanel()->height();
  QTest::mouseClick(view->builderButton(), Qt::LeftButton);
  settleBuilder();
  ASSERT_TRUE(view->inBuilder());
  CSearchBuilderPane* pane = view->builderPane();
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return pane->viewport()->height() >= pane->widget()->sizeHint().height();
  })) << "panel "
      << frame->components().bottomPanel_->toolPanel()->height() << " viewport " << pane->viewport()->height()
      << " rows " << pane->widget()->sizeHint().height();
  EXPECT_GT(frame->components().bottomPanel_->toolPanel()->height(), panelBefore);
  const ui::Theme& theme = ui::currentTheme();
  // Below the pane only a gap, the state text (44) and the margin remain.
  EXPECT_LE(view->height() - pane->geometry().bottom(), theme.scale(6 + 44 + 8) + 4)
      << "view " << view->height() << " pane " << pane->geometry().y() << "+" << pane->height();
  for (const Row& row : pane->rows()) {
    const QPoint at = row.line->mapTo(pane->viewport(), QPoint(0, 0));
    EXPECT_GE(at.y(), 0) << static_cast<int>(row.kind);
    EXPECT_LE(at.y() + row.line->height(), pane->viewport()->height()) << static_cast<int>(row.kind);
  }
  // The Where heading sets itself off from the Find row above it.
  const Row* find = pane->findRow(RowKind::FindHeader);
  const Row* where = pane->findRow(RowKind::WhereHeader);
  ASSERT_TRUE(find != nullptr && where != nullptr);
  EXPECT_EQ(where->line->layout()->contentsMargins().top(), theme.scale(6));
  EXPECT_EQ(pane->rows().front().line->layout()->contentsMargins().top(), 0);
}

}  // namespace
}  // namespace qv::app
