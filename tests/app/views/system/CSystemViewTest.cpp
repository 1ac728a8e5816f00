/*
 * Feeds the system view scripted counters instead of the real machine's and checks the text,
 * graphs, errors and pixels that come out. A test fills the queues of one shared
 * SystemFakeCounters, builds a view over readers that consume them, then steps it: activation asks
 * for a first sample, and a direct OnTimer call asks for the next. The PC sample comes back as a
 * posted event, so the event loop has to run until samplePending() is false before results are
 * read. CPU figures are differences between two samples, so they need an activation and at least
 * one more tick.
 */
#include "app/views/system/CSystemView.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <mutex>

#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

// Scripted counters: each PC sample takes the next machine record, each tick the next process record.
struct SystemFakeCounters {
  // The machine, threadCount, process and now readers hold this lock. A test that rewrites the
  // script after a view has been activated must take it as well.
  std::mutex mutex;
  // Both queues keep their last record, so a script of one record answers any number of reads. An
  // empty queue makes the reader return an error instead.
  std::deque<Result<MachineStatistics>> machines;
  std::deque<Result<ProcessStatistics>> processes;
  // Zero stands for a count that is not known yet, and the Threads row then goes on measuring.
  std::uint32_t threads = 9;
  int machineReads = 0;
  int threadReads = 0;
  int processReads = 0;
  // Fake clock in units of 100 ns, the same unit as the scripted process CPU times: 10,000,000 is
  // one second.
  std::int64_t now = 0;
};

// Each lambda that touches the counters holds its own shared_ptr copy, so a read that finishes
// late still finds them alive.
SystemCounterReaders makeSystemFakeReaders(const std::shared_ptr<SystemFakeCounters>& fake) {
  SystemCounterReaders readers;
  readers.machine = [fake]() -> Result<MachineStatistics> {
    std::lock_guard lock(fake->mutex);
    ++fake->machineReads;
    if (fake->machines.empty()) return makeError(ErrorKind::IoError, "GetSystemTimes", 5);
    auto next = fake->machines.front();
    // The last record stays in place, which lets the thread count test run thirty ticks on a
    // single record.
    if (fake->machines.size() > 1) fake->machines.pop_front();
    return next;
  };
  readers.threadCount = [fake]() -> Result<std::uint32_t> {
    std::lock_guard lock(fake->mutex);
    ++fake->threadReads;
    return fake->threads;
  };
  readers.process = [fake]() -> Result<ProcessStatistics> {
    std::lock_guard lock(fake->mutex);
    ++fake->processReads;
    if (fake->processes.empty()) return makeError(ErrorKind::AccessDenied, "GetProcessTimes", 13);
    auto next = fake->processes.front();
    if (fake->processes.size() > 1) fake->processes.pop_front();
    return next;
  };
  readers.now = [fake] {
    std::lock_guard lock(fake->mutex);
    // Time moves by calls and not by the wall clock, so CPU percentages come out the same however
    // long a test waits.
    fake->now += 10'000'000;  // a second between ticks
    return fake->now;
  };
  // Process CPU time is divided by this count: one CPU second within one second of time is 25.0 %
  // of four processors.
  readers.processors = [] { return 4u; };
  return readers;
}

// Builds cumulative times in which kernel time includes idle time, as GetSystemTimes reports it,
// so busy is kernel plus user minus idle. With busy 600 and idle 1400, kernel is 1700 and user
// 300, and 2000 - 1400 gives 600 again.
MachineStatistics systemTestMachine(std::uint64_t busy, std::uint64_t idle) {
  MachineStatistics m;
  m.idleTime = idle;
  m.kernelTime = idle + busy / 2;
  // Subtracting the half already given to kernel time, and not halving again, keeps the sum exact
  // when busy is odd.
  m.userTime = busy - busy / 2;
  m.memoryLoad = 25;
  // 16 GB less 12 GB available gives the 4.00 GB in use, and 20 GB less 15 GB gives the 5.00 GB of
  // commit that the text test expects.
  m.totalPhysical = 16ull << 30;
  m.availablePhysical = 12ull << 30;
  m.commitLimit = 20ull << 30;
  m.availableCommit = 15ull << 30;
  return m;
}

// The CPU time is a running total since the process started, so only the difference between two
// records matters.
ProcessStatistics systemTestProcess(std::uint64_t cpu) {
  ProcessStatistics p;
  p.cpuTime = cpu;
  p.privateBytes = 200ull << 20;
  p.workingSet = 150ull << 20;
  p.handles = 1234;
  return p;
}

// Runs one sampling tick and waits for its PC sample to arrive.
void systemTickAndWait(CSystemView& view) {
  // Calling the handler directly gives the test its tick at once, without waiting for the
  // one-second timer.
  view.OnTimer(CSystemView::kSamplingTimer);
  // Waiting here runs the event loop, which is what delivers the posted sample. The limit of 20
  // seconds is only reached when no sample arrives.
  ASSERT_TRUE(QTest::qWaitFor([&view] { return !view.samplePending(); }, 20000));
}

class SystemViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pixel positions and scroll distances in the tests below are written for a scale of 96.
    ui::currentTheme().apply(false, 96);
    fake = std::make_shared<SystemFakeCounters>();
  }

  std::unique_ptr<CSystemView> makeView() {
    auto view = std::make_unique<CSystemView>(makeSystemFakeReaders(fake));
    // Without a window the view reads nothing even when active, so tests that expect samples need
    // this call.
    view->createWindow(nullptr);
    return view;
  }

  void activateAndWait(CSystemView& view) {
    view.setActive(true);
    ASSERT_TRUE(QTest::qWaitFor([&view] { return !view.samplePending(); }, 20000));
  }

  std::shared_ptr<SystemFakeCounters> fake;
};

TEST_F(SystemViewTest, FiguresFillInAsSamplesArrive) {
  // The idle time also grows, by 400, so the total between the two records is 1000. The process
  // gains 10,000,000 units, one CPU second.
  fake->machines = {systemTestMachine(0, 1000), systemTestMachine(600, 1400)};
  fake->processes = {systemTestProcess(0), systemTestProcess(10'000'000)};
  auto view = makeView();
  // The values turn up in the rows in this order: open documents, bytes of caches and indexes,
  // files monitored in the background, terminals, jobs.
  view->internalsCallback = [] { return SystemInternals{2, 3ull << 20, 1, 0, 4}; };
  EXPECT_NE(view->figuresText().find(u"Memory\tmeasuring...\r\n"), std::u16string::npos);

  activateAndWait(*view);
  // One machine sample: memory and commit are known, CPU needs a second one.
  EXPECT_EQ(view->figuresText(),
            u"This Computer\r\n"
            u"CPU\tmeasuring...\r\n"
            u"Memory\t25 % in use - 4.00 GB of 16.0 GB\r\n"
            u"Commit\t5.00 GB of 20.0 GB\r\n"
            u"Processors\t4 logical\r\n"
            u"Varnek\r\n"
            u"CPU\tmeasuring...\r\n"
            u"Private bytes\t200 MB\r\n"
            u"Working set\t150 MB\r\n"
            u"Handles\t1,234\r\n"
            u"Threads\t9\r\n"
            u"Documents\t2 open - 3.00 MB of caches and indexes\r\n"
            u"Monitoring\t1 file in the background\r\n"
            u"Terminals\tnone running\r\n"
            u"Jobs\t4 running\r\n");

  systemTickAndWait(*view);
  // 600 busy of 1000 on the PC; 1 s of CPU in 1 s on 4 processors.
  const auto pc = view->buildRows(CSystemView::Section::ThisPc);
  EXPECT_EQ(pc[0].value, u"60.0 %");
  // The CPU history gets its first value with the second sample, as one sample gives no
  // difference. Memory is known from each sample alone, so the next row already holds two.
  EXPECT_EQ(pc[0].history->size(), 1u);
  EXPECT_EQ(pc[1].history->size(), 2u);
  const auto own = view->buildRows(CSystemView::Section::Own);
  EXPECT_EQ(own[0].value, u"25.0 % of the PC");
  EXPECT_EQ(own[0].scale, 0.0);
  EXPECT_EQ(own[1].history->size(), 2u);
  EXPECT_DOUBLE_EQ(own[1].history->at(1), 200.0);  // private bytes are kept in MiB
}

TEST_F(SystemViewTest, InternalCountsReadAsSentences) {
  const struct {
    SystemInternals internals;
    const char16_t* documents;
    const char16_t* monitoring;
    const char16_t* terminals;
  } cases[] = {
      {{0, 0, 0, 0, 0}, u"none open", u"no file in the background", u"none running"},
      {{1, 1024, 2, 1, 0},
       u"1 open - 1.00 KB of caches and indexes",
       u"2 files in the background",
       u"1 running"},
  };
  // One record in each queue serves both views below, since a last record is never removed.
  fake->machines = {systemTestMachine(0, 0)};
  fake->processes = {systemTestProcess(0)};
  for (const auto& c : cases) {
    auto view = makeView();
    // Capturing the loop variable by reference works because the view is destroyed before the loop
    // moves to the next case.
    view->internalsCallback = [&c] { return c.internals; };
    activateAndWait(*view);
    const auto own = view->buildRows(CSystemView::Section::Own);
    // Rows 5, 6 and 7 of the Own section are Documents, Monitoring and Terminals, after CPU,
    // private bytes, working set, handles and threads.
    EXPECT_EQ(own[5].value, c.documents);
    EXPECT_EQ(own[6].value, c.monitoring);
    EXPECT_EQ(own[7].value, c.terminals);
  }
}

TEST_F(SystemViewTest, SamplesOnlyWhileActive) {
  fake->machines = {systemTestMachine(0, 1000)};
  fake->processes = {systemTestProcess(0)};
  auto unshown = std::make_unique<CSystemView>(makeSystemFakeReaders(fake));
  unshown->setActive(true);  // no window yet: nothing is read
  EXPECT_EQ(fake->processReads, 0);

  auto view = makeView();
  view->OnTimer(CSystemView::kSamplingTimer);  // a tick while inactive does nothing
  EXPECT_EQ(fake->processReads, 0);
  EXPECT_EQ(fake->machineReads, 0);

  activateAndWait(*view);
  // Activation samples at once and does not wait for the first timer interval.
  EXPECT_EQ(fake->processReads, 1);
  EXPECT_EQ(fake->machineReads, 1);
  // The timer is found as a QObject child of the view, so this lookup depends on the view staying
  // its parent.
  auto* timer = view->findChild<QTimer*>();
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 1000);

  view->setActive(false);
  EXPECT_FALSE(timer->isActive());
  // Stopping the timer is not enough: a tick that still reaches an inactive view must not read
  // either.
  view->OnTimer(CSystemView::kSamplingTimer);
  EXPECT_EQ(fake->processReads, 1);
}

TEST_F(SystemViewTest, CpuFiguresRestartFromANewBaseAfterSwitchingBack) {
  // The first pair gives 500 busy of 1000, or 50.0 %. The last pair gives 100 busy and no idle
  // time, or 100.0 %. The jump between the second and third records falls into the hidden time and
  // must not show up in a figure.
  fake->machines = {systemTestMachine(0, 1000), systemTestMachine(500, 1500), systemTestMachine(5000, 1500),
                    systemTestMachine(5100, 1500)};
  fake->processes = {systemTestProcess(0), systemTestProcess(10'000'000), systemTestProcess(900'000'000),
                     systemTestProcess(910'000'000)};
  auto view = makeView();
  activateAndWait(*view);
  systemTickAndWait(*view);
  EXPECT_EQ(view->buildRows(CSystemView::Section::ThisPc)[0].value, u"50.0 %");
  EXPECT_EQ(view->buildRows(CSystemView::Section::Own)[0].value, u"25.0 % of the PC");

  view->setActive(false);
  // This reads the process total 900,000,000. Measured against the old base of 10,000,000, it
  // would put 89 CPU seconds into a single figure; as a new base it only prepares the next tick,
  // which adds 10,000,000 and gives 25.0 % again.
  activateAndWait(*view);
  // The first samples after coming back are only a base: the figures shown stay.
  EXPECT_EQ(view->buildRows(CSystemView::Section::ThisPc)[0].value, u"50.0 %");
  EXPECT_EQ(view->buildRows(CSystemView::Section::Own)[0].value, u"25.0 % of the PC");
  systemTickAndWait(*view);
  EXPECT_EQ(view->buildRows(CSystemView::Section::ThisPc)[0].value, u"100.0 %");
  EXPECT_EQ(view->buildRows(CSystemView::Section::Own)[0].value, u"25.0 % of the PC");
  // Two values for three samples after the first: the sample that served as the new base added
  // none.
  EXPECT_EQ(view->buildRows(CSystemView::Section::ThisPc)[0].history->size(), 2u);
}

// If the sample that came in while hidden were kept as a base, the next activation would compare
// (0, 1000) with (100, 1000) and show 100.0 % at once. The CPU row must still be measuring there.
TEST_F(SystemViewTest, ASampleArrivingAfterTheViewWasHiddenIsNoBase) {
  fake->machines = {systemTestMachine(0, 1000), systemTestMachine(100, 1000), systemTestMachine(300, 1100)};
  fake->processes = {systemTestProcess(0)};
  auto view = makeView();
  view->setActive(true);
  view->setActive(false);  // the sample is still on its way
  ASSERT_TRUE(QTest::qWaitFor([&view] { return !view->samplePending(); }, 20000));
  // Memory needs one sample only, so a row that still measures shows that the late sample was
  // dropped entirely.
  EXPECT_EQ(view->buildRows(CSystemView::Section::ThisPc)[1].value, u"measuring...");

  activateAndWait(*view);
  EXPECT_EQ(view->buildRows(CSystemView::Section::ThisPc)[0].value, u"measuring...");
  systemTickAndWait(*view);
  EXPECT_EQ(view->buildRows(CSystemView::Section::ThisPc)[0].value, u"66.7 %");  // 200 busy of 300
}

TEST_F(SystemViewTest, ThreadCountIsReadEveryThirtiethTick) {
  fake->machines = {systemTestMachine(0, 1000)};
  fake->processes = {systemTestProcess(0)};
  fake->threads = 0;  // not read yet: the row keeps measuring
  auto view = makeView();
  // Activation makes the first thread read, which returns 0 here and leaves the row without a
  // figure.
  activateAndWait(*view);
  EXPECT_EQ(fake->threadReads, 1);
  EXPECT_EQ(view->buildRows(CSystemView::Section::Own)[4].value, u"measuring...");
  {
    std::lock_guard lock(fake->mutex);
    fake->threads = 1500;
  }
  // These are 29 ticks, none of which may read the thread count. The next one is the thirtieth and
  // makes the second read.
  for (int tick = 1; tick < 30; ++tick) systemTickAndWait(*view);
  EXPECT_EQ(fake->threadReads, 1);
  systemTickAndWait(*view);
  EXPECT_EQ(fake->threadReads, 2);
  EXPECT_EQ(view->buildRows(CSystemView::Section::Own)[4].value, u"1,500");
}

TEST_F(SystemViewTest, ReadErrorsShowALineAndKeepTheFigures) {
  fake->machines = {systemTestMachine(0, 1000)};
  fake->processes = {systemTestProcess(0)};
  auto view = makeView();
  activateAndWait(*view);
  EXPECT_TRUE(view->errorLine().empty());
  const std::u16string memory = view->buildRows(CSystemView::Section::ThisPc)[1].value;

  {
    std::lock_guard lock(fake->mutex);
    // Empty queues make both readers fail from the next tick on. The line then names the PC's
    // counters, so that error goes before the one for the process.
    fake->machines.clear();
    fake->processes.clear();
  }
  systemTickAndWait(*view);
  // rfind with position 0 tests for a prefix, which leaves the rest of the error text open.
  EXPECT_EQ(view->errorLine().rfind(u"Cannot read the PC's counters: ", 0), 0u) << view->errorLine().size();
  EXPECT_EQ(view->buildRows(CSystemView::Section::ThisPc)[1].value, memory);
  EXPECT_EQ(view->buildRows(CSystemView::Section::Own)[1].value, u"200 MB");

  {
    std::lock_guard lock(fake->mutex);
    // With the PC readable again, the process error that was hidden behind it comes to the front.
    fake->machines = {systemTestMachine(10, 1010)};
  }
  systemTickAndWait(*view);
  EXPECT_EQ(view->errorLine().rfind(u"Cannot read Varnek's counters: ", 0), 0u);

  {
    std::lock_guard lock(fake->mutex);
    fake->processes = {systemTestProcess(5)};
  }
  // The line disappears only once both reads succeed in the same round.
  systemTickAndWait(*view);
  EXPECT_TRUE(view->errorLine().empty());
}

// Follows one PcSample through its three possible ends. liveCount() is compared with its value at
// the start, so the test does not depend on that value being zero.
TEST_F(SystemViewTest, APostedSampleIsTakenOrFreed) {
  fake->machines = {systemTestMachine(0, 1000)};
  fake->processes = {systemTestProcess(0)};
  const int before = PcSample::liveCount();
  auto view = makeView();
  view->setActive(true);
  view->setActive(false);
  view->setActive(true);  // a sample is pending: no second one is asked for

  // Taken: the view reads it and frees it.
  ASSERT_TRUE(QTest::qWaitFor([&view] { return !view->samplePending(); }, 20000));
  // One read for two activations, because the second found the first sample still pending. That
  // sample is then used, as the view is active again when it arrives.
  EXPECT_EQ(fake->machineReads, 1);
  EXPECT_EQ(PcSample::liveCount(), before);
  EXPECT_NE(view->buildRows(CSystemView::Section::ThisPc)[1].value, u"measuring...");

  // Queued when the window goes: freed without being read.
  SystemWorkContext context;
  context.window = view.get();
  context.readMachine = [] { return Result<MachineStatistics>(systemTestMachine(0, 0)); };
  // Called directly, this reads and posts on the test's own thread. No event loop runs before the
  // check, so the sample is still queued and counted.
  CSystemView::takeSample(context);
  EXPECT_EQ(PcSample::liveCount(), before + 1);
  // Destroying a QObject deletes the events still posted to it, and the queued sample has to go
  // with its event.
  view.reset();
  EXPECT_EQ(PcSample::liveCount(), before);
  QCoreApplication::sendPostedEvents();

  // A post that cannot be made frees the sample at once.
  context.window = nullptr;
  CSystemView::takeSample(context);
  EXPECT_EQ(PcSample::liveCount(), before);
}

TEST_F(SystemViewTest, DestroyedWhileSamplingLeavesNothingBehind) {
  fake->machines = {systemTestMachine(0, 1000)};
  fake->processes = {systemTestProcess(0)};
  const int before = PcSample::liveCount();
  // The rounds never wait, so a view may be destroyed at any stage of its sample. The count must
  // be back right after the loop, with nothing but posted events left to flush.
  for (int round = 0; round < 20; ++round) {
    auto view = makeView();
    view->setActive(true);
  }
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(PcSample::liveCount(), before);
}

TEST_F(SystemViewTest, HeaderActionsCopyAndMetrics) {
  // The counter queues stay empty in this test. The view is never activated, so they are not read.
  auto view = makeView();
  const auto actions = view->headerActions();
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].id, 2);
  EXPECT_EQ(actions[0].glyph, u'\xE9D2');
  EXPECT_EQ(actions[1].id, 1);
  EXPECT_EQ(actions[1].tooltip, u"Copy these figures (Ctrl+C)");
  EXPECT_EQ(view->toolKey(), u"system");
  EXPECT_EQ(view->title(), u"System");

  // The callback is unset here, so the action has to test for it before calling.
  view->runHeaderAction(2);  // no callback: nothing happens
  int metricsRuns = 0;
  view->metricsCallback = [&metricsRuns] { ++metricsRuns; };
  view->runHeaderAction(2);
  EXPECT_EQ(metricsRuns, 1);

  std::u16string copied;
  std::u16string what;
  view->copyText = [&](const std::u16string& text, const std::u16string& description) {
    copied = text;
    what = description;
  };
  view->runHeaderAction(1);
  EXPECT_EQ(copied, view->figuresText());
  EXPECT_EQ(what, u"the system figures");
  EXPECT_FALSE(view->selectAll());
}

TEST(SystemViewColumns, SectionsStackJustBelowTheWidthOfTwo) {
  // Comes to 1040: two columns of 502 and three gaps of 12, at the left, between the columns and
  // at the right. One pixel less stacks the sections, leaving two gaps, so the column is 1039 - 24
  // = 1015.
  const int sideBySide = 2 * (120 + 250 + 132) + 36;
  EXPECT_TRUE(CSystemView::columnsFor(sideBySide, 96).sideBySide);
  EXPECT_EQ(CSystemView::columnsFor(sideBySide, 96).column, (sideBySide - 36) / 2);
  EXPECT_FALSE(CSystemView::columnsFor(sideBySide - 1, 96).sideBySide);
  EXPECT_EQ(CSystemView::columnsFor(sideBySide - 1, 96).column, sideBySide - 1 - 24);
  // At 192 the lengths double, and the limit moves from 1040 to 2080.
  EXPECT_TRUE(CSystemView::columnsFor(2 * sideBySide, 192).sideBySide);
  EXPECT_FALSE(CSystemView::columnsFor(2 * sideBySide - 2, 192).sideBySide);
}

// Whether any pixel of the rectangle differs from the background.
bool systemImageHasInk(const QImage& image, const QRect& rect, const QColor& background) {
  // QRect::bottom() and right() are the last row and column inside the rectangle, hence the <= in
  // both loops.
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      if (image.pixelColor(x, y) != background) return true;
    }
  }
  return false;
}

// Counts exact matches only, so a pixel blended with its background does not count.
int systemImageCountColour(const QImage& image, const QRect& rect, const QColor& colour) {
  int count = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) count += image.pixelColor(x, y) == colour ? 1 : 0;
  }
  return count;
}

TEST_F(SystemViewTest, PaintsTwoSectionsWithGraphs) {
  // Three records give two CPU values, 50 % and 1000 busy of 1500, which is the least a graph line
  // needs.
  fake->machines = {systemTestMachine(0, 1000), systemTestMachine(500, 1500), systemTestMachine(1500, 2000)};
  fake->processes = {systemTestProcess(0)};
  auto view = makeView();
  view->resize(1100, 700);
  activateAndWait(*view);
  systemTickAndWait(*view);
  systemTickAndWait(*view);
  // Stops the sampling timer so that no new sample changes the picture between the two grabs.
  view->setActive(false);

  const ui::Theme& theme = ui::currentTheme();
  const QImage image = view->grab().toImage();
  // Gives 532. The PC graph then starts at 402, 8 to the right of the value edge at 394, and is
  // min(260, 142) = 142 wide.
  const int column = (1100 - 36) / 2;
  // Titles at the top of both columns, side by side.
  EXPECT_TRUE(systemImageHasInk(image, QRect(12, 8, 100, 24), theme.window));
  EXPECT_TRUE(systemImageHasInk(image, QRect(24 + column, 8, 100, 24), theme.window));
  // The PC CPU graph (first row) right of the value, with its line and its baseline.
  const int valueRight = 12 + std::min(132 + 250, column);
  const QRect graph(valueRight + 8, 8 + 24 + 4, std::min(260, 12 + column - valueRight - 8), 16);
  EXPECT_GT(systemImageCountColour(image, graph, theme.accent), 2);
  EXPECT_GT(systemImageCountColour(image, graph, theme.border), 10);
  // Nothing but background below the sections' last rows.
  EXPECT_FALSE(systemImageHasInk(image, QRect(0, 8 + 11 * 24, 1100, 40), theme.window));

  // Just under the width of two the sections stack: the second title is below the first section.
  view->resize(2 * (120 + 250 + 132) + 35, 700);
  const QImage stacked = view->grab().toImage();
  EXPECT_FALSE(systemImageHasInk(stacked, QRect(24 + column, 8, 100, 24), theme.window));
  // The PC section takes a title and four rows, then a gap of 8 follows: 8 + 120 + 8 = 136.
  const int secondTitle = 8 + 5 * 24 + 8;
  EXPECT_TRUE(systemImageHasInk(stacked, QRect(12, secondTitle, 100, 24), theme.window));
}

TEST_F(SystemViewTest, WheelScrollsAtMostTenLinesANotch) {
  fake->machines = {systemTestMachine(0, 1000)};
  fake->processes = {systemTestProcess(0)};
  auto view = makeView();
  view->resize(400, 100);
  activateAndWait(*view);
  view->setActive(false);
  (void)view->grab();  // paints, which measures the content
  // A scroll of 240 in a view 100 high needs at least 340 of content. With less, the end of the
  // content would limit the scroll and hide the ten-line limit.
  ASSERT_GT(view->contentHeight(), 340);
  // The setting belongs to the whole application, so it is put back at the end for later tests.
  const int savedLines = QApplication::wheelScrollLines();
  QApplication::setWheelScrollLines(3);
  view->onWheel(-120);
  // One notch is 120 units: three lines of 24 make 72. With 1000 lines set, the limit of ten gives
  // 240.
  EXPECT_EQ(view->scrollPosition(), 72);
  view->onWheel(120);
  EXPECT_EQ(view->scrollPosition(), 0);
  QApplication::setWheelScrollLines(1000);  // whole pages
  view->onWheel(-120);
  EXPECT_EQ(view->scrollPosition(), 240);
  // A hundred notches run past the end, so the position stops where the last content meets the
  // bottom of the viewport.
  view->onWheel(-12000);
  EXPECT_EQ(view->scrollPosition(), view->contentHeight() - view->viewport()->height());
  QApplication::setWheelScrollLines(savedLines);
}

}  // namespace
}  // namespace qv::app
