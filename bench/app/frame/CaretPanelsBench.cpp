// What follows the caret, in the real window on the offscreen platform, with the Inspector shown beside
// a 200,000-line app log: each frame is timed from the key press until the user sees its outcome: the
// Inspector holds the record under the new caret and the window has painted the log view, the panel and
// the Inspector since the press (the window's own paints and timers in between are the frame; a panel
// that follows late is waited for, at most a second). Each widget is painted once per frame, by the
// window, as on screen: painting them into images besides would count every paint twice.
// - recordPane:0 - the Search Results list of the bottom panel (a search of 20,000 results over the log)
//   takes Down and Enter: its current row moves and the log view's caret goes to the result;
// - recordPane:1 - the Record pane is shown in the bottom panel, the caret goes to the first line with
//   Ctrl+Home and the log view takes Down.
// A user moving at the pace of key repeats or slower gets the Record pane and the Inspector updated at
// once (the status strip's refreshes are at most one per 100 ms), so the frames are spaced 110 ms apart,
// the window's event loop running, and that wait is not timed. The goal is 4 ms; the counters give the mean,
// the 99th percentile and the slowest frame in milliseconds, and the same of the window thread's CPU time
// (cpu_*), which a machine busy with other work disturbs far less than the wall clock. `followed` is the
// share of frames that ended with the caret moved, the Inspector on its record and the three widgets painted
// within the second; `view_paints`, `panel_paints` and `inspector_paints` count the window's paints of each
// per frame.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "app/searches/SearchesComponent.h"
#include "app/searchresults/CSearchResultsView.h"
#include "app/searchresults/ResultsTable.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/views/inspector/CInspectorPanel.h"
#include "app/views/inspector/CInspectorView.h"
#include "app/views/logview/CTailView.h"
#include "app/views/recordpane/CLineView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "app/workspaceview/LogPaneView.h"
#include "bench/support/BenchDataFolder.h"
#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "ipc/message/IpcCommand.h"
#include "search/service/SearchService.h"
#include "tests/app/frame/support/FramePeers.h"
#include "workspace/model/Workspace.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kLines = 200'000;
constexpr std::uint64_t kResultEvery = 10;
constexpr int kMoves = 120;
constexpr std::uint16_t kRecordViewCommand = 40332;
constexpr std::uint16_t kSearchResultsCommand = 40326;

// A key pressed and released on a widget, as the window system delivers it.
void pressKey(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(&widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(&widget, &release);
}

double threadCpuMillis() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

std::string appLogLine(std::uint64_t index) {
  static const char* const levels[] = {"INFO ", "WARN ", "ERROR", "DEBUG", "INFO ", "TRACE"};
  return "2026-12-14T10:" + std::to_string(10 + (index / 60000) % 50) + ':' +
         std::to_string(10 + (index / 1000) % 50) + '.' + std::to_string(100 + index % 900) + "Z " +
         levels[index % 6] + " [worker-" + std::to_string(index % 16) + "] c.e.shop.OrderService - order " +
         std::to_string(index) + " served in " + std::to_string((index * 7) % 900) +
         " ms status=200 bytes=" + std::to_string((index * 131) % 90000) + '\n';
}

class PanelsBenchWindow {
 public:
  PanelsBenchWindow() {
    folder_ = qv::bench::useBenchDataFolder(start_, "varnek-panels-bench");
    start_.settings.window.inspector = true;
    start_.settings.window.inspectorCollapsed = false;
    frame_ = std::make_unique<qv::app::CMainFrame>(start_);
    if (!frame_->createWindow(QRect(0, 0, 1920, 1080))) std::abort();
    frame_->resize(1920, 1080);
    frame_->show();
    // Keys reach the window the user works in: it is the active one before the first key is timed.
    frame_->activateWindow();
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (QApplication::activeWindow() != frame_.get() && Clock::now() < until)
      QApplication::processEvents();
    QApplication::processEvents();
  }
  ~PanelsBenchWindow() {
    frame_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  qv::app::CMainFrame& frame() { return *frame_; }

  // Writes the log, keeping where every line starts.
  std::filesystem::path writeLog() {
    const std::filesystem::path path = folder_ / "panels.log";
    std::ofstream out(path, std::ios::binary);
    std::uint64_t at = 0;
    lineStarts_.reserve(kLines);
    for (std::uint64_t i = 0; i < kLines; ++i) {
      const std::string line = appLogLine(i);
      lineStarts_.push_back(at);
      out << line;
      at += line.size();
    }
    return path;
  }

  // Opens the log and waits until its line index reached the end; null when it did not open.
  qv::app::CTailView* open(const std::filesystem::path& path) {
    qv::IpcCommand command;
    command.kind = qv::IpcKind::OpenFiles;
    command.paths.push_back(qv::utf8ToUtf16(path.string()));
    frame_->openFiles(command);
    qv::Workspace& workspace = *frame_->workspace();
    const auto until = Clock::now() + std::chrono::minutes(2);
    bool timesAsked = false;
    while (Clock::now() < until) {
      QApplication::processEvents();
      const std::vector<std::uint32_t> ids = workspace.fileDocumentIds();
      if (!ids.empty()) {
        qv::DocumentSession& session = *workspace.findEntryById(ids.back());
        const qv::LineIndexState index = session.lineIndexState();
        // The time index the status strip asks for is built too: the moves time the window's work, not a
        // background job of the open sharing the one core the bench is pinned to.
        if (index.tailScannedTo >= index.dataEnd && (!index.headWanted || index.headComplete)) {
          if (!timesAsked) session.timeLookups().ensureTimeIndex();
          timesAsked = true;
          if (!session.timeLookups().timeJobRunning()) break;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    qv::app::LogPaneView* pane = frame_->workspaceView()->logViewOf(workspace.activePaneId());
    return pane == nullptr ? nullptr : pane->tailView();
  }

  // A finished search whose results are every tenth line of the log, as the service lists any search.
  std::uint64_t addResults(const std::filesystem::path& path) {
    auto session = std::make_shared<qv::SearchSession>();
    session->request.scope = qv::SearchRequest::Scope::openSources;
    session->request.query.text = u"order";
    qv::SourceRecord record;
    record.displayName = u"panels.log";
    record.path = qv::utf8ToUtf16(path.string());
    session->storage->addSource(record);
    for (std::uint64_t line = 0; line < kLines; line += kResultEvery) {
      qv::scan::Stored hit;
      hit.source = 0;
      hit.lineStart = lineStarts_[line];
      hit.begin = hit.lineStart + 30;
      hit.end = hit.begin + 5;
      hit.exact = true;
      hit.textId = session->storage->addText(qv::utf8ToUtf16(appLogLine(line)));
      session->hits.push_back(hit);
    }
    session->state = qv::SessionState::completed;
    session->totals.counters[qv::scan::Counter::matches] = session->hits.size();
    return frame_->workspace()->searchService().addSession(session);
  }

  std::uint64_t lineStartOf(std::uint64_t position) const {
    const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), position);
    return after == lineStarts_.begin() ? 0 : *(after - 1);
  }

 private:
  std::filesystem::path folder_;
  qv::app::WindowStartRequest start_;
  std::unique_ptr<qv::app::CMainFrame> frame_;
  std::vector<std::uint64_t> lineStarts_;
};

std::uint64_t caretOf(qv::app::CMainFrame& frame) {
  const qv::ViewState* active = frame.workspace()->activeView();
  return active != nullptr ? frame.currentDocument(active->viewId).view->caret : 0;
}

void report(benchmark::State& state, std::vector<double> millis, std::vector<double> cpu) {
  if (millis.empty()) return;
  std::sort(millis.begin(), millis.end());
  std::sort(cpu.begin(), cpu.end());
  const auto mean = [](const std::vector<double>& values) {
    double sum = 0;
    for (const double value : values) sum += value;
    return sum / static_cast<double>(values.size());
  };
  state.counters["frames"] = static_cast<double>(millis.size());
  state.counters["mean_ms"] = mean(millis);
  state.counters["p99_ms"] = millis[millis.size() * 99 / 100];
  state.counters["max_ms"] = millis.back();
  state.counters["cpu_mean_ms"] = mean(cpu);
  state.counters["cpu_p99_ms"] = cpu[cpu.size() * 99 / 100];
  state.counters["cpu_max_ms"] = cpu.back();
}

// Counts the paints of the widgets it watches.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// The user's pause between two keys: the window's event loop runs meanwhile, as it does on screen, so
// that what the last frame left for its events (a queued look-up, a timer) is done before the next key,
// not in its frame.
void userPause(std::chrono::milliseconds pause) {
  QEventLoop loop;
  QTimer::singleShot(pause, &loop, &QEventLoop::quit);
  loop.exec();
}

// One caret move as the user waits for it: the key press, then the window's events until the Inspector
// shows the record under the log view's caret (a refresh that comes from a timer is waited for) and the
// window has painted the log view, the panel and the Inspector since the key press, at most a second.
// False when they did not all follow in time.
template <typename Follows>
__attribute__((noinline)) bool moveUntilShown(QWidget& keys, bool enter, Follows&& follows,
                                              const std::vector<PaintCounter*>& painted) {
  for (PaintCounter* counter : painted) counter->paints = 0;
  const auto shown = [&] {
    return follows() && std::all_of(painted.begin(), painted.end(),
                                    [](const PaintCounter* counter) { return counter->paints > 0; });
  };
  pressKey(keys, Qt::Key_Down);
  if (enter) pressKey(keys, Qt::Key_Return);
  QApplication::processEvents();
  const auto until = Clock::now() + std::chrono::seconds(1);
  bool done = shown();
  while (!done && Clock::now() < until) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    done = shown();
  }
  return done;
}

void BM_CaretMovePanels(benchmark::State& state) {
  const bool recordPane = state.range(0) != 0;
  PanelsBenchWindow window;
  qv::app::CMainFrame& frame = window.frame();
  const std::filesystem::path log = window.writeLog();
  qv::app::CTailView* view = window.open(log);
  if (view == nullptr) return state.SkipWithError("the log did not open");
  qv::app::CInspectorPanel* inspector = frame.findChild<qv::app::CInspectorPanel*>();
  if (inspector == nullptr || inspector->view() == nullptr) return state.SkipWithError("no Inspector");

  QWidget* panel = nullptr;
  QWidget* keys = nullptr;
  qv::app::ResultsTable* table = nullptr;
  if (recordPane) {
    frame.dispatchCommand(kRecordViewCommand);
    QApplication::processEvents();
    panel = frame.components().bottomPanel_->lineView();
    keys = view;
    view->setFocus();
    // Ctrl+Home, as the user goes there: the caret leaves the last line, where the open put it and where
    // Down would move nothing. Scrolling to the start alone leaves the caret behind.
    pressKey(*view, Qt::Key_Home, Qt::ControlModifier);
    QApplication::processEvents();
    if (caretOf(frame) != 0) return state.SkipWithError("the caret did not go to the first line");
  } else {
    const std::uint64_t session = window.addResults(log);
    frame.dispatchCommand(kSearchResultsCommand);
    QApplication::processEvents();
    qv::app::CSearchResultsView* results = qv::test::toolViewOf<qv::app::CSearchResultsView>(frame);
    if (results == nullptr) return state.SkipWithError("no Search Results view");
    results->showSession(session);
    while (results->loading()) QApplication::processEvents();
    table = results->table();
    panel = table->viewport();
    keys = table;
    table->setFocus();
    table->setCurrentIndex(table->model()->index(0, 0));
  }
  if (panel == nullptr) return state.SkipWithError("no panel to paint");
  QApplication::processEvents();

  std::vector<double> millis;
  std::vector<double> cpu;
  int followed = 0;
  // A caret that stayed where it was leaves the Inspector on its record already: that frame followed nothing.
  std::uint64_t caretBefore = 0;
  const auto inspectorFollows = [&] {
    if (caretOf(frame) == caretBefore) return false;
    const std::optional<std::uint64_t> record = inspector->view()->model().recordStart;
    return record && *record == window.lineStartOf(view->shownRows().caretFound ? caretOf(frame) : 0);
  };
  PaintCounter viewPaints;
  PaintCounter panelPaints;
  PaintCounter inspectorPaints;
  view->viewport()->installEventFilter(&viewPaints);
  panel->installEventFilter(&panelPaints);
  inspector->view()->viewport()->installEventFilter(&inspectorPaints);
  const std::vector<PaintCounter*> painted{&viewPaints, &panelPaints, &inspectorPaints};
  std::vector<double> paints(painted.size(), 0.0);
  for (auto _ : state) {
    for (int move = 0; move < kMoves; ++move) {
      userPause(std::chrono::milliseconds(110));
      caretBefore = caretOf(frame);
      const auto begin = Clock::now();
      const double cpuBegin = threadCpuMillis();
      const bool shown = moveUntilShown(*keys, !recordPane, inspectorFollows, painted);
      cpu.push_back(threadCpuMillis() - cpuBegin);
      millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
      if (shown) ++followed;
      for (std::size_t i = 0; i < painted.size(); ++i) paints[i] += painted[i]->paints;
    }
  }
  report(state, std::move(millis), std::move(cpu));
  const double frames = kMoves * static_cast<double>(state.iterations());
  state.counters["followed"] = static_cast<double>(followed) / frames;
  state.counters["view_paints"] = paints[0] / frames;
  state.counters["panel_paints"] = paints[1] / frames;
  state.counters["inspector_paints"] = paints[2] / frames;
}
BENCHMARK(BM_CaretMovePanels)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"recordPane"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
