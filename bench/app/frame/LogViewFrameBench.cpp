// Frames of the log view in the real window on the offscreen platform, each timed from the input that
// asks for it to the view painted into an image (the window's own paint of the view, when the input
// asked for one, is part of the frame too):
// - one full frame of a 1920 x 1080 window whose rows are all coloured (an app log with levels), painted
//   again in place and painted after a page down;
// - a log named by VARNEK_BENCH_LOG (make a 2 GB one with ../shared/bench/genlog.py, style app, and warm
//   the page cache) scrolled page by page from top to bottom and back: 64 places spread evenly over the
//   file, 32 pages down from each on the way down and 32 pages up on the way back;
// - the coloured log of the first scrolled by a wheel notch (three rows) per frame, 600 frames down;
// - the caret moved along a 10 MB line, by characters, words, to its end and back, with and without wrap;
// - a log growing by 10,000 lines a second while the view follows it (LIVE), for three seconds.
// The window idles 1 ms before each frame, as between a user's inputs.
// The frame targets are 4 ms for the full frame and 16 ms for the others; the counters give the mean,
// the 99th percentile and the slowest frame in milliseconds, and the same of the window thread's CPU time
// per frame (cpu_*), which a machine busy with other work disturbs far less than the wall clock, and the
// 99th percentile and the slowest of the wall time less the time the window thread waited for its core
// while the core ran another thread (own_*): on a shared machine, a frame is often slow only for that.
// With VARNEK_BENCH_SLOW_FRAMES set, every frame over its target in wall or CPU time (over that many
// milliseconds when it is a number) is listed on stderr with its page faults and the events the window
// thread handled in it that took 1 ms or more, so that a slow frame can be told by its cause.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMetaObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QScrollBar>
#include <QSize>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "app/views/logview/CTailView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "app/workspaceview/LogPaneView.h"
#include "bench/support/BenchDataFolder.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "ipc/message/IpcCommand.h"
#include "workspace/model/Workspace.h"

namespace {

using FrameClock = std::chrono::steady_clock;

// The events of the window thread's loop that took 1 ms or more since the last time they were taken,
// each followed by those its handler sent that took half a millisecond or more.
class EventTimingApplication : public QApplication {
 public:
  struct SlowEvent {
    double millis = 0;
    std::string what;
  };
  static constexpr double kListedMillis = 1.0;

  EventTimingApplication(int& argc, char** argv) : QApplication(argc, argv) {}

  // One level deep is enough to tell which widgets one window update painted.
  bool notify(QObject* receiver, QEvent* event) override {
    if (depth_ > 1) return QApplication::notify(receiver, event);
    const std::size_t at = slow_.size();
    // The event may delete its receiver (a deferred delete): it is described only while it lives.
    const QPointer<QObject> alive(receiver);
    const int type = static_cast<int>(event->type());
    const auto begin = FrameClock::now();
    ++depth_;
    const bool handled = QApplication::notify(receiver, event);
    --depth_;
    const double millis = std::chrono::duration<double, std::milli>(FrameClock::now() - begin).count();
    if (millis >= kListedMillis / (depth_ + 1)) {
      const std::string what =
          alive ? describe(receiver, event) : "a deleted object event " + std::to_string(type);
      slow_.insert(slow_.begin() + static_cast<std::ptrdiff_t>(at),
                   {millis, std::string(depth_ * 2, ' ') + what});
    }
    return handled;
  }

  std::vector<SlowEvent> take() { return std::exchange(slow_, {}); }

 private:
  static std::string describe(QObject* receiver, QEvent* event) {
    std::string what = receiver->metaObject()->className();
    if (!receiver->objectName().isEmpty()) what += " '" + receiver->objectName().toStdString() + "'";
    if (const auto* timer = qobject_cast<QTimer*>(receiver)) {
      what += " interval " + std::to_string(timer->interval()) + " ms";
      if (receiver->parent() != nullptr)
        what += std::string(" of ") + receiver->parent()->metaObject()->className();
    }
    if (event->type() == QEvent::Timer)
      what += " timer id " + std::to_string(static_cast<QTimerEvent*>(event)->timerId());
    return what + " event " + std::to_string(static_cast<int>(event->type()));
  }

  int depth_ = 0;
  std::vector<SlowEvent> slow_;
};

EventTimingApplication* timingApplication() {
  return static_cast<EventTimingApplication*>(QCoreApplication::instance());
}

// A created, shown 1920 x 1080 main window over a data folder of its own.
class FrameBenchWindow {
 public:
  FrameBenchWindow() {
    folder_ = qv::bench::useBenchDataFolder(start_, "varnek-frame-bench");
    frame_ = std::make_unique<qv::app::CMainFrame>(start_);
    if (!frame_->createWindow(QRect(0, 0, 1920, 1080))) std::abort();
    frame_->resize(1920, 1080);
    frame_->show();
  }
  ~FrameBenchWindow() {
    frame_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::filesystem::path file(const std::string& name) const { return folder_ / name; }
  qv::app::CMainFrame& frame() { return *frame_; }

  // Paints the view as the next frame would show it, into one image kept from frame to frame as the
  // window's own buffer is: a new 8 MB image for every frame (QWidget::grab) made the first frames of
  // each benchmark pay for fresh memory, page by page, and not for painting.
  void paintFrame(qv::app::CTailView& view) {
    QWidget& viewport = *view.viewport();
    const qreal ratio = viewport.devicePixelRatioF();
    const QSize size = viewport.size() * ratio;
    if (image_.size() != size) {
      image_ = QPixmap(size);
      image_.setDevicePixelRatio(ratio);
    }
    viewport.render(&image_);
    benchmark::DoNotOptimize(image_);
  }

  // Opens the log and waits until its line index reached the end; null when it did not open.
  qv::app::CTailView* open(const std::filesystem::path& path) {
    qv::IpcCommand command;
    command.kind = qv::IpcKind::OpenFiles;
    command.paths.push_back(qv::utf8ToUtf16(path.string()));
    frame_->openFiles(command);
    qv::Workspace& workspace = *frame_->workspace();
    const auto until = FrameClock::now() + std::chrono::minutes(5);
    while (FrameClock::now() < until) {
      QApplication::processEvents();
      const std::vector<std::uint32_t> ids = workspace.fileDocumentIds();
      if (!ids.empty()) {
        const qv::LineIndexState index = workspace.findEntryById(ids.back())->lineIndexState();
        if (index.tailScannedTo >= index.dataEnd && (!index.headWanted || index.headComplete)) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    qv::app::LogPaneView* pane = frame_->workspaceView()->logViewOf(workspace.activePaneId());
    return pane == nullptr ? nullptr : pane->tailView();
  }

  // Takes the window's events until its start-up saves are behind it: a first run's settings save
  // 1.5 s after the window opens and the recent lists' save after the log opened run on the window
  // thread and wait for the disk, and a benchmark that follows the log after them times the view.
  void settle() {
    const auto until = FrameClock::now() + std::chrono::milliseconds(3'500);
    while (FrameClock::now() < until) {
      QApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

 private:
  std::filesystem::path folder_;
  qv::app::WindowStartRequest start_;
  std::unique_ptr<qv::app::CMainFrame> frame_;
  QPixmap image_;
};

// Counts the paints of the widgets it watches.
class PaintCounter : public QObject {
 public:
  std::uint64_t paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// First touches of fresh memory: on a virtual machine each costs microseconds, and a frame that takes
// thousands is slow for that alone.
long threadPageFaults() {
  rusage usage{};
  ::getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

double threadCpuMillis() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Every thread of the process: on one pinned core, the part of a slow frame's wall time that is neither
// the window thread's nor this is time another process or the machine took.
double processCpuMillis() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The calling thread's time so far ready to run while its core ran something else, in milliseconds; 0
// where the kernel keeps no scheduler statistics.
double threadWaitMillis() {
  std::uint64_t ran = 0;
  std::uint64_t waited = 0;
  std::ifstream("/proc/thread-self/schedstat") >> ran >> waited;
  return static_cast<double>(waited) / 1e6;
}

// Each thread's time on a core so far, and its time spent ready to run while the core ran something else,
// in nanoseconds, with its name: read only while slow frames are listed, to name the threads that took a
// slow frame's core and to tell a window thread that waited for a core from one that slept.
struct ThreadTime {
  std::string name;
  std::uint64_t nanos = 0;
  std::uint64_t waitNanos = 0;
};
std::map<std::string, ThreadTime> threadTimes() {
  std::map<std::string, ThreadTime> times;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
    ThreadTime time;
    std::ifstream(entry.path() / "schedstat") >> time.nanos >> time.waitNanos;
    std::getline(std::ifstream(entry.path() / "comm"), time.name);
    // The nice value and the policy are the 19th and 41st fields of stat, the name (2nd) in brackets before
    // it may hold spaces.
    std::string stat;
    std::getline(std::ifstream(entry.path() / "stat"), stat);
    std::istringstream fields(stat.substr(std::min(stat.size(), stat.rfind(')') + 2)));
    std::string field;
    for (int i = 3; i <= 41 && fields >> field; ++i) {
      if (i == 19) time.name += ", nice " + field;
      if (i == 41) time.name += ", policy " + field;
    }
    times.emplace(entry.path().filename().string(), std::move(time));
  }
  return times;
}

constexpr auto kIdleBetweenFrames = std::chrono::milliseconds(1);

// Collects frame times and reports them as counters of the benchmark.
class FrameTimes {
 public:
  explicit FrameTimes(double budgetMs)
      : budgetMs_(budgetMs), listSlow_(std::getenv("VARNEK_BENCH_SLOW_FRAMES")) {
    const double listOver = listSlow_ ? std::atof(std::getenv("VARNEK_BENCH_SLOW_FRAMES")) : 0;
    listOverMs_ = listOver > 0 ? listOver : budgetMs;
  }

  // Not inlined, so that a profiler can collect the frames alone (valgrind --toggle-collect).
  template <typename Step>
  __attribute__((noinline)) void time(Step&& step) {
    timingApplication()->take();
    // A user's inputs come with pauses between them, in which the window thread sleeps and background
    // jobs run; a loop that never sleeps would leave them only the slices they take inside frames.
    std::this_thread::sleep_for(kIdleBetweenFrames);
    const double waitBegin = threadWaitMillis();
    const auto begin = FrameClock::now();
    const double cpuBegin = threadCpuMillis();
    const double processBegin = processCpuMillis();
    const long faultsBegin = threadPageFaults();
    if (listSlow_) threadsBegin_ = threadTimes();
    step();
    faults_ = threadPageFaults() - faultsBegin;
    processMillis_ = processCpuMillis() - processBegin;
    cpuMillis_.push_back(threadCpuMillis() - cpuBegin);
    millis_.push_back(std::chrono::duration<double, std::milli>(FrameClock::now() - begin).count());
    ownMillis_.push_back(millis_.back() - std::clamp(threadWaitMillis() - waitBegin, 0.0, millis_.back()));
    if (listSlow_ && (millis_.back() > listOverMs_ || cpuMillis_.back() > listOverMs_)) listSlowFrame();
  }

  void report(benchmark::State& state) {
    const double budgetMs = budgetMs_;
    if (millis_.empty()) return;
    const std::vector<double> sorted = sortedCopy(millis_);
    state.counters["frames"] = static_cast<double>(sorted.size());
    state.counters["mean_ms"] = mean(sorted);
    state.counters["p99_ms"] = sorted[sorted.size() * 99 / 100];
    state.counters["max_ms"] = sorted.back();
    state.counters["over_budget"] = static_cast<double>(
        std::count_if(sorted.begin(), sorted.end(), [&](double ms) { return ms > budgetMs; }));
    const std::vector<double> cpu = sortedCopy(cpuMillis_);
    state.counters["cpu_mean_ms"] = mean(cpu);
    state.counters["cpu_p99_ms"] = cpu[cpu.size() * 99 / 100];
    state.counters["cpu_max_ms"] = cpu.back();
    const std::vector<double> own = sortedCopy(ownMillis_);
    state.counters["own_p99_ms"] = own[own.size() * 99 / 100];
    state.counters["own_max_ms"] = own.back();
  }

 private:
  static std::vector<double> sortedCopy(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values;
  }
  static double mean(const std::vector<double>& values) {
    double sum = 0;
    for (double ms : values) sum += ms;
    return sum / static_cast<double>(values.size());
  }

  void listSlowFrame() {
    std::fprintf(stderr, "frame %zu: %.1f ms, cpu %.1f ms, process cpu %.1f ms, faults %ld\n",
                 millis_.size() - 1, millis_.back(), cpuMillis_.back(), processMillis_, faults_);
    for (const EventTimingApplication::SlowEvent& event : timingApplication()->take())
      std::fprintf(stderr, "  %6.1f ms  %s\n", event.millis, event.what.c_str());
    for (const auto& [tid, now] : threadTimes()) {
      const auto before = threadsBegin_.find(tid);
      const bool known = before != threadsBegin_.end();
      const std::uint64_t nanos = now.nanos - (known ? before->second.nanos : 0);
      const std::uint64_t waited = now.waitNanos - (known ? before->second.waitNanos : 0);
      if (nanos >= 500'000 || waited >= 500'000) {
        std::fprintf(stderr, "  thread %s '%s': %.1f ms, %.1f ms waiting for a core\n", tid.c_str(),
                     now.name.c_str(), static_cast<double>(nanos) / 1e6, static_cast<double>(waited) / 1e6);
      }
    }
  }

  long faults_ = 0;  // of the last frame
  double processMillis_ = 0;
  std::map<std::string, ThreadTime> threadsBegin_;
  double budgetMs_;
  bool listSlow_;
  double listOverMs_ = 0;
  std::vector<double> millis_;
  std::vector<double> cpuMillis_;
  std::vector<double> ownMillis_;
};

std::string appLogLine(std::uint64_t index) {
  static const char* const levels[] = {"INFO ", "WARN ", "ERROR", "DEBUG", "INFO ", "TRACE"};
  std::string line = "2026-12-14T10:" + std::to_string(10 + (index / 60000) % 50) + ':' +
                     std::to_string(10 + (index / 1000) % 50) + '.' + std::to_string(100 + index % 900) +
                     "Z " + levels[index % 6] + " [worker-" + std::to_string(index % 16) +
                     "] c.e.shop.OrderService - order " + std::to_string(index) + " served in " +
                     std::to_string((index * 7) % 900) +
                     " ms status=200 bytes=" + std::to_string((index * 131) % 90000) + '\n';
  return line;
}

void writeAppLog(const std::filesystem::path& path, std::uint64_t lines) {
  std::ofstream out(path, std::ios::binary);
  for (std::uint64_t i = 0; i < lines; ++i) out << appLogLine(i);
}

// Opens an app log of 200,000 coloured lines at its start and paints it once; null when it did not open.
qv::app::CTailView* openColouredLog(FrameBenchWindow& window) {
  writeAppLog(window.file("coloured.log"), 200'000);
  qv::app::CTailView* view = window.open(window.file("coloured.log"));
  if (view == nullptr) return nullptr;
  view->goToStart();
  window.paintFrame(*view);
  return view;
}

void BM_LogViewFullFrame(benchmark::State& state) {
  const bool pageDown = state.range(0) != 0;
  FrameBenchWindow window;
  qv::app::CTailView* view = openColouredLog(window);
  if (view == nullptr) return state.SkipWithError("the log did not open");
  state.counters["rows"] = view->rowsPerPage();
  FrameTimes times(4.0);
  for (auto _ : state) {
    times.time([&] {
      if (pageDown) view->moveCaretByPage(view->rowsPerPage(), false);
      window.paintFrame(*view);
    });
  }
  times.report(state);
}
BENCHMARK(BM_LogViewFullFrame)->Arg(0)->Arg(1)->ArgNames({"pageDown"})->Unit(benchmark::kMillisecond);

// The coloured log scrolled by a wheel notch (three rows) per frame, 600 frames down.
void BM_LogViewWheelScroll(benchmark::State& state) {
  constexpr std::int64_t kNotchRows = 3;
  constexpr int kFrames = 600;
  FrameBenchWindow window;
  qv::app::CTailView* view = openColouredLog(window);
  if (view == nullptr) return state.SkipWithError("the log did not open");
  FrameTimes times(16.0);
  for (auto _ : state) {
    for (int frame = 0; frame < kFrames; ++frame)
      times.time([&] {
        view->scrollByLines(kNotchRows);
        window.paintFrame(*view);
      });
  }
  times.report(state);
}
BENCHMARK(BM_LogViewWheelScroll)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LogViewScrollBigLog(benchmark::State& state) {
  const char* log = std::getenv("VARNEK_BENCH_LOG");
  if (log == nullptr) return state.SkipWithError("set VARNEK_BENCH_LOG to a large log");
  FrameBenchWindow window;
  qv::app::CTailView* view = window.open(log);
  if (view == nullptr) return state.SkipWithError("the log did not open");
  constexpr int kPlaces = 64;
  constexpr int kPagesPerPlace = 32;
  FrameTimes times(16.0);
  for (auto _ : state) {
    for (int place = 0; place < kPlaces; ++place) {
      view->seekFraction(static_cast<double>(place) / kPlaces);
      window.paintFrame(*view);
      for (int page = 0; page < kPagesPerPlace; ++page)
        times.time([&] {
          view->moveCaretByPage(view->rowsPerPage(), false);
          window.paintFrame(*view);
        });
    }
    for (int place = kPlaces; place > 0; --place) {
      view->seekFraction(static_cast<double>(place) / kPlaces);
      window.paintFrame(*view);
      for (int page = 0; page < kPagesPerPlace; ++page)
        times.time([&] {
          view->moveCaretByPage(-static_cast<std::int64_t>(view->rowsPerPage()), false);
          window.paintFrame(*view);
        });
    }
  }
  times.report(state);
}
BENCHMARK(BM_LogViewScrollBigLog)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LogViewLongLineCaret(benchmark::State& state) {
  const bool wrap = state.range(0) != 0;
  FrameBenchWindow window;
  {
    std::ofstream out(window.file("long.log"), std::ios::binary);
    out << "2026-12-14T10:00:00.000Z INFO  [main] before the long line\n";
    std::string line = "2026-12-14T10:00:01.000Z WARN  [main] payload=";
    while (line.size() < 10u * 1024 * 1024) line += "chunk-" + std::to_string(line.size()) + ' ';
    out << line << "\n2026-12-14T10:00:02.000Z INFO  [main] after the long line\n";
  }
  qv::app::CTailView* view = window.open(window.file("long.log"));
  if (view == nullptr) return state.SkipWithError("the log did not open");
  if (wrap) {
    window.frame().dispatchCommand(qv::app::cmd::kWordWrap);
    QApplication::processEvents();
  }
  view->goToStart();
  view->moveCaret(qv::app::CaretMovement::LineDown, false);
  window.paintFrame(*view);
  FrameTimes times(16.0);
  for (auto _ : state) {
    for (int i = 0; i < 200; ++i)
      times.time([&] {
        view->moveCaret(qv::app::CaretMovement::CharRight, false);
        window.paintFrame(*view);
      });
    for (int i = 0; i < 200; ++i)
      times.time([&] {
        view->moveCaret(qv::app::CaretMovement::WordRight, false);
        window.paintFrame(*view);
      });
    times.time([&] {
      view->moveCaret(qv::app::CaretMovement::LineEnd, false);
      window.paintFrame(*view);
    });
    for (int i = 0; i < 200; ++i)
      times.time([&] {
        view->moveCaret(qv::app::CaretMovement::WordLeft, false);
        window.paintFrame(*view);
      });
    times.time([&] {
      view->moveCaret(qv::app::CaretMovement::LineStart, false);
      window.paintFrame(*view);
    });
  }
  times.report(state);
}
BENCHMARK(BM_LogViewLongLineCaret)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"wrap"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A writer thread appends 100 lines every 10 ms (10,000 a second) for three seconds while the window
// takes its events (the document notices the growth, the view follows) and paints frame after frame.
// `end_lag_lines` is how far the view's last row is behind the last written line once the window caught
// up after the writing stopped; `viewport_paints` and `bar_paints` count the paints of the view's text
// area and of its two scroll bars per frame (the frame's own paint into the image included, made only
// in the frames where the window did not paint the view).
void BM_LogViewLiveGrowth(benchmark::State& state) {
  FrameBenchWindow window;
  const std::filesystem::path path = window.file("growing.log");
  writeAppLog(path, 1'000);
  qv::app::CTailView* view = window.open(path);
  if (view == nullptr) return state.SkipWithError("the log did not open");
  view->goToEnd();
  window.paintFrame(*view);  // the frame's image exists before the first frame, as the window's buffer does
  if (std::getenv("VARNEK_BENCH_LIVE_AT_START") == nullptr) window.settle();
  PaintCounter viewportPaints;
  PaintCounter barPaints;
  view->viewport()->installEventFilter(&viewportPaints);
  view->verticalScrollBar()->installEventFilter(&barPaints);
  view->horizontalScrollBar()->installEventFilter(&barPaints);
  std::atomic<std::uint64_t> written{1'000};
  std::atomic<bool> writing{true};
  FrameTimes times(16.0);
  for (auto _ : state) {
    std::thread writer([&] {
      std::ofstream out(path, std::ios::binary | std::ios::app);
      const auto begin = FrameClock::now();
      auto due = begin;
      std::uint64_t next = written.load();
      while (FrameClock::now() - begin < std::chrono::seconds(3)) {
        for (int i = 0; i < 100; ++i) out << appLogLine(next++);
        out.flush();
        written.store(next);
        due += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(due);
      }
      writing.store(false);
    });
    // When the window painted the view itself while taking its events, that paint is the frame: the
    // image gets one only when it did not, as a second paint of the same rows is work no user waits for.
    while (writing.load())
      times.time([&] {
        const std::uint64_t paintsBefore = viewportPaints.paints;
        QApplication::processEvents();
        if (viewportPaints.paints == paintsBefore) window.paintFrame(*view);
      });
    writer.join();
  }
  const std::uint64_t livePaints = viewportPaints.paints;
  const std::uint64_t liveBarPaints = barPaints.paints;
  const auto until = FrameClock::now() + std::chrono::seconds(5);
  while (FrameClock::now() < until && view->shownRows().maxLineNumber < written.load()) {
    QApplication::processEvents();
    window.paintFrame(*view);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  times.report(state);
  const double frames = std::max(1.0, static_cast<double>(state.counters["frames"]));
  state.counters["viewport_paints"] = static_cast<double>(livePaints) / frames;
  state.counters["bar_paints"] = static_cast<double>(liveBarPaints) / frames;
  state.counters["lines_written"] = static_cast<double>(written.load());
  state.counters["end_lag_lines"] =
      static_cast<double>(written.load() - std::min(written.load(), view->shownRows().maxLineNumber));
}
BENCHMARK(BM_LogViewLiveGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  EventTimingApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
