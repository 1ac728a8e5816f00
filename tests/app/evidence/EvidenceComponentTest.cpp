// The evidence component with a fake window: which windows keep an Evidence Store, what a store that
// cannot open reports, and the command it routes.

#include "app/evidence/EvidenceComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/forensic/IMemoryOnlyRefusals.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/peers/INodeIdentity.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/peers/IToolViews.h"
#include "app/framehost/reports/IProblemSink.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/incidents/ILinkableIncidents.h"
#include "app/managealerts/IEvidenceMetricSets.h"
#include "app/metrics/IMetricSets.h"
#include "app/problems/IProblemsList.h"
#include "core/settings/Settings.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "evidence/capture/EvidenceService.h"
#include "evidence/store/EvidenceStore.h"
#include "ipc/message/IpcCommand.h"
#include "jobs/joblist/JobList.h"
#include "metrics/sets/MetricSetStore.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/OfferedPeers.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::uint16_t kEvidenceLibraryCommand = 40831;

// One object plays the host, the sinks and the peers, so a test reads whatever the component
// reported from one place, the public fields below.
class FakeEvidenceWindow : public IEvidenceHost,
                           public IStatusSink,
                           public IProblemSink,
                           public ISettingsSource,
                           public ITaskExecutors,
                           public IToolViews,
                           public IMetricSets,
                           public IMemoryOnlyRefusals,
                           public ILinkableIncidents,
                           public IEvidenceMetricSets,
                           public INodeIdentity,
                           public IProblemsList {
 public:
  // Workspace takes settings_, first_ and second_ as arguments, so they have to stay declared
  // above workspace_: members are built in order of declaration, not in the order of this list.
  FakeEvidenceWindow()
      : first_(1, false),
        second_(1, false),
        workspace_(std::make_unique<Workspace>(settings_, first_, second_, Workspace::Callbacks{})) {}
  // Shuts the workspace down while the executors still exist; they are destroyed only after this
  // body, and workspace_ before them.
  ~FakeEvidenceWindow() override { workspace_->shutdown(); }

  Workspace* workspace() override { return workspace_.get(); }
  JobList& jobList() override { return jobs_; }
  QWidget* dialogOwner() override { return nullptr; }
  void refreshJobProgress() override { ++jobRefreshes; }
  CToolPanel* toolPanel() const override { return nullptr; }
  void ensureToolPanel() override {}
  void showToolView(std::u16string_view key, bool focus) override {
    // Key and focus end up in one text: the key evidence shown with focus becomes "evidence
    // focused".
    shownViews.emplace_back(std::u16string(key) + (focus ? u" focused" : u""));
  }
  void addToolView(std::unique_ptr<IToolView>) override {}
  void makeRoomFor(int) override {}
  void goToRange(std::uint64_t, std::uint64_t) override {}
  void openRequestedFiles(const IpcCommand& open) override { opened.push_back(open); }
  void addProblemsView() override {}
  bool revealPath(const std::u16string&) override { return true; }
  void updateLocalConfigProblems() override {}
  void updateFormatProblems() override {}
  void updateSourceProblems(const DocumentSession&) override {}
  void clearSourceProblems(const std::u16string&) override {}
  std::vector<std::u16string> problemKeys() const override { return {}; }
  bool refuseEvidenceInMemoryOnly(std::u16string_view) override { return true; }
  MetricSetStore& metricSets() override { return sets_; }
  std::vector<MetricSet> evidenceMetricSets() override { return {}; }
  std::u16string windowIdentity() const override { return u"0123456789abcdef0123456789abcdef"; }
  const std::u16string& nodeId() override { return node_; }
  std::vector<OccurrenceSummary> linkableIncidents(std::uint64_t) override { return {}; }
  void incidentLinksChanged() override {}

  // Keeps the last status alone, so a test has to read it before anything else reports.
  void setStatus(const std::u16string& text, bool problem) override {
    status = text;
    statusIsProblem = problem;
  }
  // Collects without merging by key, so a problem set twice would be counted twice.
  void setProblem(FrameProblem problem, bool) override { problems.push_back(std::move(problem)); }
  void clearProblem(const std::u16string&) override {}
  const Settings& settings() const override { return settings_; }
  Settings& settings() override { return settings_; }
  void scheduleSettingsSave() override {}
  TaskExecutor* backgroundExecutor() const override { return nullptr; }  // the store opens in place
  TaskExecutor* normalExecutor() const override { return nullptr; }

  // Builds the component in the caller's variable. It is tied to this window, by reference and
  // through the lambda, so the window must be declared before it and outlive it.
  EvidenceComponent make(WindowRole role, bool safeMode, std::u16string dataFolder) {
    EvidenceSetup setup;
    setup.role = role;
    setup.safeMode = safeMode;
    setup.paths.dataFolder = std::move(dataFolder);
    // Counts the call but does not pass it on, which is why the tests call onEvidenceServices
    // themselves.
    setup.postServices = [this] { ++posts; };
    return EvidenceComponent(standIn_.servicesOf(*this), *this, *this, *this, std::move(setup));
  }

  std::u16string status;
  bool statusIsProblem = false;
  std::vector<FrameProblem> problems;
  std::vector<std::u16string> shownViews;
  std::vector<IpcCommand> opened;
  int jobRefreshes = 0;
  int posts = 0;

 private:
  test::FrameServicesStandIn standIn_;
  Settings settings_;
  TaskExecutor first_;
  TaskExecutor second_;
  std::unique_ptr<Workspace> workspace_;
  JobList jobs_;
  MetricSetStore sets_{std::u16string()};
  std::u16string node_ = u"node";
};

TEST(EvidenceComponentTest, OnlyAMainOrStandaloneWindowOutsideSafeModeKeepsAnEvidenceStore) {
  struct Case {
    WindowRole role;
    bool safeMode;
    bool keeps;
    std::u16string_view refusal;
  };
  const Case cases[] = {
      {WindowRole::Main, false, true, u""},
      {WindowRole::Standalone, false, true, u""},
      {WindowRole::Linked, false, false, u"Evidence packages are kept by the main Varnek window."},
      {WindowRole::Main, true, false, u"Evidence is not saved in safe mode."},
  };
  for (const Case& c : cases) {
    // The last digit gives safe mode and the digits before it the role, so a failure names its
    // case with one number.
    SCOPED_TRACE(static_cast<int>(c.role) * 10 + c.safeMode);
    // New for every case, so no store on disk carries over. Declared first, it is destroyed last,
    // after the component and the window are gone.
    test::TempFolder folder;
    FakeEvidenceWindow window;
    EvidenceComponent evidence = window.make(c.role, c.safeMode, folder.wide());
    // The peers are handed over before the services are started, here and in the test of the
    // failing store.
    evidence.takePanePeers(
        test::offeredPeers<IMemoryOnlyRefusals, ILinkableIncidents, INodeIdentity, IProblemsList,
                           IEvidenceMetricSets>(window, window, window, window, window));
    // Two steps: the first opens the store, at once here because the fake has no background
    // executor; after the second a window that keeps evidence has its service as well.
    evidence.startEvidenceServices();
    evidence.onEvidenceServices();
    EXPECT_EQ(evidence.evidenceService() != nullptr, c.keeps);
    EXPECT_EQ(evidence.openedEvidenceStore() != nullptr, c.keeps);
    // Being refused a store is not reported as a problem; the reason appears when the user asks to
    // save, as the status checked below.
    EXPECT_TRUE(window.problems.empty());
    if (c.keeps) {
      // The store lives in a folder named Evidence below the data folder.
      EXPECT_EQ(evidence.evidenceStore()->config().root, folder.wide() + u"/Evidence");
      EXPECT_GE(window.posts, 1);  // the opening told the window
      // Ends the running services before the component, the window and the folder are destroyed,
      // in that order.
      evidence.beginEvidenceShutdown();
      continue;
    }
    // Save Whole File as Evidence chosen on a tab's menu.
    evidence.takeTabMenuCommand(59296, 1);
    EXPECT_EQ(window.status, c.refusal);
    EXPECT_TRUE(window.statusIsProblem);
  }
}

TEST(EvidenceComponentTest, AStoreThatCannotOpenIsAProblemAndNoServiceStarts) {
  test::TempFolder folder;
  // The data folder is a file: nothing can be made below it.
  const std::u16string notAFolder = utf8ToUtf16(folder.write("data", "x"));
  FakeEvidenceWindow window;
  EvidenceComponent evidence = window.make(WindowRole::Main, false, notAFolder);
  evidence.takePanePeers(
      test::offeredPeers<IMemoryOnlyRefusals, ILinkableIncidents, INodeIdentity, IProblemsList,
                         IEvidenceMetricSets>(window, window, window, window, window));
  evidence.startEvidenceServices();
  evidence.onEvidenceServices();
  EXPECT_EQ(evidence.evidenceStore(), nullptr);
  EXPECT_EQ(evidence.evidenceService(), nullptr);
  // Both start steps ran, yet the failure is told once.
  ASSERT_EQ(window.problems.size(), 1u);
  EXPECT_EQ(window.problems[0].key, u"evidence-store");
  // The part after the colon is the reason of the failure, so only the beginning is compared.
  EXPECT_EQ(window.problems[0].title.rfind(u"Evidence packages cannot be saved: ", 0), 0u);
  // Names the folder that could not be made, formed like the root of a store that opens.
  EXPECT_EQ(window.problems[0].path, notAFolder + u"/Evidence");
  // With no service to ask, the details are replaced by the sentence a linked window gives, in a
  // main window too.
  EXPECT_EQ(evidence.evidencePackageDetails(u"any"),
            u"Evidence packages are kept by the main Varnek window.");
}

TEST(EvidenceComponentTest, TheEvidenceLibraryCommandShowsTheEvidenceTab) {
  FakeEvidenceWindow window;
  // No data folder and no started services: the command needs neither.
  EvidenceComponent evidence = window.make(WindowRole::Main, false, u"");
  evidence.takePanePeers(
      test::offeredPeers<IMemoryOnlyRefusals, ILinkableIncidents, INodeIdentity, IProblemsList,
                         IEvidenceMetricSets>(window, window, window, window, window));
  CommandTable table;
  evidence.registerCommands(table);
  ASSERT_TRUE(table.state(kEvidenceLibraryCommand).has_value());
  EXPECT_TRUE(table.state(kEvidenceLibraryCommand)->enabled);
  EXPECT_TRUE(table.run(kEvidenceLibraryCommand));
  // The focus is part of the request: showing the tab without it would give evidence alone.
  EXPECT_EQ(window.shownViews, (std::vector<std::u16string>{u"evidence focused"}));
}

}  // namespace
}  // namespace qv::app
