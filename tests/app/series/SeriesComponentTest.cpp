// The series component with a stand-in window: its commands through the command table, and the one
// record of switched files that incidents capture before the tracker exists.

#include <QPoint>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/IInspectorRefresh.h"
#include "app/framehost/peers/INetworkPathProbes.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/livesources/ISourceWatches.h"
#include "app/series/ISeriesAlerts.h"
#include "app/series/ISeriesHost.h"
#include "app/series/ISeriesMonitoring.h"
#include "app/series/ISeriesSearches.h"
#include "app/series/SeriesComponent.h"
#include "app/series/SeriesFrameState.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "documents/session/SessionTestSupport.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/OfferedPeers.h"
#include "workspace/model/ViewState.h"

namespace qv::app {
namespace {

// The window with the background monitoring, the live sources, the Inspector, the live alerts, the
// network probes and Advanced Search of its peers.
class FakeSeriesHost : public ISeriesHost,
                       public ISeriesMonitoring,
                       public ISourceWatches,
                       public IInspectorRefresh,
                       public ISeriesAlerts,
                       public INetworkPathProbes,
                       public ISeriesSearches {
 public:
  // There is no workspace, tail monitor or archive job here, so what the tests see comes from the
  // active document of the fake window and from the two calls this class records.
  Workspace* workspace() const override { return nullptr; }
  TailMonitor* tailMonitor() const override { return nullptr; }
  ArchiveMemberJobs* archiveJobs() const override { return nullptr; }
  bool exiting() const override { return false; }
  // An empty lambda and not an empty std::function: calling an empty std::function throws
  // std::bad_function_call, while this one can be posted and does nothing. The same holds for the
  // rotation poster below.
  std::function<void()> seriesResultsPoster() const override {
    return [] {};
  }
  std::function<void()> rotationResultsPoster() const override {
    return [] {};
  }
  bool tabLive(std::uint32_t) const override { return false; }
  void storeTailState(std::uint32_t) override {}
  void forgetTailState(std::uint32_t) override {}
  void pauseTailState(std::uint32_t, std::uint64_t) override {}
  void closeView(std::uint32_t) override {}
  void moveTab(std::uint32_t, std::int64_t) override {}
  void focusActiveView() override {}
  QWidget* menuParent() override { return nullptr; }
  QPoint workspacePointOnScreen(QPoint point) const override { return point; }
  void dispatchCommand(std::uint16_t) override {}
  void searchLogHistory(const std::u16string&, const std::u16string&) override {}
  DocumentSession* findAnySession(std::uint32_t) const override { return nullptr; }
  void refreshSource(std::uint32_t) override {}
  std::optional<std::uint64_t> watchKeyOf(std::uint32_t) const override { return std::nullopt; }
  void forgetPendingRead(std::uint32_t) override {}
  void sourceClosed(std::uint32_t) override {}
  // Keeps the ids in call order, repeats included, so a test that compares the whole vector also
  // catches a second call for the same document.
  void followWatchPath(std::uint32_t documentId) override { watched.push_back(documentId); }
  void refreshWorkspaceView() override {}
  void scheduleInspectorRefresh() override {}
  void refreshActiveViewState() override { ++viewStateRefreshes; }
  void takeAlertMatches(std::uint32_t) override {}
  void applyDocumentLiveAlerts(std::uint32_t) override {}
  void applyBackgroundLiveAlerts(DocumentSession&, const NamePattern*) override {}
  // False reports that no probe was started, and the callback is dropped without being called.
  // Code that waits for an observation would wait in vain with this fake.
  bool probeNetworkPath(const std::u16string&, std::function<void(const PathObservation&)>) override {
    return false;
  }
  // Runs the retry at once on the caller's stack; networkProbeRetrying() stays false even while it
  // runs.
  void withoutNetworkProbe(const std::function<void()>& retry) override { retry(); }
  bool networkProbeRetrying() const override { return false; }
  void followSeriesForMonitors(std::uint32_t, SeriesBinding&, const SeriesSwitch&) override {}
  void openMonitoredSources() override {}
  void closeReadBackgroundPreviousFiles(std::int64_t) override {}

  std::vector<std::uint32_t> watched;
  int viewStateRefreshes = 0;
};

class FakeWindow : public IStatusSink,
                   public IActiveViewSource,
                   public ISettingsSource,
                   public ITaskExecutors {
 public:
  void setStatus(const std::u16string& text, bool) override { statuses.push_back(text); }
  // The view is handed out only while a document is set, so the active view and the active
  // document are either both there or both null. `view` is mutable because this const method
  // returns a pointer that can be written through.
  ViewState* activeView() const override { return document != nullptr ? &view : nullptr; }
  DocumentSession* activeDocument() const override { return document; }
  const Settings& settings() const override { return settings_; }
  Settings& settings() override { return settings_; }
  void scheduleSettingsSave() override {}
  TaskExecutor* backgroundExecutor() const override { return nullptr; }
  TaskExecutor* normalExecutor() const override { return nullptr; }

  // Borrowed: the test body owns the session, so this pointer must not be used once the test's
  // unique_ptr is gone.
  DocumentSession* document = nullptr;
  mutable ViewState view;  // the tab that shows `document`
  std::vector<std::u16string> statuses;

 private:
  Settings settings_;
};

// Builds a real component and command table around the two fakes. The tests drive it through
// table_ or series_ and read the effects from window_, host_ or the session itself.
class SeriesComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One host object plays all six peers. The arguments are matched to the interfaces by
    // position, so a peer added to the list needs its argument at the same place.
    series_.takePeers(
        test::offeredPeers<ISeriesMonitoring, ISourceWatches, IInspectorRefresh, ISeriesAlerts,
                           INetworkPathProbes, ISeriesSearches>(host_, host_, host_, host_, host_, host_));
    series_.registerCommands(table_);
  }

  // Writes a two-line log and opens it as a real session. Returns null on failure after a
  // non-fatal EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
  // function that returns one; the caller has to check for null.
  std::unique_ptr<DocumentSession> openLog() {
    const std::string path = folder_.write("app.log", "first line\nsecond line\n");
    auto made = createDocumentSession(7, utf8ToUtf16(path), {}, harness_.executor(), harness_.callback());
    EXPECT_TRUE(made);
    if (!made) return nullptr;
    // Indexing goes on after the session is made, so the helper waits for it: the tests then start
    // from a settled document. The first star takes the unique_ptr out of the result, the second
    // the session out of the unique_ptr.
    EXPECT_TRUE(harness_.waitForIndex(**made));
    return std::move(*made);
  }

  test::TempFolder folder_;
  test::SessionHarness harness_;
  FakeSeriesHost host_;
  FakeWindow window_;
  test::FrameServicesStandIn standIn_;
  // Declared after the host, the window and the services it is built from: members are constructed
  // in order of declaration and destroyed in reverse, so those outlive the component.
  SeriesComponent series_{standIn_.servicesOf(window_), host_};
  CommandTable table_;
};

TEST_F(SeriesComponentTest, TheFollowModeCommandsSetAndShowTheActiveDocumentsMode) {
  std::unique_ptr<DocumentSession> session = openLog();
  ASSERT_NE(session, nullptr);
  window_.document = session.get();
  window_.view.viewId = 3;
  // The view has to name the same document as `document`; the id is read back from the session so
  // that the two cannot drift apart.
  window_.view.documentId = session->id();
  // Sets the starting mode explicitly, so the command below makes a real change whatever mode a
  // new session starts in.
  session->follow().setRotationFollowMode(DocumentFollower::kFollowPathname);
  EXPECT_TRUE(table_.state(cmd::kFollowPathname)->enabled);
  EXPECT_TRUE(table_.state(cmd::kFollowPathname)->checked);
  EXPECT_FALSE(table_.state(cmd::kFollowOriginalFile)->checked);

  ASSERT_TRUE(table_.run(cmd::kFollowOriginalFile));
  EXPECT_EQ(session->follow().rotationFollowMode(), DocumentFollower::kFollowOriginalFile);
  EXPECT_TRUE(table_.state(cmd::kFollowOriginalFile)->checked);
  EXPECT_FALSE(table_.state(cmd::kFollowPathname)->checked);
  // One command gives exactly one status text; a second report of the same change would fail here.
  ASSERT_EQ(window_.statuses.size(), 1u);
  EXPECT_EQ(window_.statuses.back(), u"Rotation: following the original file (renamed files are followed)");
  // The watch is moved to the file's new way of following it, and the tab's state shows it.
  EXPECT_EQ(host_.watched, std::vector<std::uint32_t>{session->id()});
  EXPECT_EQ(host_.viewStateRefreshes, 1);
}

TEST_F(SeriesComponentTest, WithoutAnActiveDocumentItsCommandsAreGrayedAndDoNothing) {
  // Covers the two fixed commands and both ends of each band, where a range registered one id too
  // short would show.
  for (const std::uint16_t id : {cmd::kFollowPathname, cmd::kFollowOriginalFile, kFollowModeBand.first,
                                 kFollowModeBand.last, kPreviousFilesBand.first, kPreviousFilesBand.last}) {
    SCOPED_TRACE(id);
    // Fatal, because the next line dereferences the optional. A grayed command is still a known
    // one: its state exists and says disabled.
    ASSERT_TRUE(table_.state(id).has_value());
    EXPECT_FALSE(table_.state(id)->enabled);
    // True means that the table found a handler, not that anything was done. The empty status and
    // watch lists after the loop prove that the handlers left the window alone.
    EXPECT_TRUE(table_.run(id));
  }
  EXPECT_TRUE(window_.statuses.empty());
  EXPECT_TRUE(host_.watched.empty());
  // One owner per command: the bands cannot be routed twice.
  CommandTable again;
  // A fresh table holds only this component's commands, so the refusals below can come only from
  // its own registrations: one for a fixed command, one for the last id of a band.
  series_.registerCommands(again);
  EXPECT_FALSE(again.add(
      cmd::kFollowPathname, [](std::uint16_t) {}, nullptr));
  EXPECT_FALSE(again.add(
      kPreviousFilesBand.last, [](std::uint16_t) {}, nullptr));
}

TEST_F(SeriesComponentTest, TheSwitchRecordTakenBeforeTheTrackerIsTheOneTheTrackerKeeps) {
  // Incidents capture the record when the alert services start, before the tracker is made.
  const std::shared_ptr<SeriesLineage> early = series_.lineage();
  ASSERT_NE(early, nullptr);
  // The record exists while the tracker does not, so asking for the record must not create the
  // tracker as a side effect.
  EXPECT_EQ(series_.seriesTracker(), nullptr);
  series_.createSeriesTracker();
  ASSERT_NE(series_.seriesTracker(), nullptr);
  // Compares the pointers, not the contents: an equal copy would pass at first and then miss the
  // switches recorded later.
  EXPECT_EQ(series_.state()->lineage, early);
  series_.state()->lineage->record(u"/logs/app-2026-12-16.log", u"/logs/app-2026-12-17.log");
  // The switch was recorded through the tracker's state and is read through the early pointer.
  // value_or turns a missing entry into a plain mismatch instead of a read of an empty optional.
  EXPECT_EQ(early->currentFileOfSeries(u"/logs/app-2026-12-16.log").value_or(u""),
            u"/logs/app-2026-12-17.log");
}

}  // namespace
}  // namespace qv::app
