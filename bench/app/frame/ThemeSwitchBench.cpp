// A theme switch in the real window on the offscreen platform, up to the repainted window: the frame
// applies the other theme (palette, chrome, panes, panels) and the whole window is then painted into an
// image, log view, tab strip, toolbar and status strip included. One log of 20,000 lines is open and
// the switch goes back and forth between light and dark. The target is 50 ms.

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

#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "bench/support/BenchDataFolder.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "ipc/message/IpcCommand.h"
#include "workspace/model/Workspace.h"

namespace {

constexpr int kThemeSwitchLogLines = 20'000;

class ThemeSwitchWindow {
 public:
  ThemeSwitchWindow() {
    folder_ = qv::bench::useBenchDataFolder(start_, "varnek-themeswitch-bench");
    frame_ = std::make_unique<qv::app::CMainFrame>(start_);
    if (!frame_->createWindow(QRect(0, 0, 1280, 800))) std::abort();
    frame_->show();
    const std::filesystem::path path = folder_ / "api.log";
    {
      std::ofstream out(path, std::ios::binary);
      for (int i = 0; i < kThemeSwitchLogLines; ++i)
        out << "2026-12-14 10:" << (i / 60) % 60 << ':' << i % 60 << " INFO request " << i << " served in "
            << (i * 7) % 900 << " ms\n";
    }
    qv::IpcCommand open;
    open.kind = qv::IpcKind::OpenFiles;
    open.paths.push_back(qv::utf8ToUtf16(path.string()));
    frame_->openFiles(open);
    waitForIndex();
  }
  ~ThemeSwitchWindow() {
    frame_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  qv::app::CMainFrame& frame() { return *frame_; }

 private:
  // The first switch must not pay for the log's first read.
  void waitForIndex() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    qv::Workspace& workspace = *frame_->workspace();
    while (std::chrono::steady_clock::now() < until) {
      QApplication::processEvents();
      bool indexed = workspace.fileDocumentIds().size() == 1;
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

void BM_ThemeSwitchRepaint(benchmark::State& state) {
  ThemeSwitchWindow window;
  qv::app::CMainFrame& frame = window.frame();
  bool dark = false;
  for (auto _ : state) {
    dark = !dark;
    frame.dispatchCommand(dark ? qv::app::cmd::kThemeDark : qv::app::cmd::kThemeLight);
    QPixmap painted = frame.grab();
    benchmark::DoNotOptimize(painted);
  }
}
BENCHMARK(BM_ThemeSwitchRepaint)->Unit(benchmark::kMillisecond);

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
