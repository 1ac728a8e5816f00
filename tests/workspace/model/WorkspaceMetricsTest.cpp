/*
 * Checks performance-counter documents in a workspace, with a fake provider for exact cases and
 * the system's own counters in one test. The fixture builds the workspace on first use; a callback
 * from the metric service counts changes under a mutex and wakes waitUntil. Sources are attached
 * as documents, which become consumers of the service, and view state is applied, split, written
 * to the workspace file and read back. Callbacks can arrive until the service has stopped, so the
 * fixture destroys the workspace before anything the callback touches.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "os/statistics/ProcText.h"
#include "support/metrics/FakeMetricProvider.h"
#include "workspace/file/WorkspaceFile.h"
#include "workspace/model/Workspace.h"
#include "workspace/open/MetricSource.h"

namespace qv {
namespace {

using test::fakeMetric;

class WorkspaceMetricsTest : public ::testing::Test {
 protected:
  WorkspaceMetricsTest() : first_(1, false), second_(2, false) {}
  // The service's passes call back until it stops: the workspace goes before what the callback uses, and
  // the last callback's notification is over before the condition variable goes.
  ~WorkspaceMetricsTest() override {
    // The reset has to come before the lock: a callback still running needs the mutex to finish,
    // and waiting for it with the mutex held would not end.
    workspace_.reset();
    // Taking the mutex waits for a callback that still holds it. The lock is given back when this
    // body ends, before mutex_ itself is destroyed.
    const std::lock_guard lock(mutex_);
  }

  // Builds the workspace on the first call and returns that one afterwards. The provider counts on
  // the first call alone; one passed later is dropped.
  Workspace& workspace(
      std::shared_ptr<IMetricProvider> provider = std::make_shared<test::FakeMetricProvider>()) {
    if (!workspace_) {
      Workspace::Callbacks callbacks;
      callbacks.metricsChanged = [this] {
        // waitUntil checks its condition under the same mutex, so a change cannot slip in between
        // its check and its sleep.
        std::lock_guard lock(mutex_);
        ++changes_;
        // Notifying with the lock held is what lets the destructor's lock tell that the
        // notification is over.
        changed_.notify_all();
      };
      workspace_ =
          std::make_unique<Workspace>(settings_, first_, second_, std::move(callbacks), std::move(provider));
    }
    return *workspace_;
  }

  // Takes the counters as given, an empty list and duplicates included, so that attachSource has
  // to deal with them.
  static SourceDescriptor metricsSource(std::vector<MetricDefinition> metrics,
                                        std::u16string title = u"Host") {
    SourceDescriptor source;
    source.kind = DocumentKind::Metrics;
    source.metricSet.title = std::move(title);
    source.metricSet.metrics = std::move(metrics);
    return source;
  }

  // Builds the default workspace if there is none yet. A failure is recorded with its text and
  // gives a default result; tests that expect a refusal call attachSource themselves.
  WorkspaceOpenResult attach(const SourceDescriptor& source, OpenOptions options = {}) {
    auto result = workspace().attachSource(source, options);
    EXPECT_TRUE(result) << (result ? "" : toUtf8(errorText(result.error())));
    return result ? *result : WorkspaceOpenResult{};
  }

  // The condition runs with mutex_ held, so it may read changes_ but must not take the mutex.
  // Gives false if it still does not hold after 20 seconds.
  bool waitUntil(const std::function<bool()>& done) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), done);
  }

  const MetricDefinition cpu = fakeMetric(u"% Processor Time", u"_Total");
  const MetricDefinition memory = fakeMetric(u"Available Bytes");
  Settings settings_;
  TaskExecutor first_;
  TaskExecutor second_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_. It only grows, so tests wait for a least value and not for an exact one.
  int changes_ = 0;
  std::unique_ptr<Workspace> workspace_;
};

TEST_F(WorkspaceMetricsTest, ASetIsOpenedOnceAndShownAgain) {
  EXPECT_EQ(workspace().attachSource(metricsSource({}), {}).error(),
            makeError(ErrorKind::InvalidArgument, "metric source"));
  const WorkspaceOpenResult a = attach(metricsSource({cpu, memory}));
  EXPECT_FALSE(a.reused);
  EXPECT_EQ(workspace().documentKind(a.documentId), DocumentKind::Metrics);
  ASSERT_NE(workspace().documentById(a.documentId), nullptr);
  EXPECT_EQ(workspace().displayNameOf(a.viewId), u"Metrics: Host");
  // One open document is one consumer, although its set has two counters.
  EXPECT_EQ(workspace().metricService().statusSummary().consumers, 1u);

  // The order and repetition of the counters do not make another set.
  const WorkspaceOpenResult again = attach(metricsSource({memory, cpu, cpu}));
  EXPECT_TRUE(again.reused);
  EXPECT_EQ(again.viewId, a.viewId);
  OpenOptions alwaysNew;
  alwaysNew.alwaysNew = true;
  const WorkspaceOpenResult second = attach(metricsSource({cpu, memory}), alwaysNew);
  EXPECT_FALSE(second.reused);
  EXPECT_NE(second.documentId, a.documentId);
  EXPECT_FALSE(attach(metricsSource({cpu}, u"Other")).reused);
  EXPECT_EQ(documentKindName(DocumentKind::Metrics), u"Performance Counters");
  EXPECT_EQ(documentKindName(static_cast<DocumentKind>(7)), u"File");
}

TEST_F(WorkspaceMetricsTest, ACaptionMarksADocumentThatLeftItsSet) {
  SourceDescriptor source = metricsSource({cpu, memory});
  source.metricSet.origin.setId = u"set-0123456789abcdef";
  // The origin lists one counter while the set holds two; that difference puts the star in the
  // caption.
  source.metricSet.origin.metrics = {cpu};
  const WorkspaceOpenResult changed = attach(source);
  EXPECT_EQ(workspace().displayNameOf(changed.viewId), u"Metrics: Host *");
  workspace().documentById(changed.documentId)->rename(u"Machine");
  // The rename went to the document directly, so the captions are rebuilt here before they are
  // read. The star stays because the counters still differ.
  workspace().refreshDisplayNames();
  EXPECT_EQ(workspace().displayNameOf(changed.viewId), u"Metrics: Machine *");
}

// Applies a state that does not wholly fit the document. What fits is kept, what points at nothing
// is dropped, and the call still succeeds.
TEST_F(WorkspaceMetricsTest, AppliedViewStateIsCorrectedToTheDocument) {
  const WorkspaceOpenResult opened = attach(metricsSource({cpu, memory}));
  MetricsViewState state;
  state.live = false;
  state.end = 1234;
  state.span = 600'000'000;
  state.cursor = 1000;
  state.range = std::make_pair(std::int64_t{10}, std::int64_t{20});
  state.fit = true;
  state.selected = 2;  // past the two series
  state.hidden = {u"local:\\Gone\\counter", memory.key};
  ASSERT_TRUE(workspace().applyMetricsViewState(opened.viewId, state));
  const MetricsViewState& applied = workspace().findView(opened.viewId)->metrics;
  EXPECT_FALSE(applied.live);
  EXPECT_EQ(applied.end, 1234);
  EXPECT_EQ(applied.range, state.range);
  EXPECT_TRUE(applied.fit);
  // Two series have the indexes 0 and 1, so 2 is out of range. The selection is emptied and not
  // lowered to 1; the 1 applied next is kept.
  EXPECT_FALSE(applied.selected);
  EXPECT_EQ(applied.hidden, (std::vector<std::u16string>{memory.key}));
  state.selected = 1;
  ASSERT_TRUE(workspace().applyMetricsViewState(opened.viewId, state));
  EXPECT_EQ(workspace().findView(opened.viewId)->metrics.selected, 1u);
  EXPECT_FALSE(workspace().applyMetricsViewState(999, state));

  // A split copies the state; the document lives until its last view closes.
  const auto copy = workspace().splitView(opened.viewId, 0);
  ASSERT_TRUE(copy);
  EXPECT_EQ(workspace().findView(*copy)->metrics, workspace().findView(opened.viewId)->metrics);
  workspace().closeView(opened.viewId);
  EXPECT_NE(workspace().documentById(opened.documentId), nullptr);
  workspace().closeView(*copy);
  EXPECT_EQ(workspace().documentById(opened.documentId), nullptr);
  // Closing the last view also ends the document's part in the service, whose count was 1 after a
  // single open.
  EXPECT_EQ(workspace().metricService().statusSummary().consumers, 0u);
}

TEST_F(WorkspaceMetricsTest, AMetricsTabRoundTripsThroughTheWorkspaceFile) {
  SourceDescriptor source = metricsSource({cpu, memory});
  source.metricSet.intervalMs = 5000;
  source.metricSet.styles.setAlias(cpu.key, u"CPU");
  const WorkspaceOpenResult opened = attach(source);
  MetricsViewState view;
  view.live = false;
  view.end = 777;
  view.hidden = {cpu.key};
  ASSERT_TRUE(workspace().applyMetricsViewState(opened.viewId, view));

  const std::string bytes = writeWorkspaceFile(workspace().layoutSnapshot());
  auto read = readWorkspaceFile(bytes);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->tabs.size(), 1u);
  const ViewTransferDescriptor& tab = read->tabs.front();
  EXPECT_EQ(tab.kind, ViewKind::Metrics);
  EXPECT_EQ(tab.caption, u"Metrics: Host");
  EXPECT_EQ(tab.metrics.intervalMs, 5000);
  EXPECT_EQ(tab.metrics.end, 777);

  // tab.metrics holds the set's counters, interval and styles beside the view's own values, so the
  // source can be rebuilt from it without the old document.
  auto restored = makeMetricSource(tab.metrics);
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->metricSet.metrics, source.metricSet.metrics);
  EXPECT_EQ(restored->metricSet.styles, source.metricSet.styles);
  // The old document has to go first: while it is open, attaching the same set would just show it
  // again and the restored source would not be tried.
  workspace().closeAll();
  const WorkspaceOpenResult reopened = attach(*restored);
  // Attaching brings back the set; the end time, the live flag and the hidden counters need this
  // second call.
  ASSERT_TRUE(workspace().applyMetricsViewState(reopened.viewId, tab.metrics));
  auto described = workspace().describeView(reopened.viewId);
  ASSERT_TRUE(described);
  EXPECT_EQ(described->metrics, tab.metrics);

  MetricsViewState broken = tab.metrics;
  // An empty object is valid JSON but defines no counter, and one such entry fails the whole
  // source.
  broken.metrics.front().definitionJson = u"{}";
  EXPECT_EQ(makeMetricSource(broken).error(), makeError(ErrorKind::InvalidData, "metric source"));
}

TEST_F(WorkspaceMetricsTest, SamplesReachTheWindowUntilTheWorkspaceStops) {
  const WorkspaceOpenResult opened = attach(metricsSource({cpu}));
  // The series is read after the first reported change, since it may have no newest sample before
  // that.
  ASSERT_TRUE(waitUntil([this] { return changes_ >= 1; }));
  const auto series = workspace().metricService().series(cpu.key);
  ASSERT_TRUE(series && series->newest);
  EXPECT_EQ(series->consumers, (std::vector<std::u16string>{u"Metrics: Host"}));

  workspace().stop();
  EXPECT_EQ(workspace().attachSource(metricsSource({memory}), {}).error(),
            makeError(ErrorKind::Cancelled, "workspace stopping"));
  // Goes past the workspace to the service, which refuses too, with a context of its own.
  EXPECT_EQ(MetricsDocument::open(9, metricsSource({memory}).metricSet, workspace().metricService()).error(),
            makeError(ErrorKind::Cancelled, "metrics stopping"));
  workspace().shutdown();
  // Shutdown leaves the service without groups, yet the metrics document stays, unlike an
  // event-log document, which stop() closes.
  EXPECT_EQ(workspace().metricService().statusSummary().groups, 0u);
  EXPECT_NE(workspace().documentById(opened.documentId), nullptr);  // until its view closes
}

// Reads the real system, so the value cannot be known beforehand and is checked by its bounds:
// above zero and below the total memory.
TEST_F(WorkspaceMetricsTest, ThisSystemsCountersAreCollected) {
  MetricDefinition available;
  available.object = u"Memory";
  available.counter = u"Available Bytes";
  available.unit = MetricUnit::Bytes;
  // The key is computed from the definition, so the fields above have to be set first.
  available.key = instanceIdentity(available);
  // Has to come before attach(), which would otherwise build the workspace with the fake provider.
  workspace(nullptr);  // the workspace's own provider reads /proc
  attach(metricsSource({available}));
  ASSERT_TRUE(waitUntil([this] { return changes_ >= 1; }));
  const auto series = workspace().metricService().series(available.key);
  ASSERT_TRUE(series && series->newest);
  EXPECT_EQ(series->newest->quality, MetricQuality::Valid);
  const auto meminfo = os::readProcText(u"/proc/meminfo", "test");
  ASSERT_TRUE(meminfo);
  EXPECT_GT(series->newest->value, 0.0);
  // /proc/meminfo counts in units of 1024 bytes while the counter is in bytes: 16000000 there is
  // 16384000000 here.
  EXPECT_LT(series->newest->value, static_cast<double>(*os::procFieldNumber(*meminfo, "MemTotal") * 1024));
}

}  // namespace
}  // namespace qv
