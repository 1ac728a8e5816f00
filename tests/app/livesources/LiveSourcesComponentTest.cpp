// The live sources with a fake window: a document's watch is attached once and taken down with its
// last tab, the monitor's news of other watches goes to the services that own them, and a file that
// went or shrank reaches the document's problems, series and views.

#include "app/livesources/IGrowthMeters.h"
#include "app/livesources/ILiveAlerts.h"
#include "app/livesources/ILiveMonitoring.h"
#include "app/livesources/LiveSourcesComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/livesources/ILiveSeries.h"
#include "app/livesources/ILiveSourcesHost.h"
#include "app/problems/IProblemsList.h"
#include "core/settings/Settings.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "sources/watch/TailMonitor.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/OfferedPeers.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Stands for the window and for the services the component informs. Most calls are recorded as
// document ids or counted, so a test can check who was told, about which document and how often.
// The workspace and the tail monitor are real ones, working on real files.
class FakeLiveWindow : public ILiveSourcesHost,
                       public ILiveSeries,
                       public ISettingsSource,
                       public IProblemsList,
                       public ILiveMonitoring,
                       public ILiveAlerts,
                       public IGrowthMeters {
 public:
  FakeLiveWindow()
      : first_(1, false),
        second_(1, false),
        workspace_(std::make_unique<Workspace>(settings_, first_, second_, Workspace::Callbacks{})) {
    // The callback drops the monitor's notices, so nothing reaches the component by itself. The
    // tests hand it the news directly, which keeps the recorded calls predictable.
    monitor_.start([](std::uint64_t) {}, TailMonitorOptions{}, 1000);
  }
  ~FakeLiveWindow() override {
    // The monitor is stopped first and the workspace shut down next, both while the executors and
    // settings the workspace was given still exist.
    monitor_.stop();
    workspace_->shutdown();
  }

  Workspace* workspace() const override { return workspace_.get(); }
  TailMonitor* tailMonitor() const override { return &monitor_; }
  bool exiting() const override { return exitingNow; }
  bool windowShown() const override { return true; }
  bool tabLive(std::uint32_t) const override { return true; }
  void refreshViewsOfDocument(std::uint32_t documentId, bool relayout) override {
    refreshedViews.push_back(documentId);
    relayouts += relayout ? 1 : 0;
  }
  void restartTailStates(std::uint32_t documentId, std::uint64_t) override {
    restarted.push_back(documentId);
  }
  void updateSourceProblems(const DocumentSession& session) override {
    problemUpdates.push_back(session.id());
  }
  void clearSourceProblems(const std::u16string& path) override { clearedProblems.push_back(path); }
  void noteSourceStopped(const DocumentSession&) override {}
  void updateLocalConfigProblems() override { ++localConfigUpdates; }
  void updateFormatProblems() override {}
  void addProblemsView() override {}
  bool revealPath(const std::u16string&) override { return true; }
  std::vector<std::u16string> problemKeys() const override { return {}; }
  // Claims a watch whose key equals seriesWatch. The component is expected to ask here before it
  // passes a key on to onBackgroundWatch().
  bool onSeriesFolderWatch(std::uint64_t watchKey) override { return watchKey == seriesWatch; }
  bool onBackgroundWatch(std::uint64_t watchKey, const std::optional<PathObservation>&) override {
    backgroundWatches.push_back(watchKey);
    return true;
  }
  void scheduleMonitoringUpdate() override { ++monitoringUpdates; }
  void applyDocumentLiveAlerts(std::uint32_t documentId) override { liveAlerts.push_back(documentId); }
  void refreshAlertRuleProblems() override { ++alertRuleProblemRefreshes; }
  void forgetLiveAlerts(std::uint32_t documentId) override { forgottenAlerts.push_back(documentId); }
  void forgetGrowthMeter(std::uint32_t documentId) override { forgottenMeters.push_back(documentId); }
  void noteReplacements(std::uint32_t, std::uint64_t) override {}
  void recordRotations(const std::vector<ReplacedFile>&) override {}
  void requestSeriesScanOf(std::uint32_t documentId) override { seriesScans.push_back(documentId); }
  void requestRotationHistory(std::uint32_t documentId) override { rotationHistories.push_back(documentId); }
  void followDocumentSeries(std::uint32_t documentId) override { followedSeries.push_back(documentId); }
  void forgetSeriesDocument(std::uint32_t documentId) override { forgottenSeries.push_back(documentId); }
  void releaseDocument(std::uint32_t documentId) override { released.push_back(documentId); }

  const Settings& settings() const override { return settings_; }
  Settings& settings() override { return settings_; }
  void scheduleSettingsSave() override {}

  std::uint32_t open(const std::u16string& path) {
    // A failed open is reported as a test failure and gives 0, which callers can use as "no
    // document".
    auto opened = workspace_->openDocument(path, OpenOptions{});
    EXPECT_TRUE(opened) << toUtf8(path);
    return opened ? opened->documentId : 0;
  }

  bool exitingNow = false;
  std::uint64_t seriesWatch = 0;
  std::vector<std::uint32_t> refreshedViews;
  int relayouts = 0;
  std::vector<std::uint32_t> restarted;
  std::vector<std::uint32_t> problemUpdates;
  std::vector<std::u16string> clearedProblems;
  int localConfigUpdates = 0;
  std::vector<std::uint64_t> backgroundWatches;
  int monitoringUpdates = 0;
  std::vector<std::uint32_t> liveAlerts;
  int alertRuleProblemRefreshes = 0;
  std::vector<std::uint32_t> forgottenAlerts;
  std::vector<std::uint32_t> forgottenMeters;
  std::vector<std::uint32_t> seriesScans;
  std::vector<std::uint32_t> rotationHistories;
  std::vector<std::uint32_t> followedSeries;
  std::vector<std::uint32_t> released;
  std::vector<std::uint32_t> forgottenSeries;

 private:
  Settings settings_;
  TaskExecutor first_;
  TaskExecutor second_;
  std::unique_ptr<Workspace> workspace_;
  // Mutable because tailMonitor() is const and yet hands out a pointer through which the monitor
  // can be changed. Declared last, it is destroyed before the workspace.
  mutable TailMonitor monitor_;
};

// Connects the component to the fake and to the frame's events, so a test can act by a direct call
// or by an event, as the window would.
class LiveSourcesComponentTest : public ::testing::Test {
 protected:
  LiveSourcesComponentTest() {
    // Four interfaces are named and window_ is given once for each. The peers are handed over
    // before the component subscribes, so they are in place for the first event.
    live_.takePeers(test::offeredPeers<ILiveMonitoring, ILiveAlerts, IGrowthMeters, ILiveSeries>(
        window_, window_, window_, window_));
    live_.subscribe(events_);
  }
  test::TempFolder folder_;
  FrameEvents events_;
  FakeLiveWindow window_;
  test::FrameServicesStandIn standIn_;
  // Declared last, so it is constructed when the events, the window and the services exist, and
  // destroyed while they still do.
  LiveSourcesComponent live_{standIn_.servicesOf(window_), window_, window_};
};

// The counts are followed through the whole life of one watch: attached, refreshed without effect,
// and taken down by the event of the document's closing.
TEST_F(LiveSourcesComponentTest, AWatchIsAttachedOnceAndTakenDownWithTheLastTab) {
  const std::u16string path = utf8ToUtf16(folder_.write("app.log", "one\ntwo\n"));
  const std::uint32_t id = window_.open(path);
  ASSERT_NE(id, 0u);
  // Opening a document attaches nothing; the watch comes with refreshSource().
  EXPECT_FALSE(live_.watchKeyOf(id));

  live_.refreshSource(id);
  const std::optional<std::uint64_t> watch = live_.watchKeyOf(id);
  ASSERT_TRUE(watch);
  // Asks the monitor itself, so the key must belong to a watch that really exists there and not
  // just to the component's own record.
  EXPECT_TRUE(window_.tailMonitor()->status(*watch).has_value());
  // Each of the services is told once when the watch is attached. These counts are the base for
  // the checks further down.
  EXPECT_EQ(window_.liveAlerts, std::vector<std::uint32_t>{id});
  EXPECT_EQ(window_.alertRuleProblemRefreshes, 1);
  EXPECT_EQ(window_.problemUpdates, std::vector<std::uint32_t>{id});
  EXPECT_EQ(window_.localConfigUpdates, 1);
  EXPECT_EQ(window_.monitoringUpdates, 1);
  EXPECT_EQ(window_.followedSeries, std::vector<std::uint32_t>{id});
  EXPECT_EQ(window_.rotationHistories, std::vector<std::uint32_t>{id});

  // A document already watched keeps its watch and tells nobody again.
  live_.refreshSource(id);
  EXPECT_EQ(live_.watchKeyOf(id), watch);
  EXPECT_EQ(window_.liveAlerts.size(), 1u);

  events_.documentClosed.notify(id);
  EXPECT_FALSE(live_.watchKeyOf(id));
  // The key is taken from the copy made earlier, since the component no longer knows it. The
  // monitor must have forgotten the watch too.
  EXPECT_FALSE(window_.tailMonitor()->status(*watch).has_value());
  EXPECT_EQ(window_.released, std::vector<std::uint32_t>{id});
  EXPECT_EQ(window_.forgottenMeters, std::vector<std::uint32_t>{id});
  EXPECT_EQ(window_.forgottenAlerts, std::vector<std::uint32_t>{id});
  EXPECT_EQ(window_.forgottenSeries, std::vector<std::uint32_t>{id});
  EXPECT_EQ(window_.clearedProblems, std::vector<std::u16string>{path});
  // One update came from attaching and one from closing; the repeated refresh in between added
  // none.
  EXPECT_EQ(window_.monitoringUpdates, 2);

  // A document that was never watched is still let go, but has no source problems to withdraw.
  live_.sourceClosed(id + 100);
  EXPECT_EQ(window_.released.size(), 2u);
  EXPECT_EQ(window_.clearedProblems.size(), 1u);
}

TEST_F(LiveSourcesComponentTest, ClosingEverySourceTakesEachWatchDown) {
  const std::uint32_t a = window_.open(utf8ToUtf16(folder_.write("a.log", "a\n")));
  const std::uint32_t b = window_.open(utf8ToUtf16(folder_.write("b.log", "b\n")));
  live_.refreshSource(a);
  live_.refreshSource(b);
  ASSERT_TRUE(live_.watchKeyOf(a) && live_.watchKeyOf(b));

  // A single event stands for closing every document, without a documentClosed for each.
  events_.everyDocumentClosing.notify();
  EXPECT_FALSE(live_.watchKeyOf(a));
  EXPECT_FALSE(live_.watchKeyOf(b));
  // The order counts here: the documents are expected to be let go in the order they were opened,
  // a before b.
  EXPECT_EQ(window_.released, (std::vector<std::uint32_t>{a, b}));
  EXPECT_EQ(window_.forgottenSeries, (std::vector<std::uint32_t>{a, b}));
  EXPECT_EQ(window_.clearedProblems.size(), 2u);
}

TEST_F(LiveSourcesComponentTest, NewsOfAWatchNoDocumentOwnsGoesToItsService) {
  // No document is open and seriesWatch is still 0, so neither a document nor the series claims
  // key 77 and it goes on to the background service.
  live_.OnBackgroundMonitorResults(77);
  EXPECT_EQ(window_.backgroundWatches, std::vector<std::uint64_t>{77});

  // The series folder's watch is the series' own; an exiting window applies nothing.
  window_.seriesWatch = 78;
  live_.OnBackgroundMonitorResults(78);
  window_.exitingNow = true;
  live_.OnBackgroundMonitorResults(79);
  // One check covers both cases: 78 was claimed by the series, and 79 came while the window was
  // exiting, so 77 is still the sole entry.
  EXPECT_EQ(window_.backgroundWatches, std::vector<std::uint64_t>{77});
}

TEST_F(LiveSourcesComponentTest, AFileThatWentIsAProblemAndTheSeriesLooksForItsSuccessor) {
  const std::string file = folder_.write("gone.log", "one\ntwo\n");
  const std::uint32_t id = window_.open(utf8ToUtf16(file));
  live_.refreshSource(id);
  // Attaching the watch already recorded one update for this document. Without the clearing, the
  // check below would find the id twice.
  window_.problemUpdates.clear();

  std::filesystem::remove(file);
  // The identity is read after the file was removed, so it describes a path where nothing is left.
  live_.applyDocumentChange(id, fileIdentityOf(utf8ToUtf16(file)));
  EXPECT_EQ(window_.problemUpdates, std::vector<std::uint32_t>{id});
  // This list was not cleared beforehand, so the check also shows that attaching the watch asked
  // for no scan.
  EXPECT_EQ(window_.seriesScans, std::vector<std::uint32_t>{id});

  // The same news again changes no status: no new problem report, no new scan.
  live_.applyDocumentChange(id, fileIdentityOf(utf8ToUtf16(file)));
  EXPECT_EQ(window_.problemUpdates.size(), 1u);
  EXPECT_EQ(window_.seriesScans.size(), 1u);
}

}  // namespace
}  // namespace qv::app
