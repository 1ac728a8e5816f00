// The picker's catalogue tasks: answers for an object the user has left are dropped, a closed dialog
// hears nothing, a catalogue that cannot be read says so, and the picker stays usable while it waits.

#include "app/metricspicker/CatalogState.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <condition_variable>

#include "app/metricspicker/CMetricPickerDlg.h"
#include "core/tasks/TaskExecutor.h"
#include "support/FakeMetricProvider.h"
#include "support/QtWaitFor.h"

namespace qv::app {
namespace {

using namespace std::chrono_literals;

// Holds every items() call until it is let go, so that the window can move on meanwhile.
struct CatalogGate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  int waiting = 0;
};

class GatedCatalog : public IMetricCatalog {
 public:
  explicit GatedCatalog(std::shared_ptr<CatalogGate> gate) : gate_(std::move(gate)) {}
  Result<std::vector<CatalogEntry>> objects() override {
    waitForGate();
    return std::vector<CatalogEntry>{{u"Alpha", u"Alpha", {}}, {u"Beta", u"Beta", {}}};
  }
  Status items(const std::u16string& object, std::vector<CatalogEntry>& counters,
               std::vector<std::u16string>& instances) override {
    waitForGate();
    if (object == u"Missing") return makeError(ErrorKind::NotFound, "test catalogue");
    counters = {{object + u" counter", object + u" counter", {}}};
    instances = {object + u" instance"};
    return ok();
  }
  Result<std::vector<ProcessEntry>> listProcesses() override {
    return std::vector<ProcessEntry>{{u"svc", 42}};
  }

 private:
  void waitForGate() {
    std::unique_lock lock(gate_->mutex);
    ++gate_->waiting;
    gate_->changed.notify_all();
    gate_->changed.wait(lock, [&] { return gate_->open; });
  }

  std::shared_ptr<CatalogGate> gate_;
};

class GatedProvider : public test::FakeMetricProvider {
 public:
  std::unique_ptr<IMetricCatalog> createCatalog() override { return std::make_unique<GatedCatalog>(gate); }
  std::shared_ptr<CatalogGate> gate = std::make_shared<CatalogGate>();
};

struct Notices {
  std::mutex mutex;
  std::vector<std::pair<CatalogNotice, std::uint64_t>> heard;
  std::size_t count() {
    std::lock_guard lock(mutex);
    return heard.size();
  }
};

std::shared_ptr<CatalogState> listeningState(std::shared_ptr<IMetricProvider> provider, Notices& notices) {
  auto state = std::make_shared<CatalogState>(std::move(provider));
  state->notify = [&notices](CatalogNotice notice, std::uint64_t generation) {
    std::lock_guard lock(notices.mutex);
    notices.heard.emplace_back(notice, generation);
  };
  return state;
}

TEST(CatalogStateTest, OnlyTheLatestObjectsItemsReachTheWindow) {
  auto provider = std::make_shared<GatedProvider>();
  TaskExecutor executor(1, false);
  Notices notices;
  auto state = listeningState(provider, notices);
  state->itemGeneration = 1;
  queueItemsRead(executor, state, u"Alpha", false, 1);
  {
    std::unique_lock lock(provider->gate->mutex);
    ASSERT_TRUE(provider->gate->changed.wait_for(lock, 5s, [&] { return provider->gate->waiting == 1; }));
  }
  // The user chose another object while Alpha was being read.
  {
    std::lock_guard lock(state->resultsLock);
    state->itemGeneration = 2;
  }
  queueItemsRead(executor, state, u"Process", true, 2);
  {
    std::lock_guard lock(provider->gate->mutex);
    provider->gate->open = true;
  }
  provider->gate->changed.notify_all();
  ASSERT_TRUE(test::waitForQtCondition([&] { return notices.count() == 1; }, 5s));
  executor.shutdown(2000);
  ASSERT_EQ(notices.count(), 1u);
  EXPECT_EQ(notices.heard.front(), std::make_pair(CatalogNotice::Items, std::uint64_t{2}));
  std::lock_guard lock(state->resultsLock);
  EXPECT_EQ(state->itemObject, u"Process");
  EXPECT_EQ(state->counters.front().name, u"Process counter");
  EXPECT_EQ(state->processes, (std::vector<ProcessEntry>{{u"svc", 42}}));
  EXPECT_TRUE(state->itemMessage.empty());
}

TEST(CatalogStateTest, AvailabilityAnswersTheObjectsThatCouldBeReadAndAClosedDialogHearsNothing) {
  auto provider = std::make_shared<GatedProvider>();
  provider->gate->open = true;
  TaskExecutor executor(1, false);
  Notices notices;
  auto state = listeningState(provider, notices);
  queueAvailabilityRead(executor, state, {u"Alpha", u"Missing"}, true, 7);
  ASSERT_TRUE(test::waitForQtCondition([&] { return notices.count() == 1; }, 5s));
  {
    std::lock_guard lock(state->resultsLock);
    ASSERT_EQ(state->availabilityResults.size(), 1u);
    EXPECT_EQ(state->availabilityResults.front().object, u"Alpha");
    EXPECT_TRUE(state->processesKnown);
  }
  state->close();
  queueObjectsRead(executor, state);
  ASSERT_TRUE(test::waitForQtCondition(
      [&] {
        std::lock_guard lock(state->resultsLock);
        return state->objectsRead;
      },
      5s));
  executor.shutdown(2000);
  EXPECT_EQ(notices.count(), 1u);
  std::lock_guard lock(state->resultsLock);
  EXPECT_TRUE(state->objectsRead);  // stored all the same
  EXPECT_EQ(state->objects.size(), 2u);
}

TEST(CatalogStateTest, AComputerWithoutACatalogueSaysItsCountersCouldNotBeRead) {
  auto provider = std::make_shared<test::FakeMetricProvider>();  // makes no catalogue
  TaskExecutor executor(1, false);
  Notices notices;
  auto state = listeningState(provider, notices);
  queueObjectsRead(executor, state);
  queueItemsRead(executor, state, u"Memory", false, 0);
  ASSERT_TRUE(test::waitForQtCondition([&] { return notices.count() == 2; }, 5s));
  executor.shutdown(2000);
  std::lock_guard lock(state->resultsLock);
  EXPECT_FALSE(state->objectsRead);
  EXPECT_EQ(state->message, u"The counters of this computer could not be read.");
  EXPECT_EQ(state->itemMessage, u"The counters of Memory could not be read.");
}

void openGate(CatalogGate& gate) {
  {
    std::lock_guard lock(gate.mutex);
    gate.open = true;
  }
  gate.changed.notify_all();
}

TEST(CatalogStateTest, ThePickerShowsItIsReadingAndFillsItsListsWhenTheAnswersArrive) {
  auto provider = std::make_shared<GatedProvider>();
  TaskExecutor executor(1, false);
  {
    CMetricPickerDlg picker(MetricPickerContext{provider, &executor, nullptr, false}, nullptr);
    EXPECT_EQ(picker.statusLine()->text(), QStringLiteral("Reading the counters of this computer\u2026"));
    EXPECT_EQ(picker.objectList()->count(), 0);
    // The Metric Set list works meanwhile.
    EXPECT_TRUE(picker.okButton()->isEnabled());
    openGate(*provider->gate);
    ASSERT_TRUE(test::waitForQtCondition([&] { return picker.counterList()->count() == 1; }, 5s));
    EXPECT_EQ(picker.objectList()->count(), 2);
    EXPECT_EQ(picker.objectList()->currentItem()->text(), QStringLiteral("Alpha"));
    EXPECT_EQ(picker.statusLine()->text(), QStringLiteral("1 counters, 1 instances"));
    picker.selectObject(u"Beta");
    EXPECT_EQ(picker.statusLine()->text(), QStringLiteral("Reading the counters of Beta\u2026"));
    EXPECT_EQ(picker.counterList()->count(), 0);
    ASSERT_TRUE(test::waitForQtCondition(
        [&] {
          return picker.counterList()->count() == 1 &&
                 picker.counterList()->item(0)->text() == "Beta counter";
        },
        5s));
  }
  executor.shutdown(2000);
}

}  // namespace
}  // namespace qv::app
