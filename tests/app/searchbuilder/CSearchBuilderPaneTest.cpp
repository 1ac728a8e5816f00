// The builder pane driven as a user drives it: the rows a draft makes, adding conditions and groups up
// to the limits, a sequence built from the rows that runs through the search engine, the focus on the
// first problem, and the folder estimate after typing.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "app/regexworkbench/CRegexWorkbenchDlg.h"
#include "app/searchbuilder/CSearchBuilderPane.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "search/drafts/DraftEditing.h"
#include "search/sequence/SequenceJobFixture.h"
#include "support/files/TempFolder.h"
#include "support/search/FinishedSearch.h"
#include "support/window/QtWaitFor.h"
#include "ui/base/QtText.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

DraftCondition textCondition(std::u16string text, PredicateKind kind = PredicateKind::text) {
  DraftCondition condition;
  condition.kind = kind;
  condition.text = std::move(text);
  return condition;
}

std::vector<RowKind> kindsOf(const CSearchBuilderPane& pane) {
  std::vector<RowKind> kinds;
  for (const Row& row : pane.rows()) kinds.push_back(row.kind);
  return kinds;
}

// Lets a posted rebuild run.
void settle() {
  // A rebuild may replace the rows' widgets, so a pointer taken before this call should be fetched
  // again after it. The rounds are bounded, so this does not wait for timers or other threads.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Plays the application around the pane: the host's callbacks store what the pane tells them, and
// menus and the folder dialog are answered from menuAnswer and chosenFolder instead of opening.
// The helpers find controls by row kind and slot, then act on them with mouse and key events.
class CSearchBuilderPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.showMessage = [this](const std::u16string& text) { messages.push_back(text); };
    host.changed = [this] { ++changes; };
    host.chooseFolder = [this](QWidget*, const std::u16string&) {
      return std::optional<std::u16string>(chosenFolder);
    };
    pane = std::make_unique<CSearchBuilderPane>(host, nullptr);
    // Keeps the entries offered, so a test can check which were enabled, and answers with the
    // index menuAnswer holds at the time of the click.
    pane->setMenuChooser([this](QWidget*, const std::vector<BuilderMenuEntry>& entries) {
      menus.push_back(entries);
      return menuAnswer;
    });
    pane->resize(900, 600);
    pane->show();
    pane->activateWindow();
    // Focus checks need an active window. A fatal failure here keeps the test body from running at
    // all.
    ASSERT_TRUE(QTest::qWaitForWindowActive(pane.get()));
  }

  // An index or a draft path narrows the search for the row; -1 and null leave that out. Null
  // comes back both for a missing row and for a slot the row does not fill, which is how the tests
  // check that a button is absent.
  QWidget* control(RowKind kind, int slot, int index = -1, const DraftPath* path = nullptr) {
    const Row* row = pane->findRow(kind, index, path);
    return row == nullptr ? nullptr : row->slots[static_cast<std::size_t>(slot)];
  }
  void click(RowKind kind, int slot, int index = -1, const DraftPath* path = nullptr) {
    QWidget* button = control(kind, slot, index, path);
    // A fatal assertion ends only this helper; the test that called it goes on.
    ASSERT_NE(button, nullptr) << static_cast<int>(kind) << " " << slot;
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
  }
  // Chooses the entry of a drop-down list with the keyboard, from its current one.
  void choose(RowKind kind, int slot, int entry, int index = -1, const DraftPath* path = nullptr) {
    auto* combo = qobject_cast<QComboBox*>(control(kind, slot, index, path));
    ASSERT_NE(combo, nullptr);
    // Steps down or up, as the list may stand on either side of the target. Settling waits for the
    // last key, since a rebuild could replace the combo the loops are using.
    combo->setFocus();
    while (combo->currentIndex() < entry) QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > entry) QTest::keyClick(combo, Qt::Key_Up);
    settle();
  }
  // Adds to what the field holds, without selecting it first and without settling. The path comes
  // before the index here, the other way round than in click and choose.
  void type(RowKind kind, int slot, const QString& text, const DraftPath* path = nullptr, int index = -1) {
    auto* edit = qobject_cast<QLineEdit*>(control(kind, slot, index, path));
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, text);
  }

  SearchBuilderHost host;
  std::unique_ptr<CSearchBuilderPane> pane;
  std::vector<std::u16string> messages;
  std::vector<std::vector<BuilderMenuEntry>> menus;
  // Index of the entry the next menu is answered with; in the menus that add a condition, the
  // default 0 is text in a line.
  int menuAnswer = 0;
  int changes = 0;
  std::u16string chosenFolder;
};

TEST_F(CSearchBuilderPaneTest, RowsFollowTheDraft) {
  using K = RowKind;
  EXPECT_EQ(kindsOf(*pane), (std::vector<K>{K::SourcesHeader, K::FindHeader, K::WhereHeader, K::Empty}));

  SearchDraft draft;
  SearchSource folder;
  folder.kind = SourceKind::folder;
  SearchSource zip;
  zip.kind = SourceKind::archive;
  zip.path = u"logs.zip";
  SearchSource gz = zip;
  gz.path = u"app.log.2.gz";
  draft.sources = {folder, zip, gz};
  // Sequence mode starts with two steps, so one addStep makes three. In a sequence the first
  // number of a path is the step, hence {0} for a condition added to step 1.
  ASSERT_TRUE(setSequenceMode(draft, true));
  ASSERT_TRUE(addStep(draft));
  ASSERT_TRUE(addCondition(draft, {0}, textCondition(u"")));
  pane->setDraft(draft);
  // The folder has masks and folder options, the ZIP masks only, and the .gz neither, being one
  // log. A delay row stands before each step but the first, and a step without conditions shows an
  // Empty row.
  EXPECT_EQ(kindsOf(*pane),
            (std::vector<K>{K::SourcesHeader, K::Source, K::Masks, K::FolderOptions, K::Source, K::Masks,
                            K::Source, K::FindHeader, K::Step, K::Condition, K::Delay, K::Step, K::Empty,
                            K::Delay, K::Step, K::Empty, K::AddStep, K::CorrelateHeader}));
  // Paths count from 0 and the texts from 1: {1} is step 2, whose delay runs from step 1.
  const DraftPath delayBeforeStep2{1};
  EXPECT_EQ(static_cast<QLabel*>(control(K::Delay, kLabelSlot, -1, &delayBeforeStep2))->text(),
            QStringLiteral("then, after step 1: earliest"));
  EXPECT_NE(control(K::Step, kRemoveSlot), nullptr) << "three steps can lose one";

  // Removing step 1 leaves two steps, the former step 2 first with its delays emptied, and no remove buttons.
  click(K::Step, kRemoveSlot);
  ASSERT_EQ(pane->draft().steps.size(), 2u);
  EXPECT_TRUE(pane->draft().steps[0].earliestText.empty());
  EXPECT_TRUE(pane->draft().steps[0].condition.children.empty());
  EXPECT_EQ(control(K::Step, kRemoveSlot), nullptr);
}

TEST_F(CSearchBuilderPaneTest, ConditionsAndGroupsStopAtTheLimitsWithTheirMessages) {
  // 31 conditions and the root group make 32 nodes; the next is refused.
  for (int i = 0; i < 31; ++i) click(RowKind::WhereHeader, kFirstButtonSlot);
  EXPECT_EQ(pane->draft().condition.children.size(), 31u);
  EXPECT_TRUE(messages.empty());
  click(RowKind::WhereHeader, kFirstButtonSlot);
  EXPECT_EQ(pane->draft().condition.children.size(), 31u);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], u"A search has at most 32 conditions and groups.");
  // Holds the entries of the last menu offered; with no source in the draft, the seventh one is
  // disabled.
  EXPECT_FALSE(menus.back()[6].enabled) << "From source needs two sources";

  // Groups nest four levels below the root, each the other kind than its parent; a fifth is refused.
  pane->setDraft(SearchDraft{});
  messages.clear();
  click(RowKind::WhereHeader, kSecondButtonSlot);
  // A new group comes with one condition at 0, so the group added inside it next is child 1. The
  // path grows from {0} to {0, 1, 1, 1}, the fourth level, and the click after the loop asks for a
  // fifth.
  DraftPath path{0};
  for (int level = 2; level <= 4; ++level) {
    click(RowKind::Group, kSecondButtonSlot, -1, &path);
    path.push_back(1);
  }
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(conditionAt(pane->draft(), DraftPath{0})->kind, PredicateKind::any);
  EXPECT_EQ(conditionAt(pane->draft(), DraftPath{0, 1})->kind, PredicateKind::all);
  // The focus lands in the new group's first condition.
  const DraftPath deepest{0, 1, 1, 1, 0};
  EXPECT_TRUE(control(RowKind::Condition, kFirstEditSlot, -1, &deepest)->hasFocus());
  click(RowKind::Group, kSecondButtonSlot, -1, &path);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            u"A search has at most 32 conditions and groups (96 in a sequence's steps), nested at most 4 "
            u"levels deep.");
}

TEST_F(CSearchBuilderPaneTest, ChangingAConditionsKindKeepsOrClearsItsText) {
  click(RowKind::WhereHeader, kFirstButtonSlot);
  const DraftPath first{0};
  type(RowKind::Condition, kFirstEditSlot, QStringLiteral("timeout"), &first);
  choose(RowKind::Condition, kFirstComboSlot, 3, -1, &first);  // regular expression in the whole record
  // Both kinds hold one text, so it carries over and only the scope changes.
  EXPECT_EQ(conditionAt(pane->draft(), first)->text, u"timeout");
  EXPECT_EQ(conditionAt(pane->draft(), first)->scope, TextScope::record);
  EXPECT_NE(control(RowKind::Condition, kFirstButtonSlot, -1, &first), nullptr) << "Test... for a pattern";
  choose(RowKind::Condition, kFirstComboSlot, 5, -1, &first);  // time range
  // A time range is no search text, so the old word is dropped; the row also gains a second field.
  EXPECT_TRUE(conditionAt(pane->draft(), first)->text.empty());
  EXPECT_NE(control(RowKind::Condition, kSecondEditSlot, -1, &first), nullptr);
}

TEST_F(CSearchBuilderPaneTest, TestOfAPatternGivesTheTakenPatternBackToItsCondition) {
  menuAnswer = 2;  // Regular expression in a line
  click(RowKind::WhereHeader, kFirstButtonSlot);
  const DraftPath first{0};
  type(RowKind::Condition, kFirstEditSlot, QStringLiteral("err"), &first);
  bool shown = false;
  // The click below does not return while the dialog is modal, so the poll is scheduled first and
  // runs in the dialog's own event loop. Until the dialog is there it tries again every 10 ms.
  std::function<void()> poll = [&] {
    auto* dialog = qobject_cast<CRegexWorkbenchDlg*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return QTimer::singleShot(10, poll);
    shown = true;
    EXPECT_EQ(dialog->patternBox()->text(), QStringLiteral("err"));
    EXPECT_EQ(dialog->targetList()->currentIndex(), static_cast<int>(RegexTestTarget::searchLine));
    QTest::keyClick(dialog->patternBox(), Qt::Key_End);
    // End comes first so that the keys extend err to "error \d+", wherever the cursor or a
    // selection was.
    QTest::keyClicks(dialog->patternBox(), QStringLiteral("or \\d+"));
    QTest::mouseClick(dialog->matchCaseBox(), Qt::LeftButton);
    QTest::mouseClick(dialog->useButton(), Qt::LeftButton);
  };
  QTimer::singleShot(0, poll);
  click(RowKind::Condition, kFirstButtonSlot, -1, &first);
  // Without this, a click that opened no dialog would pass over the checks inside poll unnoticed.
  ASSERT_TRUE(shown);
  EXPECT_EQ(conditionAt(pane->draft(), first)->text, u"error \\d+");
  EXPECT_TRUE(conditionAt(pane->draft(), first)->matchCase);
  EXPECT_TRUE(static_cast<QToolButton*>(control(RowKind::Condition, kToggleSlot, -1, &first))->isChecked());
}

TEST_F(CSearchBuilderPaneTest, ABuiltSequenceWithAFieldConditionRunsThroughTheEngine) {
  test::TempFolder folder;
  // Step 2 has to follow step 1 within 60 s. Ann's lines are 5 s apart and Bob's 140 s, from 60 to
  // 200, so one sequence is expected.
  folder.write("app.log", test::sequenceLogLine(0, "login user=ann") +
                              test::sequenceLogLine(5, "query user=ann") +
                              test::sequenceLogLine(60, "login user=bob") +
                              test::sequenceLogLine(200, "query user=bob"));
  chosenFolder = utf8ToUtf16(folder.path());

  menuAnswer = 2;  // A folder...
  // The path comes from chooseFolder, and the focus goes to the new row's field so that it can be
  // edited at once.
  click(RowKind::SourcesHeader, kFirstButtonSlot);
  ASSERT_EQ(pane->draft().sources.size(), 1u);
  EXPECT_EQ(pane->draft().sources[0].path, chosenFolder);
  EXPECT_TRUE(control(RowKind::Source, kFirstEditSlot, 0)->hasFocus());

  choose(RowKind::FindHeader, kFirstComboSlot, 1);
  ASSERT_TRUE(pane->draft().isSequence);
  ASSERT_EQ(pane->draft().steps.size(), 2u);
  const DraftPath step1{0};
  const DraftPath step2{1};
  menuAnswer = 4;  // Field condition
  click(RowKind::Step, kFirstButtonSlot, -1, &step1);
  const DraftPath field{0, 0};
  type(RowKind::Condition, kFirstEditSlot, QStringLiteral("message contains login"), &field);
  menuAnswer = 0;  // Text in a line
  click(RowKind::Step, kFirstButtonSlot, -1, &step2);
  const DraftPath text{1, 0};
  type(RowKind::Condition, kFirstEditSlot, QStringLiteral("query"), &text);
  auto* latest = qobject_cast<QLineEdit*>(control(RowKind::Delay, kSecondEditSlot, -1, &step2));
  // Selected first so that the keys replace whatever the new step already has as Latest.
  latest->selectAll();
  QTest::keyClicks(latest, QStringLiteral("60 s"));

  std::optional<SearchDefinition> requested;
  // runSearch both returns the definition and sends it by signal; the test goes on with the one
  // from the signal, as a listener would get it.
  QObject::connect(pane.get(), &CSearchBuilderPane::searchRequested,
                   [&](const SearchDefinition& definition) { requested = definition; });
  const auto outcome = pane->runSearch();
  // The text after << is evaluated only on failure, when the outcome does hold a
  // DefinitionProblem; on success std::get would throw.
  ASSERT_TRUE(std::holds_alternative<SearchDefinition>(outcome))
      << toUtf8(std::get<DefinitionProblem>(outcome).message);
  ASSERT_TRUE(requested.has_value());
  const SearchDefinition& definition = *requested;
  ASSERT_EQ(definition.sources.size(), 1u);
  EXPECT_EQ(definition.sources[0].kind, SourceKind::folder);
  ASSERT_TRUE(definition.sequence.has_value());
  ASSERT_EQ(definition.sequence->steps.size(), 2u);
  ASSERT_EQ(definition.sequence->steps[0].predicate.children.size(), 1u);
  EXPECT_EQ(definition.sequence->steps[0].predicate.children[0].kind, PredicateKind::field);
  EXPECT_EQ(definition.sequence->steps[1].predicate.children[0].kind, PredicateKind::text);
  EXPECT_EQ(definition.sequence->steps[1].latest, 60 * kTicksPerSecond);

  Settings settings;
  // Both executors are declared before the workspace that uses them, so they are destroyed after
  // it.
  TaskExecutor first(2, false);
  TaskExecutor second(1, false);
  Workspace workspace(settings, first, second, Workspace::Callbacks{});
  SearchRequest request;
  request.definition = definition;
  const SearchService::Started started = workspace.searchService().startRequest(request);
  ASSERT_NE(started.session, 0u) << toUtf8(started.message);
  const auto session = test::finishedSearch(workspace.searchService(), started.session);
  ASSERT_TRUE(session);
  // State and results belong to a session shared with the search service, so they are read under
  // its mutex.
  std::lock_guard lock(session->mutex);
  EXPECT_EQ(session->state, SessionState::completed) << toUtf8(session->statusText);
  // Ann's query follows her login within a minute; Bob's comes too late.
  ASSERT_EQ(session->sequences.size(), 1u);
  EXPECT_EQ(session->sequences[0].memberCount, 2u);
  EXPECT_EQ(session->sequences[0].start, test::sequenceTicksAt(0));
}

TEST_F(CSearchBuilderPaneTest, TheFirstProblemIsShownAndFocused) {
  // Without a source: the button that adds one.
  auto outcome = pane->runSearch();
  ASSERT_TRUE(std::holds_alternative<DefinitionProblem>(outcome));
  EXPECT_TRUE(control(RowKind::SourcesHeader, kFirstButtonSlot)->hasFocus());

  // An empty text condition: its own field.
  SearchDraft withSource;
  withSource.sources.push_back(SearchSource{});
  pane->setDraft(withSource);
  click(RowKind::WhereHeader, kFirstButtonSlot);
  // Adding the condition may already have put the focus in its field. Moving it to the button
  // first proves that runSearch brings it there.
  control(RowKind::WhereHeader, kFirstButtonSlot)->setFocus();
  outcome = pane->runSearch();
  ASSERT_TRUE(std::holds_alternative<DefinitionProblem>(outcome));
  ASSERT_FALSE(messages.empty());
  EXPECT_TRUE(messages.back().starts_with(u"Condition 1: ")) << toUtf8(messages.back());
  const DraftPath first{0};
  EXPECT_TRUE(control(RowKind::Condition, kFirstEditSlot, -1, &first)->hasFocus());

  // A sequence whose step 2 has no Latest: the delay row before step 2.
  SearchDraft draft;
  draft.sources.push_back(SearchSource{});
  ASSERT_TRUE(setSequenceMode(draft, true));
  draft.steps[0].condition.children = {textCondition(u"login")};
  draft.steps[1].condition.children = {textCondition(u"query")};
  // Blanks alone count as no Latest. Both steps have a filled condition, so the delay is the first
  // problem found.
  draft.steps[1].latestText = u"  ";
  pane->setDraft(draft);
  outcome = pane->runSearch();
  ASSERT_TRUE(std::holds_alternative<DefinitionProblem>(outcome));
  EXPECT_EQ(messages.back(), u"Step 2: set Latest - the longest delay after step 1");
  const DraftPath step2{1};
  EXPECT_TRUE(control(RowKind::Delay, kFirstEditSlot, -1, &step2)->hasFocus());

  // A condition problem in step 2 is numbered within it and focuses its row.
  draft.steps[1].latestText = u"30 s";
  draft.steps[1].condition.children.push_back(textCondition(u"", PredicateKind::field));
  pane->setDraft(draft);
  outcome = pane->runSearch();
  ASSERT_TRUE(std::holds_alternative<DefinitionProblem>(outcome));
  EXPECT_TRUE(messages.back().starts_with(u"Step 2, condition 2: ")) << toUtf8(messages.back());
  const DraftPath second{1, 1};
  EXPECT_TRUE(control(RowKind::Condition, kFirstEditSlot, -1, &second)->hasFocus());
}

TEST_F(CSearchBuilderPaneTest, SourceKindsAndArchivePathsReshapeTheirRows) {
  SearchDraft draft;
  SearchSource folder;
  folder.kind = SourceKind::folder;
  folder.path = u"/logs";
  folder.include = u"*.log";
  folder.formats = {u"builtin:x"};
  folder.archives = true;
  SearchSource zip;
  zip.kind = SourceKind::archive;
  zip.path = u"logs.zip";
  zip.include = u"api/*";
  draft.sources = {folder, zip, SearchSource{}};
  ASSERT_TRUE(setSequenceMode(draft, true));
  // Positions among the sources, counted from 0; the list shows them as S1 and S3.
  draft.steps[1].sources = {0, 2};
  pane->setDraft(draft);
  const DraftPath step2{1};
  auto* stepSources = qobject_cast<QComboBox*>(control(RowKind::Step, kSecondComboSlot, -1, &step2));
  ASSERT_NE(stepSources, nullptr);
  EXPECT_EQ(stepSources->currentText(), QStringLiteral("in S1 + S3"));

  // A pasted entry splits off the archive's path; the masks row stays while the path is a ZIP.
  auto* archivePath = qobject_cast<QLineEdit*>(control(RowKind::Source, kFirstEditSlot, 1));
  archivePath->selectAll();
  // What stands before :: is the archive and the rest its entry, here logs.zip and api/api.log.
  QTest::keyClicks(archivePath, QStringLiteral("logs.zip::api/api.log"));
  settle();
  EXPECT_EQ(pane->draft().sources[1].path, u"logs.zip");
  EXPECT_EQ(pane->draft().sources[1].entry, u"api/api.log");
  EXPECT_NE(pane->findRow(RowKind::Masks, 1), nullptr);
  // Asked for again, as the rebuild may have replaced the field.
  archivePath = qobject_cast<QLineEdit*>(control(RowKind::Source, kFirstEditSlot, 1));
  archivePath->selectAll();
  QTest::keyClicks(archivePath, QStringLiteral("app.log.2.gz"));
  settle();
  EXPECT_EQ(pane->findRow(RowKind::Masks, 1), nullptr);
  EXPECT_TRUE(pane->draft().sources[1].include.empty());

  // A folder becoming one source takes the current tab's path and keeps its compressed and archive settings.
  host.currentSourcePath = [] { return std::u16string(u"/var/log/app.log"); };
  // Built anew from the host that now has currentSourcePath. The draft set next is the test's own,
  // untouched by the edits above, with the folder still first.
  pane = std::make_unique<CSearchBuilderPane>(host, nullptr);
  pane->setDraft(draft);
  choose(RowKind::Source, kFirstComboSlot, 1, 0);
  const SearchSource& changed = pane->draft().sources[0];
  EXPECT_EQ(changed.kind, SourceKind::source);
  EXPECT_EQ(changed.path, u"/var/log/app.log");
  // Masks and formats choose among the files of a folder and mean nothing for a single source, so
  // both are emptied.
  EXPECT_TRUE(changed.include.empty());
  EXPECT_TRUE(changed.formats.empty());
  EXPECT_TRUE(changed.archives);
  EXPECT_EQ(pane->findRow(RowKind::Masks, 0), nullptr);
}

TEST(CSearchBuilderPaneEstimateTest, ATypedFolderIsEstimatedOnceAfterTheLastKeystroke) {
  test::TempFolder folder;
  folder.write("one.log", "a line\n");
  SearchBuilderHost host;
  std::vector<std::thread> workers;
  // Real threads, kept so that they can be joined at the end: destroying a std::thread that is
  // still joinable ends the program.
  host.runInBackground = [&](std::function<void()> work) { workers.emplace_back(std::move(work)); };
  host.currentFolder = [] { return std::u16string(); };
  CSearchBuilderPane pane(host, nullptr);
  // Entry 2 is the folder; this host has no chooseFolder, so the path is left to be typed.
  pane.setMenuChooser([](QWidget*, const std::vector<BuilderMenuEntry>&) { return 2; });
  pane.show();
  QTest::mouseClick(pane.findRow(RowKind::SourcesHeader)->slots[kFirstButtonSlot], Qt::LeftButton);
  settle();
  auto* path = qobject_cast<QLineEdit*>(pane.findRow(RowKind::Source, 0)->slots[kFirstEditSlot]);
  ASSERT_NE(path, nullptr);
  QTest::keyClicks(path, QString::fromStdString(folder.path()));
  ASSERT_TRUE(test::waitForQtCondition([&] {
    // Looked up again in each round, since the rows may be rebuilt while waiting.
    const Row* options = pane.findRow(RowKind::FolderOptions, 0);
    return options != nullptr && !static_cast<QLabel*>(options->slots[kLabelSlot])->text().isEmpty();
  }));
  const QString text =
      static_cast<QLabel*>(pane.findRow(RowKind::FolderOptions, 0)->slots[kLabelSlot])->text();
  EXPECT_TRUE(text.startsWith(QStringLiteral("1 file, 0 compressed logs - about "))) << text.toStdString();
  // The path was typed key by key, yet only one estimate ran: a key press during the wait puts it
  // off.
  EXPECT_EQ(pane.estimatesStarted(), 1u);

  // A condition's text does not change what the search reads: no new estimate.
  QTest::mouseClick(pane.findRow(RowKind::WhereHeader)->slots[kFirstButtonSlot], Qt::LeftButton);
  settle();
  // Its wait for the estimate runs out (the pane's one timer), and no estimate starts.
  const QList<QTimer*> timers = pane.findChildren<QTimer*>(Qt::FindDirectChildrenOnly);
  ASSERT_EQ(timers.size(), 1);
  // Waiting for the timer to run out gives the count below its meaning: before that, an unchanged
  // count could just mean that the estimate was still to come.
  ASSERT_TRUE(test::waitForQtCondition([&] { return !timers.front()->isActive(); }));
  EXPECT_EQ(pane.estimatesStarted(), 1u);
  for (std::thread& worker : workers) worker.join();
}

}  // namespace
}  // namespace qv::app
