// Frames of the Search Results view in the real window on the offscreen platform, with a session of
// 1,000,000 results:
// - loading: the view takes the results page by page in slices of the event loop; each slice is one
//   frame, and the window thread is never held longer than a slice (the counters give the slices);
// - scrolling: the list scrolled by pages from top to bottom and back, and by single rows, each frame
//   timed from the scroll to the list painted into an image.
// The counters give the mean, the 99th percentile and the slowest frame in milliseconds.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QRect>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "app/searches/SearchesComponent.h"
#include "app/searchresults/CSearchResultsView.h"
#include "app/searchresults/ResultsTable.h"
#include "bench/support/BenchDataFolder.h"
#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "search/service/SearchService.h"
#include "tests/app/frame/support/FramePeers.h"
#include "workspace/model/Workspace.h"

namespace {

constexpr std::uint64_t kResults = 1'000'000;
constexpr int kSources = 64;

class ResultsBenchWindow {
 public:
  ResultsBenchWindow() {
    folder_ = qv::bench::useBenchDataFolder(start_, "varnek-results-bench");
    frame_ = std::make_unique<qv::app::CMainFrame>(start_);
    if (!frame_->createWindow(QRect(0, 0, 1920, 1080))) std::abort();
    frame_->show();
    // Painted once, as a user's window is long before a search ends.
    QApplication::processEvents();
  }
  ~ResultsBenchWindow() {
    frame_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // A finished session of kResults hits over kSources files, listed by the service as any search is.
  std::uint64_t addMillionResults() {
    auto session = std::make_shared<qv::SearchSession>();
    session->request.scope = qv::SearchRequest::Scope::folderFiles;
    session->request.folder = u"/var/log/bench";
    session->request.query.text = u"needle";
    for (int i = 0; i < kSources; ++i) {
      qv::SourceRecord record;
      record.displayName = qv::format(u"service-{}.log", i);
      record.path = u"/var/log/bench/" + record.displayName;
      session->storage->addSource(record);
    }
    session->hits.reserve(kResults);
    for (std::uint64_t i = 0; i < kResults; ++i) {
      qv::scan::Stored hit;
      hit.source = static_cast<std::int32_t>(i % kSources);
      hit.begin = i * 97;
      hit.end = hit.begin + 6;
      hit.lineStart = hit.begin;
      hit.exact = true;
      hit.time = {qv::TimeKind::local, 639'000'000'000'000'000LL + static_cast<std::int64_t>(i) * 10'000};
      hit.textId =
          session->storage->addText(qv::format(u"2026-10-06 request {} failed: needle in the haystack", i));
      session->hits.push_back(hit);
    }
    session->state = qv::SessionState::completed;
    session->totals.counters[qv::scan::Counter::matches] = kResults;
    return frame_->workspace()->searchService().addSession(session);
  }

  qv::app::CMainFrame& frame() { return *frame_; }

  void paintFrame(QWidget& viewport) {
    const qreal ratio = viewport.devicePixelRatioF();
    const QSize size = viewport.size() * ratio;
    if (image_.size() != size) {
      image_ = QPixmap(size);
      image_.setDevicePixelRatio(ratio);
    }
    viewport.render(&image_);
    benchmark::DoNotOptimize(image_);
  }

 private:
  std::filesystem::path folder_;
  qv::app::WindowStartRequest start_;
  std::unique_ptr<qv::app::CMainFrame> frame_;
  QPixmap image_;
};

void reportFrames(benchmark::State& state, std::vector<double> millis, const std::string& prefix) {
  if (millis.empty()) return;
  std::sort(millis.begin(), millis.end());
  double sum = 0;
  for (double m : millis) sum += m;
  state.counters[prefix + "frames"] = static_cast<double>(millis.size());
  state.counters[prefix + "mean_ms"] = sum / static_cast<double>(millis.size());
  state.counters[prefix + "p99_ms"] = millis[std::min(millis.size() - 1, millis.size() * 99 / 100)];
  state.counters[prefix + "max_ms"] = millis.back();
}

// Loads the session into the view, each turn of the event loop timed; then scrolls it.
void BM_SearchResultsMillionScroll(benchmark::State& state) {
  ResultsBenchWindow window;
  const std::uint64_t session = window.addMillionResults();
  qv::app::CMainFrame& frame = window.frame();
  frame.dispatchCommand(40326);  // Search Results
  // The view is on screen before its results arrive, as it is from the search's start.
  QApplication::processEvents();
  qv::app::CSearchResultsView* view = qv::test::toolViewOf<qv::app::CSearchResultsView>(frame);
  if (view == nullptr) {
    state.SkipWithError("no Search Results view");
    return;
  }
  std::vector<double> loading;
  QElapsedTimer clock;
  clock.start();
  view->showSession(session);
  loading.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
  while (view->loading()) {
    clock.restart();
    QApplication::processEvents(QEventLoop::AllEvents);
    loading.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
  }
  if (view->loadedCount() != kResults) {
    const std::string why = "the view loaded " + std::to_string(view->loadedCount()) + " of the results";
    state.SkipWithError(why.c_str());
    return;
  }
  qv::app::ResultsTable& table = *view->table();
  QScrollBar& bar = *table.verticalScrollBar();
  std::vector<double> scrolling;
  for (auto _ : state) {
    scrolling.clear();
    const int page = std::max(1, bar.pageStep());
    const int pages = 400;
    const int stride = std::max(1, bar.maximum() / pages);
    // Down by strides spread over the whole list, then back row by row and page by page.
    for (int at = 0; at <= bar.maximum(); at += stride) {
      clock.restart();
      bar.setValue(at);
      window.paintFrame(*table.viewport());
      scrolling.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    for (int i = 0; i < 200; ++i) {
      clock.restart();
      bar.setValue(bar.value() - (i % 2 == 0 ? 1 : page));
      window.paintFrame(*table.viewport());
      scrolling.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
  }
  reportFrames(state, loading, "load_");
  reportFrames(state, scrolling, "scroll_");
}
BENCHMARK(BM_SearchResultsMillionScroll)->Unit(benchmark::kMillisecond)->Iterations(3);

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
