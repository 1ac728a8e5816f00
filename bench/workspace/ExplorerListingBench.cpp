// The Explorer's first page of a folder of 100,000 files: from the request to the worker's first answer
// (names in natural order, the first screen's files looked at), the list model's rebuild and the cells of
// the first screen of rows. The bound is 200 ms. The complete listing, which follows, is reported too.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "core/text/numbers/SizeText.h"
#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"
#include "workspace/explorer/ExplorerListing.h"
#include "workspace/explorer/FileList.h"

namespace {

constexpr int kFiles = 100'000;
constexpr int kFirstPage = 60;

// Made once per process: "app-<n>.log" with n in an order unlike the natural one.
const std::filesystem::path& bigFolder() {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path made =
        std::filesystem::temp_directory_path() / ("varnek-explorer-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(made);
    for (int i = 0; i < kFiles; ++i) {
      const int n = (i * 7919) % kFiles;
      const std::string path =
          (made / ("app-" + std::to_string(n) + (n % 3 == 0 ? ".LOG" : ".log"))).string();
      const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
      if (fd >= 0) ::close(fd);
    }
    return made;
  }();
  return folder;
}

// The model and the cells of the first screen, as the panel makes them from a listing.
std::size_t showFirstScreen(qv::ExplorerListing listing) {
  qv::FileList model;
  model.folder = listing.path;
  model.entries = std::move(listing.files);
  model.rebuild();
  const qv::CalendarDate today = qv::localDateToday();
  std::size_t cells = 0;
  for (int row = 0; row < kFirstPage && row < static_cast<int>(model.visible.size()); ++row) {
    const qv::FileEntry& entry = model.row(static_cast<std::size_t>(row));
    cells += entry.name.size() + qv::formatByteSize(entry.size).size() +
             qv::modifiedText(entry.lastWriteTime, today).size();
  }
  return cells;
}

void BM_ExplorerFirstPageOf100kFiles(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::u16string folder = qv::utf8ToUtf16(bigFolder().string());
  double completeSeconds = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    double firstSeconds = -1;
    std::size_t cells = 0;
    qv::ExplorerListing complete =
        qv::listFolderFiles(folder, false, u"", qv::kExplorerMaxFiles, [&](qv::ExplorerListing first) {
          cells = showFirstScreen(std::move(first));
          firstSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        });
    completeSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    if (firstSeconds < 0) {
      state.SkipWithError("the listing gave no first answer");
      return;
    }
    benchmark::DoNotOptimize(cells);
    benchmark::DoNotOptimize(complete.files.size());
    state.SetIterationTime(firstSeconds);
  }
  state.counters["files"] = kFiles;
  state.counters["complete_ms"] = completeSeconds * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ExplorerFirstPageOf100kFiles)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_ExplorerFilterOf100kFiles(benchmark::State& state) {
  const std::u16string folder = qv::utf8ToUtf16(bigFolder().string());
  qv::FileList model;
  model.entries = qv::listFolderFiles(folder, false, u"").files;
  for (auto _ : state) {
    model.setFilter(u"*.LOG");
    model.rebuild();
    model.setFilter(u"");
    model.rebuild();
    benchmark::DoNotOptimize(model.visible.size());
  }
}
BENCHMARK(BM_ExplorerFilterOf100kFiles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::error_code ignored;
  std::filesystem::remove_all(bigFolder(), ignored);
  return 0;
}
