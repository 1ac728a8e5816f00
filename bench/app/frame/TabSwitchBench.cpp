// A tab switch in the real window on the offscreen platform, up to its first frame: the steps a click on
// a tab runs (the workspace activates the view, the pane lays out its tabs, the window follows the
// activation) and then the pane painted into an image, log view and tab strip included. Two logs of
// 20,000 lines share one pane and the switch goes back and forth between them. The target is 16 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QRect>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "app/frame/CMainFrame.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "bench/support/BenchDataFolder.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "ipc/message/IpcCommand.h"
#include "ui/tabgroup/CTabGroupView.h"
#include "workspace/model/Workspace.h"

namespace {

constexpr int kTabSwitchLogLines = 20'000;

// A created, shown main window over a data folder of its own with two logs open in its first pane.
class TabSwitchWindow {
 public:
  TabSwitchWindow() {
    folder_ = qv::bench::useBenchDataFolder(start_, "varnek-tabswitch-bench");
    frame_ = std::make_unique<qv::app::CMainFrame>(start_);
    if (!frame_->createWindow(QRect(0, 0, 1280, 800))) std::abort();
    frame_->show();
    qv::IpcCommand open;
    open.kind = qv::IpcKind::OpenFiles;
    for (const char* name : {"api.log", "worker.log"}) open.paths.push_back(writeLog(name));
    frame_->openFiles(open);
    waitForIndexes();
  }
  ~TabSwitchWindow() {
    frame_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  qv::app::CMainFrame& frame() { return *frame_; }

 private:
  std::u16string writeLog(const std::string& name) {
    const std::filesystem::path path = folder_ / name;
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < kTabSwitchLogLines; ++i)
      out << "2026-12-14 10:" << (i / 60) % 60 << ':' << i % 60 << " INFO " << name << " request " << i
          << " served in " << (i * 7) % 900 << " ms\n";
    return qv::utf8ToUtf16(path.string());
  }

  // The first switch must not pay for the logs' first read.
  void waitForIndexes() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    qv::Workspace& workspace = *frame_->workspace();
    while (std::chrono::steady_clock::now() < until) {
      QApplication::processEvents();
      bool indexed = workspace.fileDocumentIds().size() == 2;
      for (std::uint32_t id : workspace.fileDocumentIds()) {
        const qv::LineIndexState index = workspace.findEntryById(id)->lineIndexState();
        indexed = indexed && index.tailScannedTo >= index.dataEnd;
      }
      if (indexed) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  std::filesystem::path folder_;
  qv::app::WindowStartRequest start_;
  std::unique_ptr<qv::app::CMainFrame> frame_;
};

void BM_TabSwitchFirstFrame(benchmark::State& state) {
  TabSwitchWindow window;
  qv::app::CMainFrame& frame = window.frame();
  qv::Workspace& workspace = *frame.workspace();
  std::vector<std::uint32_t> views;
  for (std::uint32_t id : workspace.fileDocumentIds())
    for (std::uint32_t view : workspace.viewsOfDocument(id)) views.push_back(view);
  qv::app::CTabGroupView* pane = frame.workspaceView()->groupOf(workspace.activePaneId());
  if (views.size() != 2 || pane == nullptr) {
    state.SkipWithError("the two tabs did not open");
    return;
  }
  std::size_t next = 0;
  for (auto _ : state) {
    const std::uint32_t view = views[next++ % views.size()];
    frame.activateDocument(view);
    pane->layoutTabs();
    frame.onViewActivated(view);
    QPixmap first = pane->grab();
    benchmark::DoNotOptimize(first);
  }
}
BENCHMARK(BM_TabSwitchFirstFrame)->Unit(benchmark::kMillisecond);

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
