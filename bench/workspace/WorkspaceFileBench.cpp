// workspace.json at the largest size the file holds: 64 panes and 256 tabs of a live workspace. Saving is
// what the window does on its save timer (the layout described, written as text and replaced on disk);
// reading is what the start-up restore does before it reopens anything (the file read, parsed and
// checked). The logs and the data folder live in the temporary folder.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/files/AtomicFile.h"
#include "core/settings/Settings.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "workspace/file/WorkspaceFile.h"
#include "workspace/file/WorkspaceFileStore.h"
#include "workspace/model/Workspace.h"

namespace {

// A workspace split breadth first into the most panes the file holds, each pane with its share of the
// most tabs, every tab a log of its own.
class FullWorkspace {
 public:
  FullWorkspace() : first_(1, false), second_(1, false) {
    folder_ =
        std::filesystem::temp_directory_path() / ("varnek-workspace-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_ / "logs");
    std::filesystem::create_directories(folder_ / "data");
    workspace_ = std::make_unique<qv::Workspace>(settings_, first_, second_, qv::Workspace::Callbacks{});
    std::vector<std::uint32_t> panes{workspace_->layout().firstPaneId()};
    for (std::uint8_t orientation = 0; panes.size() < qv::kMaxWorkspacePanes; orientation ^= 1) {
      const std::size_t count = panes.size();
      for (std::size_t i = 0; i < count && panes.size() < qv::kMaxWorkspacePanes; ++i)
        panes.push_back(workspace_->splitPane(panes[i], orientation, 0.3 + 0.01 * static_cast<double>(i)));
    }
    for (std::size_t tab = 0; tab < qv::kMaxWorkspaceTabs; ++tab) {
      const std::filesystem::path log = folder_ / "logs" / ("service-" + std::to_string(tab) + ".log");
      std::ofstream(log, std::ios::binary) << "2026-12-14 10:00:00 INFO started\n"
                                           << "2026-12-14 10:00:01 WARN slow request id=" << tab << "\n";
      qv::OpenOptions options;
      options.paneGiven = true;
      options.pane = panes[tab % panes.size()];
      options.startPaused = tab % 3 == 0;
      auto opened = workspace_->openDocument(qv::utf8ToUtf16(log.string()), options);
      if (!opened) std::abort();
      qv::ViewState& view = *workspace_->findView(opened->viewId);
      view.caret = view.anchor = 34;
    }
  }
  ~FullWorkspace() {
    workspace_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  qv::Workspace& workspace() { return *workspace_; }
  std::u16string dataFolder() const { return qv::utf8ToUtf16((folder_ / "data").string()); }
  std::u16string workspaceFile() const {
    return qv::utf8ToUtf16((folder_ / "data" / "workspace.json").string());
  }

 private:
  std::filesystem::path folder_;
  qv::Settings settings_;
  qv::TaskExecutor first_;
  qv::TaskExecutor second_;
  std::unique_ptr<qv::Workspace> workspace_;
};

FullWorkspace& fullWorkspace() {
  static FullWorkspace workspace;
  return workspace;
}

void BM_SaveWorkspaceFile(benchmark::State& state) {
  FullWorkspace& full = fullWorkspace();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = qv::writeWorkspaceFile(full.workspace().layoutSnapshot());
    if (!qv::writeFileAtomic(full.workspaceFile(), text)) state.SkipWithError("workspace.json not written");
    bytes = text.size();
  }
  state.counters["fileBytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveWorkspaceFile)->Unit(benchmark::kMillisecond);

void BM_ReadWorkspaceFile(benchmark::State& state) {
  FullWorkspace& full = fullWorkspace();
  if (!qv::writeFileAtomic(full.workspaceFile(), qv::writeWorkspaceFile(full.workspace().layoutSnapshot()))) {
    state.SkipWithError("workspace.json not written");
    return;
  }
  std::size_t tabs = 0;
  for (auto _ : state) {
    qv::WorkspaceLoad load = qv::loadWorkspaceFile(full.dataFolder());
    if (load.outcome != qv::WorkspaceLoadOutcome::Read) {
      state.SkipWithError("workspace.json not read");
      break;
    }
    std::vector<const qv::LayoutSnapshotNode*> panes;
    qv::collectSnapshotPanes(*load.snapshot, panes);
    tabs = 0;
    for (const qv::LayoutSnapshotNode* pane : panes) tabs += pane->tabs.size();
    benchmark::DoNotOptimize(tabs);
  }
  state.counters["tabs"] = static_cast<double>(tabs);
}
BENCHMARK(BM_ReadWorkspaceFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
