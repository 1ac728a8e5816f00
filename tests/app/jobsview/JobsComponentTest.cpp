// The jobs component with a stand-in window: the job history kept across two windows of the data
// folder, the panel header that follows the active jobs, and where a job's references lead.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "app/framehost/peers/IExplorerReveal.h"
#include "app/framehost/peers/IManageAlertsWindow.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/peers/IToolViews.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/jobsview/CJobsView.h"
#include "app/jobsview/IJobAlerts.h"
#include "app/jobsview/IJobEvidence.h"
#include "app/jobsview/IJobIncidents.h"
#include "app/jobsview/IJobsHost.h"
#include "app/jobsview/JobsComponent.h"
#include "app/searches/ISavedSearches.h"
#include "app/searches/ISearchSessions.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "documents/indexjobs/IndexJobs.h"
#include "jobs/history/JobHistoryStore.h"
#include "jobs/joblist/JobList.h"
#include "search/saved/SavedSearchStore.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "ui/toolview/IToolView.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Runs JobsComponent between two fakes: this host, which notes requests as short texts in the
// order they come, and a window that collects status messages. JobsWindow joins them and offers
// the host as the component's peers. From there the tests open and close the job history, refresh
// the views after changing the job list, or follow a job's reference, and compare the notes and
// counters with what they expect. The history test ties two such windows together through one data
// folder, the first being closed before the second opens.
class FakeJobsHost : public IJobsHost,
                     public IToolViews,
                     public ISearchSessions,
                     public ISavedSearches,
                     public IJobIncidents,
                     public IJobEvidence,
                     public IExplorerReveal,
                     public IJobAlerts,
                     public IManageAlertsWindow {
 public:
  JobList& jobList() override { return jobs; }
  IndexJobs& indexJobs() override { return indexes; }
  Workspace* workspace() const override { return &workspaceOfWindow; }
  // Counted because closing the history is expected to poll the work exactly once.
  void refreshJobProgress() override { ++progressPolls; }
  // No panel is made here: each time the jobs ask for it is a refresh of its active view they want.
  CToolPanel* toolPanel() const override {
    ++headerRefreshes;
    return nullptr;
  }
  void ensureToolPanel() override {}
  // The host owns the view from here on, while the component still gives access to it through
  // jobsView().
  void addToolView(std::unique_ptr<IToolView> view) override { views.push_back(std::move(view)); }
  void makeRoomFor(int) override {}
  void goToRange(std::uint64_t, std::uint64_t) override {}
  // The key and the focus flag become one text: "advanced" with focus gives "show advanced
  // focused".
  void showToolView(std::u16string_view key, bool focus) override {
    asked.push_back(u"show " + std::u16string(key) + (focus ? u" focused" : u""));
  }
  void exportJobs(JobExportRequest) override { asked.push_back(u"export"); }
  // Null until a test makes a store.
  SavedSearchStore* savedSearches() override { return saved.get(); }
  void savedSearchesChanged() override {}
  const std::vector<AlertDefinition>& alertDefinitions() const override { return definitions; }
  // No incident ever exists here, so a reference to one always takes the path for a lost object.
  bool incidentExists(const std::u16string&) const override { return false; }
  bool evidenceExists(const std::u16string&) const override { return false; }
  void searchFolder(const std::u16string&, bool, const std::u16string&, bool) override {}
  void searchArchive(const std::u16string&, const std::u16string&, const std::u16string&) override {}
  // Session 3 would be noted as "search 3". The reference test expects no such note, because its
  // Search references lead nowhere.
  void showSearchSession(std::uint64_t number) override {
    asked.push_back(u"search " + utf8ToUtf16(std::to_string(number)));
  }
  void openSavedSearch(const std::u16string& id) override { asked.push_back(u"saved " + id); }
  void showManageAlerts(QWidget*, const std::u16string&, const std::u16string&) override {
    asked.push_back(u"manage alerts");
  }
  void selectIncident(const std::u16string& id) override { asked.push_back(u"incident " + id); }
  void showEvidence(const std::u16string& id) override { asked.push_back(u"evidence " + id); }
  void activateDocument(std::uint32_t) override { asked.push_back(u"activate"); }
  void revealPathInExplorer(const std::u16string& path) override { asked.push_back(u"reveal " + path); }
  bool browseArchiveInExplorer(const std::u16string&) override { return false; }

  // One alert, "rule": a job naming another one leads nowhere.
  std::vector<AlertDefinition> definitions = [] {
    AlertDefinition rule;
    rule.id = u"rule";
    return std::vector<AlertDefinition>{rule};
  }();
  JobList jobs;
  IndexJobs indexes;
  // The settings and both executors must stay above workspaceOfWindow: members are constructed in
  // the order of declaration, and the workspace is built from these three.
  Settings settings;
  TaskExecutor first{1, false};
  TaskExecutor second{1, true};
  // Mutable because the const workspace() hands out a pointer through which it can be changed.
  mutable Workspace workspaceOfWindow{settings, first, second, Workspace::Callbacks{}};
  int progressPolls = 0;
  // Mutable because the const toolPanel() does the counting.
  mutable int headerRefreshes = 0;
  // Compared as a whole, so a missing, surplus or misplaced request fails the test.
  std::vector<std::u16string> asked;
  std::vector<std::unique_ptr<IToolView>> views;
  std::unique_ptr<SavedSearchStore> saved;  // none in safe mode
};

// The window's side of the services: status, settings and executors. It is kept apart from the
// host, so what was said to the user and what was asked of other parts can be compared separately.
class JobsFakeWindow : public IStatusSink, public ISettingsSource, public ITaskExecutors {
 public:
  // Keeps each message with its problem flag instead of the last one only, so that saying nothing
  // can be checked as an empty list.
  void setStatus(const std::u16string& text, bool problem) override { statuses.emplace_back(text, problem); }
  const Settings& settings() const override { return settings_; }
  Settings& settings() override { return settings_; }
  void scheduleSettingsSave() override {}
  // Without an executor the history queues its writes and the close writes them.
  TaskExecutor* backgroundExecutor() const override { return nullptr; }
  TaskExecutor* normalExecutor() const override { return nullptr; }

  Settings settings_;
  std::vector<std::pair<std::u16string, bool>> statuses;
};

// The address of start goes into the services, so the caller's start has to outlive this object.
// The tests declare it first for that reason.
struct JobsWindow {
  explicit JobsWindow(const WindowStartRequest& start, WindowRole role, const std::u16string& instance)
      : jobs(standIn.servicesOf(window, &start), role, host, host) {
    // The directory is a local that ends with the constructor. What it offers is the host, which
    // lives as long as the component.
    PeerDirectory peers;
    peers.offer<ISearchSessions>(host);
    peers.offer<ISavedSearches>(host);
    peers.offer<IJobIncidents>(host);
    peers.offer<IExplorerReveal>(host);
    peers.offer<IJobAlerts>(host);
    peers.offer<IManageAlertsWindow>(host);
    jobs.takePeers(peers);
    PeerDirectory panePeers;
    // The evidence peer comes in a second directory, through takePanePeers, after the other peers
    // were taken.
    panePeers.offer<IJobEvidence>(host);
    jobs.takePanePeers(panePeers);
    // The instance given here is what tells this session's jobs from those of an earlier one when
    // a reference to a search is followed.
    host.jobs.setSession(u"node", instance);
  }
  // The order matters twice: jobs is constructed from the three members above it, and being last
  // it is destroyed first, while they still exist.
  FakeJobsHost host;
  JobsFakeWindow window;
  test::FrameServicesStandIn standIn;
  JobsComponent jobs;
};

// Windows built from the same start share a data folder, and with it the job history. It is marked
// writable because a later window reads back what an earlier one left there.
WindowStartRequest startIn(const test::TempFolder& folder) {
  WindowStartRequest start;
  start.paths.dataFolder = folder.wide();
  start.paths.writable = true;
  return start;
}

// Adds a job and starts it at once, so that it counts as active. The id returned is what finish()
// needs to end it.
std::uint64_t addActiveJob(JobList& list, std::u16string title, JobType type = JobType::Other) {
  const std::uint64_t id = list.add({.type = type,
                                     .title = std::move(title),
                                     .description = {},
                                     .generatedDescription = {},
                                     .origin = {},
                                     .scope = {},
                                     .result = {},
                                     .created = 0,
                                     .cancel = {}},
                                    preciseNow());
  list.markStarted(id, preciseNow());
  return id;
}

// Neither job is finished by the test, so it is the close that has to end them and write them
// down. The second window then shows what reached the disk.
TEST(JobsComponentTest, TheHistoryKeepsTheJobsAClosedWindowLeftRunningAsCancelledForTheNextOne) {
  test::TempFolder folder;
  const WindowStartRequest start = startIn(folder);
  {
    // The inner block destroys the first window completely before the second opens the same
    // history.
    JobsWindow first(start, WindowRole::Main, u"first");
    // Both jobs are in the list before the history opens, so opening it must also take up work
    // that is already under way.
    addActiveJob(first.host.jobs, u"index a.log");
    addActiveJob(first.host.jobs, u"capture", JobType::Incident);
    first.jobs.openJobHistory();
    ASSERT_NE(first.jobs.jobHistory(), nullptr);
    first.jobs.closeJobHistory();
    EXPECT_EQ(first.jobs.jobHistory(), nullptr);
    // The list must let go of the history when it closes, or later job changes would be reported
    // to a store that no longer exists.
    EXPECT_EQ(first.host.jobs.journal, nullptr);
    // The close looks at the work once more before it ends what still runs.
    EXPECT_EQ(first.host.progressPolls, 1);
    EXPECT_EQ(first.host.jobs.activeCount(), 0u);
  }
  JobsWindow second(start, WindowRole::Main, u"second");
  second.jobs.openJobHistory();
  ASSERT_NE(second.jobs.jobHistory(), nullptr);
  std::vector<std::pair<std::u16string, std::u16string>> read;
  for (const Job& job : second.host.jobs.jobs()) {
    // Reading the jobs back must not bring them to life again: both were running when the first
    // window closed, and both come back cancelled.
    EXPECT_EQ(job.status, JobStatus::Cancelled) << utf16ToUtf8(job.title);
    read.emplace_back(job.title, job.outcome);
  }
  // The outcome depends on the type of job. The one added as Other is simply cut off, while the
  // Incident one tells that its capture goes on at the next start.
  const std::vector<std::pair<std::u16string, std::u16string>> expected{
      {u"index a.log", u"Varnek closed before it finished"},
      {u"capture", u"Varnek closed - the capture goes on when Varnek starts again"}};
  EXPECT_EQ(read, expected);
  second.jobs.closeJobHistory();
}

TEST(JobsComponentTest, NoHistoryIsKeptInALinkedWindowOrWhenThePrivacySettingSaysNo) {
  test::TempFolder folder;
  const WindowStartRequest start = startIn(folder);
  JobsWindow linked(start, WindowRole::Linked, u"linked");
  linked.jobs.openJobHistory();
  EXPECT_EQ(linked.jobs.jobHistory(), nullptr);

  // Starts as a linked window and is then made the main one, so the history has to go by the
  // present role and not the one given at construction.
  JobsWindow main(start, WindowRole::Linked, u"main");
  main.jobs.setWindowRole(WindowRole::Main);
  main.window.settings_.privacy.jobHistory = false;
  main.jobs.openJobHistory();
  EXPECT_EQ(main.jobs.jobHistory(), nullptr);
  // A refused opening is not final. The setting is looked at on each attempt, so the same
  // component opens the history once it is allowed.
  main.window.settings_.privacy.jobHistory = true;
  main.jobs.openJobHistory();
  EXPECT_NE(main.jobs.jobHistory(), nullptr);
  main.jobs.closeJobHistory();
}

TEST(JobsComponentTest, ThePanelHeaderFollowsOnlyAChangedNumberOfActiveJobs) {
  test::TempFolder folder;
  const WindowStartRequest start = startIn(folder);
  JobsWindow window(start, WindowRole::Main, u"one");
  window.jobs.refreshJobViews();
  window.jobs.refreshJobViews();
  // With no jobs the count is 0 from the start, so even the first refresh finds nothing changed.
  EXPECT_EQ(window.host.headerRefreshes, 0);
  const std::uint64_t id = addActiveJob(window.host.jobs, u"search");
  window.jobs.refreshJobViews();
  window.jobs.refreshJobViews();
  // The count went from 0 to 1, which the first of the two refreshes reports and the second does
  // not repeat.
  EXPECT_EQ(window.host.headerRefreshes, 1);
  // Finishing the job brings the count from 1 back to 0, which is the second change.
  window.host.jobs.finish(id, JobStatus::Completed, u"", preciseNow());
  window.jobs.refreshJobViews();
  EXPECT_EQ(window.host.headerRefreshes, 2);

  // The view's own change report refreshes the header even when the count looks the same.
  window.jobs.addJobsView();
  ASSERT_EQ(window.host.views.size(), 1u);
  ASSERT_NE(window.jobs.jobsView(), nullptr);
  // No job is active before or after this call, so comparing counts alone would leave the total at
  // 2.
  window.jobs.jobsView()->jobsChanged();
  EXPECT_EQ(window.host.headerRefreshes, 3);
}

TEST(JobsComponentTest, AReferenceLeadsToItsObjectOrSaysThatItIsGone) {
  test::TempFolder folder;
  const WindowStartRequest start = startIn(folder);
  JobsWindow window(start, WindowRole::Main, u"one");
  // The File reference below leads somewhere only if the file is there. The temporary stream
  // closes at the end of the statement, so the text is written by then.
  std::ofstream(folder.path("a.log")) << "x\n";
  window.host.saved = std::make_unique<SavedSearchStore>(folder.wide("Searches"));
  SearchDefinition definition;
  definition.sources.emplace_back();  // the open files
  definition.predicate = PredicateNode::group({PredicateNode::textNode(u"error", false)});
  const Checked<SavedSearch> kept = window.host.saved->add(u"errors", u"", definition);
  // Stops here on failure, because the table of cases reads the new search's id from kept.
  ASSERT_TRUE(kept) << utf16ToUtf8(kept.problem());
  Job mine;
  // The same instance that the window was given, so this job belongs to the running session.
  mine.instance = u"one";
  Job earlier;
  earlier.instance = u"an earlier one";

  using Statuses = std::vector<std::pair<std::u16string, bool>>;
  constexpr std::u16string_view kKept = u" - the job keeps the reference as history.";
  // Builds the one message expected for a lost object. "Incident I-1 no longer exists" becomes
  // "Incident I-1 no longer exists - the job keeps the reference as history.", flagged as a
  // problem.
  const auto gone = [&](std::u16string label) { return Statuses{{label + std::u16string(kKept), true}}; };
  // An empty list is an expectation too: no request was made, or nothing was said. The job
  // pointers refer to the two locals above, which outlive the table.
  struct Case {
    const Job* job;
    JobRef ref;
    std::vector<std::u16string> asked;
    Statuses statuses;
  };
  // A reference that leads somewhere makes requests and is mostly silent; only the alert also gets
  // a plain message. For the saved search the order counts, the view being shown before the search
  // is opened in it. The two Search cases share id 3 and differ in the job's instance, which
  // decides between "no longer exists" and "belonged to an earlier session".
  const std::vector<Case> cases{
      {&mine,
       {JobRefKind::SavedSearch, kept->id, u"errors"},
       {u"show advanced focused", u"saved " + kept->id},
       {}},
      {&mine,
       {JobRefKind::SavedSearch, u"deleted", u"warnings"},
       {},
       gone(u"Saved Search \"warnings\" no longer exists")},
      {&mine,
       {JobRefKind::Alert, u"rule", u"Disk"},
       {u"manage alerts"},
       {{u"Manage Alerts lists Alert \"Disk\".", false}}},
      {&mine, {JobRefKind::Alert, u"removed", u"Old"}, {}, gone(u"Alert \"Old\" no longer exists")},
      {&mine, {JobRefKind::File, folder.wide("a.log"), {}}, {u"reveal " + folder.wide("a.log")}, {}},
      {&mine, {JobRefKind::Folder, folder.wide(), {}}, {u"reveal " + folder.wide()}, {}},
      // A file is no folder, and an object another part of the window no longer has is gone.
      {&mine, {JobRefKind::Folder, folder.wide("a.log"), u"a.log"}, {}, gone(u"a.log no longer exists")},
      {&mine, {JobRefKind::Incident, u"I-1", {}}, {}, gone(u"Incident I-1 no longer exists")},
      {&mine, {JobRefKind::Search, u"3", {}}, {}, gone(u"Search #3 no longer exists")},
      {&earlier, {JobRefKind::Search, u"3", {}}, {}, gone(u"Search #3 belonged to an earlier session")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf16ToUtf8(c.ref.id));
    // Both records are emptied so that each case is compared with its own effects alone.
    window.host.asked.clear();
    window.window.statuses.clear();
    window.jobs.followLink(*c.job, c.ref);
    EXPECT_EQ(window.host.asked, c.asked);
    EXPECT_EQ(window.window.statuses, c.statuses);
  }
}

}  // namespace
}  // namespace qv::app
