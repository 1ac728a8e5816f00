// The pickers' catalogue tasks: answers for an object the user has left are dropped, a closed dialog
// hears nothing, a catalogue that cannot be read says so, and the picker and the chooser stay usable
// while they wait; the chooser's entries are sorted and a failed read says why.

#include "app/metricspicker/CatalogState.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <condition_variable>

#include "app/metricspicker/CMetricChooseDlg.h"
#include "app/metricspicker/CMetricPickerDlg.h"
#include "core/tasks/TaskExecutor.h"
#include "metrics/sets/BuiltinMetricSets.h"
#include "support/metrics/FakeMetricProvider.h"
#include "support/window/QtWaitFor.h"

namespace qv::app {
namespace {

using namespace std::chrono_literals;

// Holds every items() call until it is let go, so that the window can move on meanwhile.
struct CatalogGate {
  // Guards both fields below. The one condition variable serves both directions: a call that
  // arrives signals the test, and the test signals the calls it lets go.
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  // Counts arrivals and is not lowered when a call is let go, so a value of 1 means that exactly
  // one call has ever reached the gate.
  int waiting = 0;
};

// Both objects() and items() wait for the gate; listProcesses() answers at once. A read that needs
// items and processes is therefore held by its items call alone.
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
    // The one object name that fails. The check comes after the gate, and the caller's two lists
    // are left untouched.
    if (object == u"Missing") return makeError(ErrorKind::NotFound, "test catalogue");
    // The answers are built from the object's name, so Alpha gives "Alpha counter" and "Alpha
    // instance", and a test can tell whose answer reached the window.
    counters = {{object + u" counter", object + u" counter", {}}};
    instances = {object + u" instance"};
    return ok();
  }
  Result<std::vector<ProcessEntry>> listProcesses() override {
    return std::vector<ProcessEntry>{{u"svc", 42}};
  }

 private:
  // Announces the arrival, then sleeps. The wait gives up the mutex, which lets the test look at
  // the count and set the flag; the predicate lets a call that arrives after the opening pass
  // straight through.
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
  // Every catalogue made here shares the provider's one gate, so arrivals add up over all of them
  // and one opening frees them all.
  std::unique_ptr<IMetricCatalog> createCatalog() override { return std::make_unique<GatedCatalog>(gate); }
  std::shared_ptr<CatalogGate> gate = std::make_shared<CatalogGate>();
};

struct Notices {
  std::mutex mutex;
  std::vector<std::pair<CatalogNotice, std::uint64_t>> heard;
  // Takes the lock because the tests poll this while a read may still be adding its notice.
  std::size_t count() {
    std::lock_guard lock(mutex);
    return heard.size();
  }
};

// The callback keeps a reference to the notices, so these must outlive the last notice that can
// still be sent. It is set before any read is queued, so no task can start without it.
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
  // Matches the generation handed to the first read, which makes Alpha the current object. No lock
  // is needed yet, since no task has been queued.
  state->itemGeneration = 1;
  queueItemsRead(executor, state, u"Alpha", false, 1);
  {
    std::unique_lock lock(provider->gate->mutex);
    // Without this wait the generation could rise before Alpha's read had begun, and the test
    // would not meet an answer that goes stale halfway. The time limit turns a read that never
    // comes into a failure instead of a hang.
    ASSERT_TRUE(provider->gate->changed.wait_for(lock, 5s, [&] { return provider->gate->waiting == 1; }));
  }
  // The user chose another object while Alpha was being read.
  {
    // Alpha's task is running by now and may look at the generation, so it is raised under the
    // lock that guards the results.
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
  // Counted again after the shutdown, so that a late second notice, such as one for Alpha, would
  // still fail the test.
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
  // Opened before any task exists, so every call passes at once and no lock is needed.
  provider->gate->open = true;
  TaskExecutor executor(1, false);
  Notices notices;
  auto state = listeningState(provider, notices);
  // One task reads both objects and sends one notice for the two. Missing fails with NotFound and
  // is left out of the results rather than listed as empty.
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
  // The closed state sends no notice to wait for, so the test polls the stored flag instead.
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
  // A failed read sends its notice too, one for each of the two reads; otherwise a dialog would go
  // on showing that it is reading.
  ASSERT_TRUE(test::waitForQtCondition([&] { return notices.count() == 2; }, 5s));
  executor.shutdown(2000);
  std::lock_guard lock(state->resultsLock);
  EXPECT_FALSE(state->objectsRead);
  // The two failures are kept apart, so the message about one object does not overwrite the one
  // about the whole computer.
  EXPECT_EQ(state->message, u"The counters of this computer could not be read.");
  EXPECT_EQ(state->itemMessage, u"The counters of Memory could not be read.");
}

// The flag is set under the mutex so that a call between testing it and falling asleep cannot miss
// the signal. The signal follows the unlock, so a woken call need not wait for the mutex again.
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
    MetricPickerContext context;
    context.provider = provider;
    // The context holds a plain pointer, so the executor must outlive the picker. The inner scope
    // destroys the picker before the executor is shut down.
    context.executor = &executor;
    CMetricPickerDlg picker(context, nullptr);
    // With the gate shut no read can finish, so getting here at all shows that the constructor
    // does not wait for the catalogue.
    EXPECT_EQ(picker.statusLine()->text(), QStringLiteral("Reading the counters of this computer\u2026"));
    EXPECT_EQ(picker.objectList()->count(), 0);
    // The Metric Set list works meanwhile.
    EXPECT_TRUE(picker.okButton()->isEnabled());
    openGate(*provider->gate);
    // The counters come last: the objects must arrive and one must be chosen before its items are
    // read. Once they show, the object list can be checked without another wait.
    ASSERT_TRUE(test::waitForQtCondition([&] { return picker.counterList()->count() == 1; }, 5s));
    EXPECT_EQ(picker.objectList()->count(), 2);
    EXPECT_EQ(picker.objectList()->currentItem()->text(), QStringLiteral("Alpha"));
    EXPECT_EQ(picker.statusLine()->text(), QStringLiteral("1 counters, 1 instances"));
    picker.selectObject(u"Beta");
    // The gate is open by now, yet right after the choice the picker must show the waiting text
    // and have dropped Alpha's counter.
    EXPECT_EQ(picker.statusLine()->text(), QStringLiteral("Reading the counters of Beta\u2026"));
    EXPECT_EQ(picker.counterList()->count(), 0);
    ASSERT_TRUE(test::waitForQtCondition(
        [&] {
          // The count alone would not do, since Alpha had one counter as well; the text proves
          // whose it is.
          return picker.counterList()->count() == 1 &&
                 picker.counterList()->item(0)->text() == "Beta counter";
        },
        5s));
  }
  executor.shutdown(2000);
}

// What the chooser's read meets: the running processes, or the objects with a disk object whose own
// name differs from its English one; each part can fail.
struct ChoiceFacts {
  bool processesFail = false;
  bool objectsFail = false;
  bool itemsFail = false;
};

class ChoiceCatalog : public IMetricCatalog {
 public:
  explicit ChoiceCatalog(ChoiceFacts facts) : facts_(facts) {}
  Result<std::vector<CatalogEntry>> objects() override {
    if (facts_.objectsFail) return makeError(ErrorKind::AccessDenied, "test catalogue");
    return std::vector<CatalogEntry>{{u"Disque physique", u"PhysicalDisk", {}}};
  }
  Status items(const std::u16string& object, std::vector<CatalogEntry>& counters,
               std::vector<std::u16string>& instances) override {
    // Accepts the system's own name only. A reader that passed on the English "PhysicalDisk" it
    // was asked for would fail here, so it must first look the name up among the objects.
    if (facts_.itemsFail || object != u"Disque physique") return makeError(ErrorKind::NotFound, "test");
    counters = {{u"Octets lus/s", u"Disk Read Bytes/sec", {}}};
    // Out of order on purpose: by character code "Sda" would come before "_Total", while the
    // expected order is _Total, Sda, sdb.
    instances = {u"sdb", u"_Total", u"Sda"};
    return ok();
  }
  Result<std::vector<ProcessEntry>> listProcesses() override {
    if (facts_.processesFail) return makeError(ErrorKind::AccessDenied, "test catalogue");
    // Two names differ only in case, so the PID decides between them: a (3) comes before A (9),
    // and b (2) comes last despite its lower PID.
    return std::vector<ProcessEntry>{{u"b", 2}, {u"A", 9}, {u"a", 3}};
  }

 private:
  ChoiceFacts facts_;
};

class ChoiceProvider : public test::FakeMetricProvider {
 public:
  explicit ChoiceProvider(ChoiceFacts facts, bool withCatalog = true) : facts_(facts), with_(withCatalog) {}
  std::unique_ptr<IMetricCatalog> createCatalog() override {
    return with_ ? std::make_unique<ChoiceCatalog>(facts_) : nullptr;
  }

 private:
  ChoiceFacts facts_;
  bool with_;
};

TEST(CatalogStateTest, ChoicesAreSortedAndAFailedReadSaysWhy) {
  struct Case {
    const char* what;
    ChoiceFacts facts;
    bool withCatalog;
    bool processes;
    std::u16string object;
    std::vector<ProcessEntry> entries;
    std::u16string message;
  };
  // Instances carry PID 0, as only processes have one. An object that is not found is named in
  // English, as it was asked for, while unreadable instances are reported under the system's own
  // name, which is known by then.
  const std::vector<Case> cases = {
      {"processes by name, then PID", {}, true, true, {}, {{u"a", 3}, {u"A", 9}, {u"b", 2}}, {}},
      {"instances with _Total first",
       {},
       true,
       false,
       u"PhysicalDisk",
       {{u"_Total", 0}, {u"Sda", 0}, {u"sdb", 0}},
       {}},
      {"no such object",
       {},
       true,
       false,
       u"Network Interface",
       {},
       u"This computer has no Network Interface counters."},
      {"instances unreadable",
       {.itemsFail = true},
       true,
       false,
       u"PhysicalDisk",
       {},
       u"The instances of Disque physique could not be read."},
      {"objects unreadable",
       {.objectsFail = true},
       true,
       false,
       u"PhysicalDisk",
       {},
       u"The counters of this computer could not be read."},
      {"processes unreadable",
       {.processesFail = true},
       true,
       true,
       {},
       {},
       u"The running processes could not be read."},
      {"no catalogue", {}, false, true, {}, {}, u"The counters of this computer could not be read."},
  };
  TaskExecutor executor(1, false);
  for (const Case& c : cases) {
    Notices notices;
    // Each row gets its own state and notices, so an entry or message left by an earlier row
    // cannot satisfy a later one.
    auto state = listeningState(std::make_shared<ChoiceProvider>(c.facts, c.withCatalog), notices);
    queueChoicesRead(executor, state, c.processes, c.object);
    ASSERT_TRUE(test::waitForQtCondition([&] { return notices.count() == 1; }, 5s)) << c.what;
    std::lock_guard lock(state->resultsLock);
    EXPECT_EQ(notices.heard.front().first, CatalogNotice::Choices) << c.what;
    EXPECT_EQ(state->choices, c.entries) << c.what;
    EXPECT_EQ(state->message, c.message) << c.what;
  }
  executor.shutdown(2000);
}

// Aborts when the set is missing, because a reference cannot be null and the fatal test assertions
// work only in functions that return nothing.
const MetricSet& diskSet() {
  const MetricSet* set = findMetricSet(u"builtin:disk");
  if (set == nullptr) std::abort();
  return *set;
}

// A catalogue whose every call waits for the gate, over the disk object of ChoiceCatalog.
class GatedChoiceCatalog : public ChoiceCatalog {
 public:
  explicit GatedChoiceCatalog(std::shared_ptr<CatalogGate> gate)
      : ChoiceCatalog({}), gate_(std::move(gate)) {}
  // Only this call waits; items() and listProcesses() answer as in the base class. Holding it is
  // enough, since the chooser needs the objects before it can ask for instances.
  Result<std::vector<CatalogEntry>> objects() override {
    std::unique_lock lock(gate_->mutex);
    ++gate_->waiting;
    gate_->changed.notify_all();
    gate_->changed.wait(lock, [&] { return gate_->open; });
    return ChoiceCatalog::objects();
  }

 private:
  std::shared_ptr<CatalogGate> gate_;
};

class GatedChoiceProvider : public test::FakeMetricProvider {
 public:
  std::unique_ptr<IMetricCatalog> createCatalog() override {
    return std::make_unique<GatedChoiceCatalog>(gate);
  }
  std::shared_ptr<CatalogGate> gate = std::make_shared<CatalogGate>();
};

TEST(MetricChooserTest, TheInstancesAreReadOnTheExecutorAndTheSetsInstanceIsChosenWhenTheyArrive) {
  auto provider = std::make_shared<GatedChoiceProvider>();
  TaskExecutor executor(1, false);
  {
    CMetricChooseDlg chooser(diskSet(), provider, &executor, nullptr);
    EXPECT_EQ(chooser.statusLine()->text(), QStringLiteral("Reading the instances\u2026"));
    EXPECT_EQ(chooser.list()->topLevelItemCount(), 0);
    // An empty list gives no binding, so a caller must be ready for an empty optional while the
    // entries are being read.
    EXPECT_FALSE(chooser.currentBinding().has_value());
    openGate(*provider->gate);
    ASSERT_TRUE(test::waitForQtCondition([&] { return chooser.list()->topLevelItemCount() == 3; }, 5s));
    EXPECT_EQ(chooser.statusLine()->text(), QStringLiteral("3 instances"));
    EXPECT_EQ(chooser.list()->topLevelItem(0)->text(0), QStringLiteral("_Total"));
    // Nothing was clicked: the chooser itself selected the set's instance when the entries came
    // in.
    const std::optional<MetricSetBinding> binding = chooser.currentBinding();
    ASSERT_TRUE(binding.has_value());
    EXPECT_EQ(binding->instance, u"_Total");
    EXPECT_EQ(binding->policy, MetricPolicy::Fixed);
  }
  executor.shutdown(2000);
}

TEST(MetricChooserTest, AChooserClosedWhileItsEntriesAreReadIsToldNothing) {
  auto provider = std::make_shared<GatedChoiceProvider>();
  TaskExecutor executor(1, false);
  {
    CMetricChooseDlg chooser(diskSet(), provider, &executor, nullptr);
    // Declared after the chooser and so destroyed before it: the gate's mutex is free again when
    // the chooser closes, with its read still held at the gate.
    std::unique_lock lock(provider->gate->mutex);
    ASSERT_TRUE(provider->gate->changed.wait_for(lock, 5s, [&] { return provider->gate->waiting == 1; }));
  }
  // The task answers after the window is gone: its answer must reach no window.
  openGate(*provider->gate);
  executor.shutdown(2000);
  // Delivers whatever the finished task may have posted, so that an answer sent to the destroyed
  // window would show up here and not go unnoticed.
  QApplication::processEvents();
  EXPECT_EQ(provider->gate->waiting, 1);
}

}  // namespace
}  // namespace qv::app
