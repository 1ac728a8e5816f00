/*
 * Drives the Jobs view of a shown window: the tests put jobs into the frame's list, directly or by
 * starting a search or a hash, and read what the table, details, menu and badge make of them.
 * After changing the list directly they call refreshJobViews before looking at the rows. The
 * history is tested by destroying the frame and building another on the same folder, where the
 * jobs come back from data/jobs.jsonl. Context menus are answered through menuRunner, which
 * returns the chosen command in place of a user.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "alerts/store/AlertDefinitionStore.h"
#include "app/advancedsearch/CAdvancedSearchView.h"
#include "app/advancedsearch/PresetBinding.h"
#include "app/alerts/AlertsComponent.h"
#include "app/commands/CommandIds.h"
#include "app/explorer/CExplorerPanel.h"
#include "app/filehash/IFileHashes.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/framehost/peers/INodeIdentity.h"
#include "app/incidents/CIncidentsView.h"
#include "app/incidents/IIncidentStores.h"
#include "app/jobsview/CJobsView.h"
#include "app/jobsview/JobsComponent.h"
#include "app/jobsview/JobsModel.h"
#include "app/problems/ProblemsComponent.h"
#include "app/searches/ISavedSearches.h"
#include "app/searches/SearchesComponent.h"
#include "app/searchresults/ResultsTable.h"
#include "app/status/StatusComponent.h"
#include "app/tableexport/ExportService.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "core/diagnostics/DiagnosticsFile.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "evidence/filehash/FileHashService.h"
#include "incidents/store/IncidentStore.h"
#include "jobs/history/JobHistoryStore.h"
#include "search/launch/RequestDefinition.h"
#include "search/saved/SavedSearchStore.h"
#include "search/service/SearchService.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "support/window/TextFit.h"
#include "ui/base/QtText.h"
#include "ui/menus/PopupMenu.h"
#include "ui/toolpanel/CToolPanel.h"
#include "ui/toolpanel/ToolPanelButton.h"
#include "workspace/model/Workspace.h"

namespace qv {
namespace {

using app::CJobsView;
using app::CToolPanel;
constexpr std::uint32_t kShowJobs = 40329;
constexpr std::uint32_t kHashThisFile = 40872;

// Each test gets a fresh temporary folder and a frame of its own. A test may reset the frame and
// make another from the same start request and folder, which is how a restart is played.
class FrameJobsViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests use the frame
    // without checking it first.
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
  }
  void openLogInFrame(const std::string& name, const std::string& text) {
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(utf8ToUtf16(folder.write(name, text)));
    frame->openFiles(open);
  }
  // Opens the view the way a user does, through the menu bar. ASSERT macros need a void function,
  // so a missing item is reported with EXPECT_NE and then returned as null, and callers have to
  // check the result.
  CJobsView* showJobs() {
    QAction* item = test::openedMenuItem(*frame->menuBar(), kShowJobs);
    EXPECT_NE(item, nullptr);
    if (item == nullptr) return nullptr;
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    return frame->components().jobs_->jobsView();
  }
  // data() without a role asks for the display text, so this is what the user reads in the cell.
  // The values of JobColumn serve as the model's column numbers.
  std::u16string cell(CJobsView& view, int row, JobColumn column) {
    return ui::fromQString(view.model()->index(row, static_cast<int>(column)).data().toString());
  }
  // Searches the sources open in the frame, so a log has to be opened first for anything to be
  // found. Session 0 means that the search did not start, and the message then goes into the
  // failure text.
  std::uint64_t startSearch(const char16_t* text) {
    SearchRequest request;
    request.scope = SearchRequest::Scope::openSources;
    request.query.text = text;
    const SearchService::Started started = frame->workspace()->searchService().startRequest(request);
    EXPECT_NE(started.session, 0u) << toUtf8(started.message);
    return started.session;
  }

  // File > Calculate SHA-256 of the active tab's file; the results window is closed at once.
  void hashActiveFile() {
    // The answer has to be in place before the item is triggered, because the results window is
    // modal and is dealt with while trigger() is still running. That no answer is left over
    // afterwards proves that the window did open.
    test::ModalAnswers answers({[](QWidget& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }});
    QAction* item = test::openedMenuItem(*frame->menuBar(), kHashThisFile);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  // Waits for the hash service alone, without running the window's events, so that nothing but the
  // step under test brings the batch's end into the job list.
  bool hashesEnded() {
    const FileHashService* service = test::peerOf<app::IFileHashes>(*frame).fileHashService().get();
    // At most 3000 rounds of 10 ms, so about 30 seconds, and then false. A missing service skips
    // the loop and gives false as well.
    for (int i = 0; service != nullptr && i < 3000; ++i) {
      const std::vector<FileHashService::Batch> batches = service->batches();
      // all_of is true for an empty range, so without the empty check a service that has no batch
      // yet would count as done.
      if (!batches.empty() && std::all_of(batches.begin(), batches.end(), [](const auto& batch) {
            return batch.state == FileHashService::BatchState::finished;
          }))
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Gives the first hash job in the list's order, or null. It cannot tell two batches apart, so
  // the tests use it only while a single one has been started.
  const Job* hashJob() {
    for (const Job& job : frame->jobList().jobs())
      if (job.type == JobType::Hash) return &job;
    return nullptr;
  }

  // A new job whose result is `ref`, chosen with Go to Result in the list's menu; `whileOpen` runs while
  // the menu is open. False when the item was greyed.
  bool goToResult(CJobsView& view, JobRef ref, const std::function<void()>& whileOpen = {}) {
    JobSpec linked;
    linked.title = u"linked";
    linked.result = std::move(ref);
    frame->jobList().add(std::move(linked), preciseNow());
    frame->components().bottomPanel_->showToolView(u"jobs", true);  // back from where the last one led
    // The refresh has to come before the row is selected, or row 0 would still be the job that was
    // newest before this one.
    frame->components().jobs_->refreshJobViews();
    view.selectRow(0);  // newest first
    bool enabled = false;
    // Reads the item's state first, then runs whileOpen, then picks the command. The value
    // returned by goToResult therefore describes the item as the menu opened, even if whileOpen
    // removes what the job refers to. The runner refers to locals of this call, so it serves this
    // one menu and the next menu needs its own.
    view.menuRunner = [&](QMenu& menu, QPoint) {
      for (QAction* action : menu.actions())
        if (ui::menuCommandOf(action) == CJobsView::kMenuGoToResult) enabled = action->isEnabled();
      if (whileOpen) whileOpen();
      return static_cast<int>(CJobsView::kMenuGoToResult);
    };
    view.showContextMenu(QPoint(0, 0));
    return enabled;
  }

  // Members are destroyed in reverse order, so the frame closes its files before the temporary
  // folder goes away. Keep the frame last.
  test::TempFolder folder;
  app::WindowStartRequest start;
  std::unique_ptr<app::CMainFrame> frame;
};

// Plays two windows on one folder. The first finishes a search and is closed with an export still
// running; the second reads both back as jobs of an earlier session, filters them and clears them.
TEST_F(FrameJobsViewTest, ASearchShowsAsAJobThatFinishesAndTheHistoryBringsItBackAfterARestart) {
  ASSERT_NE(frame->components().jobs_->jobHistory(), nullptr);
  std::string log;
  for (int i = 0; i < 2000; ++i) log += "line " + std::to_string(i) + (i % 7 == 0 ? " needle\n" : "\n");
  openLogInFrame("app.log", log);
  CJobsView* view = showJobs();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->active());
  startSearch(u"needle");
  // The row count is tested first, so the cell is read only once the row exists. The status is
  // compared by its start, since more text may follow "Completed".
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return view->model()->rowCount() == 1 && cell(*view, 0, JobColumn::Status).rfind(u"Completed", 0) == 0;
  })) << toUtf8(view->model()->rowCount() != 0 ? cell(*view, 0, JobColumn::Status) : u"no row");
  EXPECT_EQ(cell(*view, 0, JobColumn::Origin), u"UI");
  EXPECT_EQ(test::cutColumnsBesideSpare(*view->list(), *view->list()->horizontalHeader()),
            std::vector<std::string>{});
  EXPECT_FALSE(view->timerOn());  // nothing runs any more

  // The row's details name this session; Ctrl+C copies the six cells.
  view->selectRow(0);
  const QString details = view->details()->toPlainText();
  EXPECT_TRUE(details.contains(QStringLiteral("Session:      this Varnek session"))) << details.toStdString();
  // Every line of the pane is a 14-character label and its value, in the pane's order; the labels of a
  // finished search of this session all show.
  QStringList lines = details.split(QLatin1Char('\n'));
  for (QString& line : lines) line.remove(QLatin1Char('\r'));
  const std::vector<QString> labels = {
      QStringLiteral("Type:         "),
      QStringLiteral("Status:       "),
      QStringLiteral("Created:      "),
      QStringLiteral("Started:      "),
      QStringLiteral("Finished:     "),
      QStringLiteral("Duration:     "),
      QStringLiteral("Times:        local, UTC"),
      QStringLiteral("Origin:       UI"),
      QStringLiteral("  Started by: "),
      QStringLiteral("Result:       "),
      QStringLiteral("Outcome:      "),
      QStringLiteral("Job number:   "),
      QStringLiteral("Session:      "),
      QStringLiteral("Node:         ") + ui::toQString(test::peerOf<app::INodeIdentity>(*frame).nodeId()),
      QStringLiteral("Instance:     "),
      QStringLiteral("Durable id:   ")};
  // The position is carried over from label to label, so a label that stands above its predecessor
  // is not found. Lines between two labels are skipped. Once a label is missing the position is at
  // the end and the later ones fail too, so the first failure is the one to read.
  int at = 1;
  for (const QString& label : labels) {
    while (at < lines.size() && !lines[at].startsWith(label)) ++at;
    EXPECT_LT(at, lines.size()) << "no line " << label.toStdString() << " in order in\n"
                                << details.toStdString();
  }
  EXPECT_FALSE(details.contains(QStringLiteral("Finished:     - (still running)")));
  QTest::keyClick(view->list(), Qt::Key_C, Qt::ControlModifier);
  // Five tabs separate the six cells of one row; a second row in the copy would add more.
  EXPECT_EQ(QApplication::clipboard()->text().count(QLatin1Char('\t')), 5);

  // A job still running when the window closes is ended as cancelled in the history.
  JobSpec running;
  running.type = JobType::Export;
  running.title = u"long export";
  frame->jobList().add(std::move(running), preciseNow());
  // The node id has to be fetched while the frame exists, as the file is compared with it only
  // after the close.
  const std::string node = utf16ToUtf8(test::peerOf<app::INodeIdentity>(*frame).nodeId());
  frame.reset();
  // The lock has to be gone with the window, since the next frame uses the same data folder.
  EXPECT_FALSE(std::filesystem::exists(folder.path("data/jobs.jsonl.lock")));
  // Every job kept names the data folder's node.
  ASSERT_EQ(node.size(), 32u);
  const std::string history = folder.read("data/jobs.jsonl");
  const std::string member = "\"node\":\"" + node + "\"";
  std::size_t named = 0;
  for (std::size_t found = history.find(member); found != std::string::npos;
       found = history.find(member, found + 1))
    ++named;
  // The history holds one record per line, so as many node members as line ends means that no job
  // was written without one. The check below keeps an empty file from passing as 0 equal to 0.
  EXPECT_EQ(named, static_cast<std::size_t>(std::count(history.begin(), history.end(), '\n'))) << history;
  EXPECT_GT(named, 0u);

  frame = test::makeShownFrame(start, folder);
  ASSERT_NE(frame, nullptr);
  view = showJobs();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->model()->rowCount(), 2);
  // Newest first: the export, cancelled at the close, then the search.
  EXPECT_EQ(cell(*view, 0, JobColumn::Status), u"Cancelled: Varnek closed before it finished");
  EXPECT_EQ(cell(*view, 1, JobColumn::Job).empty(), false);
  // Both jobs belong to the closed window's session, so choice 1 of the session filter hides them
  // and choice 2 keeps them.
  view->filterList(CJobsView::kSessionList)->setCurrentIndex(1);
  EXPECT_EQ(view->model()->rowCount(), 0);
  view->filterList(CJobsView::kSessionList)->setCurrentIndex(2);
  EXPECT_EQ(view->model()->rowCount(), 2);
  view->selectRow(1);
  EXPECT_TRUE(view->details()->toPlainText().contains(QStringLiteral("an earlier Varnek session")));

  // Go to Origin of an earlier session's search is greyed; Clear Completed empties the list and the file.
  QStringList items;
  // Starts as true, so that false afterwards proves that the runner met the item and found it
  // greyed.
  bool resultEnabled = true;
  view->menuRunner = [&](QMenu& menu, QPoint) {
    for (QAction* action : menu.actions()) {
      items << action->text();
      if (ui::menuCommandOf(action) == CJobsView::kMenuGoToResult) resultEnabled = action->isEnabled();
    }
    return static_cast<int>(CJobsView::kMenuClearCompleted);
  };
  view->showContextMenu(QPoint(0, 0));
  EXPECT_FALSE(resultEnabled);
  EXPECT_TRUE(items.join(QLatin1Char('|')).contains(QStringLiteral("(an earlier session's)")))
      << items.join('|').toStdString();
  // The export ended as cancelled, not completed, and has to go as well.
  EXPECT_TRUE(frame->jobList().jobs().empty());
  EXPECT_EQ(view->model()->rowCount(), 0);
}

// The start-up marks of a window started with a diagnostics file time the job history's load too.
TEST_F(FrameJobsViewTest, TheStartUpMarksTimeTheJobHistorysLoad) {
  // The frame made by SetUp has already loaded its history, so it is replaced by one that starts
  // while the diagnostics file is open.
  frame.reset();
  const std::string marks = folder.path("perf.log");
  ASSERT_TRUE(openDiagnosticsFile(utf8ToUtf16(marks)));
  frame = test::makeShownFrame(start, folder);
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->components().jobs_->jobHistory(), nullptr);
  // Closed before it is read, so that all marks are in the file.
  closeDiagnosticsFile();
  std::ifstream in(marks);
  std::stringstream text;
  text << in.rdbuf();
  // Matches a line such as "perf:   12.5 ms  job history": any number of spaces before the figure,
  // exactly two after the unit.
  EXPECT_TRUE(std::regex_search(text.str(), std::regex(R"(perf: +[0-9.]+ ms  job history\n)"))) << text.str();
}

TEST_F(FrameJobsViewTest, CancelAndTheTimerFollowARunningJob) {
  CJobsView* view = showJobs();
  ASSERT_NE(view, nullptr);
  int asked = 0;
  JobSpec newJob;
  newJob.title = u"cancellable";
  newJob.cancel = [&asked] { ++asked; };
  const std::uint64_t id = frame->jobList().add(std::move(newJob), preciseNow());
  frame->jobList().setProgress(id, 0.5, u"half");
  frame->components().jobs_->refreshJobViews();
  ASSERT_EQ(view->model()->rowCount(), 1);
  EXPECT_EQ(cell(*view, 0, JobColumn::Status), u"Running 50 % - half");
  EXPECT_TRUE(view->timerOn());
  // The badge counts the running job; with none left it is empty, not "0".
  EXPECT_EQ(view->badge(), u"1");
  view->selectRow(0);
  // The job's cancel function only counts its calls here, so the test has to end the job itself
  // with finish.
  QTest::keyClick(view->list(), Qt::Key_Delete);
  EXPECT_EQ(asked, 1);
  frame->jobList().finish(id, JobStatus::Cancelled, u"stopped", preciseNow());
  frame->components().jobs_->refreshJobViews();
  EXPECT_EQ(cell(*view, 0, JobColumn::Status), u"Cancelled: stopped");
  EXPECT_FALSE(view->timerOn());
  EXPECT_EQ(view->badge(), u"");
  // A finished job has nothing to cancel.
  QTest::keyClick(view->list(), Qt::Key_Delete);
  EXPECT_EQ(asked, 1);
}

// A hash batch runs on its own service: the Jobs view's timer brings its end into the list, and a batch
// that ended just before the window closes is kept as completed, not as stopped by the close.
TEST_F(FrameJobsViewTest, HashBatchesEndInTheListByTheViewsTimerAndAtTheClose) {
  ASSERT_NE(frame->components().jobs_->jobHistory(), nullptr);
  openLogInFrame("app.log", "one line\n");
  CJobsView* view = showJobs();
  ASSERT_NE(view, nullptr);
  hashActiveFile();
  ASSERT_NE(hashJob(), nullptr);
  ASSERT_TRUE(hashesEnded());
  view->onTimer();
  // Looked up again, because the timer's step may have changed the list since the last lookup.
  ASSERT_NE(hashJob(), nullptr);
  EXPECT_EQ(hashJob()->status, JobStatus::Completed);
  ASSERT_EQ(view->model()->rowCount(), 1);
  EXPECT_EQ(cell(*view, 0, JobColumn::Status).rfind(u"Completed", 0), 0u)
      << toUtf8(cell(*view, 0, JobColumn::Status));

  // The second batch ends in its service, but neither a timer step nor the event loop runs before
  // the close. Only the close itself can bring the end into the list; if it did not, the job would
  // come back as cancelled, like any job still running then.
  hashActiveFile();
  ASSERT_TRUE(hashesEnded());
  frame.reset();
  frame = test::makeShownFrame(start, folder);
  ASSERT_NE(frame, nullptr);
  view = showJobs();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->model()->rowCount(), 2);
  for (int row = 0; row < 2; ++row)
    EXPECT_EQ(cell(*view, row, JobColumn::Status).rfind(u"Completed", 0), 0u)
        << toUtf8(cell(*view, row, JobColumn::Status));
}

TEST_F(FrameJobsViewTest, RevealShowsTheResultFileInTheExplorerPanel) {
  std::vector<std::u16string> fileManager;
  // Stands in for the system's file manager and notes each path, so an empty list proves that it
  // was never asked.
  frame->components().problems_->setRevealRunner([&fileManager](const std::u16string& path) {
    fileManager.push_back(path);
    return true;
  });
  CJobsView* view = showJobs();
  ASSERT_NE(view, nullptr);
  std::filesystem::create_directories(folder.path("out"));
  const std::u16string file = utf8ToUtf16(folder.write("out/export.csv", "a,b\n"));
  JobSpec newJob;
  newJob.title = u"export";
  newJob.result = JobRef{JobRefKind::File, file, u"export.csv"};
  frame->jobList().add(std::move(newJob), preciseNow());
  frame->components().jobs_->refreshJobViews();
  ASSERT_EQ(view->model()->rowCount(), 1);
  // The panel has to be hidden first, or its being visible later would say nothing about the menu
  // item.
  if (frame->settings().explorer.visible) frame->dispatchCommand(app::cmd::kExplorer);
  ASSERT_FALSE(frame->settings().explorer.visible);

  view->selectRow(0);
  QString revealText;
  bool revealEnabled = false;
  view->menuRunner = [&](QMenu& menu, QPoint) {
    for (QAction* action : menu.actions()) {
      if (ui::menuCommandOf(action) != CJobsView::kMenuReveal) continue;
      revealText = action->text();
      revealEnabled = action->isEnabled();
    }
    return static_cast<int>(CJobsView::kMenuReveal);
  };
  view->showContextMenu(QPoint(0, 0));
  EXPECT_EQ(revealText, QStringLiteral("Reveal in &Explorer"));
  EXPECT_TRUE(revealEnabled);
  EXPECT_TRUE(fileManager.empty()) << "the file manager is not the road of this item";
  EXPECT_TRUE(frame->settings().explorer.visible);
  app::CExplorerPanel* explorer = test::panelOf<app::CExplorerPanel>(*frame);
  ASSERT_NE(explorer, nullptr);
  const std::u16string outFolder = folder.wide("out");
  // The panel is visible at once, but its folder may follow later, so this is waited for.
  EXPECT_TRUE(test::waitForQtCondition([&] { return explorer->currentFolder() == outFolder; }))
      << toUtf8(explorer->currentFolder());

  // Enter goes to the result: a file result is shown in the Explorer panel too, not opened as a tab.
  frame->dispatchCommand(app::cmd::kExplorer);
  ASSERT_FALSE(frame->settings().explorer.visible);
  view->selectRow(0);
  QTest::keyClick(view->list(), Qt::Key_Return);
  EXPECT_TRUE(frame->settings().explorer.visible);
  EXPECT_EQ(frame->workspace()->activeView(), nullptr) << "no tab was opened";
  EXPECT_TRUE(fileManager.empty());
}

// Go to Result leads where the reference lives: the saved search loads in Advanced Search, the incident is
// selected in Incidents, the alert is listed in Manage Alerts; one gone while the menu was open is history.
TEST_F(FrameJobsViewTest, GoToResultLeadsToTheSavedSearchTheIncidentAndTheAlert) {
  CJobsView* view = showJobs();
  ASSERT_NE(view, nullptr);
  SavedSearchStore* searches = test::peerOf<app::ISavedSearches>(*frame).savedSearches();
  ASSERT_NE(searches, nullptr);
  SearchRequest stored;
  stored.query.text = u"segfault";
  // Saved straight into the store. The id it returns is what the job's reference carries and what
  // Advanced Search must be bound to in the end.
  const Checked<SavedSearch> saved = searches->add(u"Crashes", u"", definitionOfRequest(stored));
  ASSERT_TRUE(saved);
  ASSERT_TRUE(goToResult(*view, JobRef{JobRefKind::SavedSearch, saved->id, u"Crashes"}));
  app::CAdvancedSearchView* advanced = test::toolViewOf<app::CAdvancedSearchView>(*frame);
  ASSERT_NE(advanced, nullptr);
  EXPECT_EQ(frame->components().bottomPanel_->toolPanel()->currentKey(), u"advanced");
  EXPECT_EQ(advanced->binding()->boundId(), saved->id);

  // The incident service may come up only after the window is shown, so its store is not touched
  // before the service exists.
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return test::peerOf<app::IIncidentStores>(*frame).incidentService() != nullptr; }));
  AlertOccurrence incident;
  incident.id = u"00000000000000b2";
  incident.alertName = u"Disk full";
  incident.triggered = preciseNow();
  incident.state = IncidentState::complete;
  ASSERT_TRUE(test::peerOf<app::IIncidentStores>(*frame).incidentStore()->writeManifest(incident));
  // The reference has no display text, so the incident has to be found by its id alone.
  ASSERT_TRUE(goToResult(*view, JobRef{JobRefKind::Incident, incident.id, {}}));
  ASSERT_NE(test::toolViewOf<app::CIncidentsView>(*frame), nullptr);
  EXPECT_EQ(frame->components().bottomPanel_->toolPanel()->currentKey(), u"incidents");
  EXPECT_EQ(test::toolViewOf<app::CIncidentsView>(*frame)->selectedIncidentId(), incident.id);

  const Checked<AlertDefinition> savedAlert =
      frame->components().alerts_->alertStore()->save(test::diskFullAlert(1, folder.wide("app.log")));
  ASSERT_TRUE(savedAlert);
  const AlertDefinition& alert = *savedAlert;
  // The alert went straight into the store, so the component is told to read the definitions
  // again; the same is done after the removal below.
  frame->components().alerts_->reevaluateAlerts();
  bool managed = false;
  // Manage Alerts is modal and opens while the menu's command is being carried out, so its answer
  // is set up before goToResult. The single answer notes the title and closes the dialog.
  test::ModalAnswers answers({[&](QWidget& dialog) {
    managed = dialog.windowTitle() == QStringLiteral("Manage Alerts");
    dialog.close();
  }});
  ASSERT_TRUE(goToResult(*view, JobRef{JobRefKind::Alert, alert.id, u"Disk full"}));
  EXPECT_TRUE(managed);
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_EQ(frame->components().status_->statusText(), u"Manage Alerts lists Alert \"Disk full\".");

  // The alert is deleted while the menu is open: nothing opens, the status bar says why.
  EXPECT_TRUE(goToResult(*view, JobRef{JobRefKind::Alert, alert.id, u"Disk full"}, [&] {
    // The item's state was read before this runs, so goToResult still returns true although the
    // alert is gone when the command is handled. A failing ASSERT_TRUE in here leaves only the
    // lambda, not the test.
    ASSERT_TRUE(frame->components().alerts_->alertStore()->remove(alert.id));
    frame->components().alerts_->reevaluateAlerts();
  }));
  EXPECT_EQ(frame->components().status_->statusText(),
            u"Alert \"Disk full\" no longer exists - the job keeps the reference as history.");
}

TEST_F(FrameJobsViewTest, CopyAsCsvAndTheExportButtonWriteTheJobs) {
  CJobsView* view = showJobs();
  ASSERT_NE(view, nullptr);
  for (const char16_t* title : {u"first", u"second"}) {
    JobSpec newJob;
    newJob.title = title;
    // Added and ended in one step, so both jobs are finished before the view first shows them.
    frame->jobList().finish(frame->jobList().add(std::move(newJob), preciseNow()), JobStatus::Completed,
                            u"ok", preciseNow());
  }
  frame->components().jobs_->refreshJobViews();
  ASSERT_EQ(view->model()->rowCount(), 2);
  // The newest job comes first, so row 0 is "second", the title that the copied text must hold
  // between two commas.
  view->selectRow(0);
  view->menuRunner = [](QMenu&, QPoint) { return static_cast<int>(CJobsView::kMenuCopyCsv); };
  view->showContextMenu(QPoint(0, 0));
  const QString copied = QApplication::clipboard()->text();
  EXPECT_TRUE(copied.startsWith(QStringLiteral("JobId,Type,Title,"))) << copied.toStdString();
  EXPECT_TRUE(copied.contains(QStringLiteral(",second,"))) << copied.toStdString();

  std::vector<app::ExportFileQuestion> asked;
  const std::string target = folder.path("jobs.json");
  // Takes the place of the file dialog: it keeps the question for the checks below and answers
  // with the target path.
  frame->tableExport().askFile =
      [&](const app::ExportFileQuestion& question) -> std::optional<app::ExportChoice> {
    asked.push_back(question);
    return app::ExportChoice{utf8ToUtf16(target), 1, 0};
  };
  CToolPanel* panel = frame->components().bottomPanel_->toolPanel();
  panel->refreshActiveView();
  bool clicked = false;
  // visibleActions() holds indexes into actions(), while a button is numbered by its place among
  // the visible ones. If actions 0 and 2 are visible, action 2 is in slot 1 and its button is
  // kCmdFirstAction + 1.
  for (std::size_t slot = 0; slot < panel->visibleActions().size(); ++slot) {
    if (panel->actions()[static_cast<std::size_t>(panel->visibleActions()[slot])].id !=
        CJobsView::kActionExport)
      continue;
    QTest::mouseClick(panel->button(CToolPanel::kCmdFirstAction + static_cast<int>(slot)), Qt::LeftButton);
    clicked = true;
  }
  ASSERT_TRUE(clicked) << "the export button is in the header";
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].choices.size(), 2u);  // all, selected
  EXPECT_EQ(asked[0].defaultName.rfind(u"Varnek-Jobs-", 0), 0u);
  // The export goes on after the click has returned, so the file is read only when the service no
  // longer runs.
  ASSERT_TRUE(test::waitForQtCondition([&] { return !frame->tableExport().running(); }));
  const std::string written = folder.read("jobs.json");
  EXPECT_EQ(written.rfind("{\"kind\":\"varnek.jobs\"", 0), 0u) << written;
  // One row is still selected in the view, yet the file has to cover the whole list.
  EXPECT_NE(written.find("\"scope\":\"all\""), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(target));
}

}  // namespace
}  // namespace qv
