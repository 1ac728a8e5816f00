// How long a change to a watched local file takes to reach the monitor's callback: through inotify
// (no delay of its own, so the bound is 50 ms) and through polling alone (bound: the poll interval
// plus 50 ms). Reported per change, as the median of the repetitions.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "sources/watch/TailMonitor.h"

namespace {

constexpr std::int64_t kPollOnlyMs = 250;

struct Signal {
  std::mutex mutex;
  std::condition_variable changed;
  std::uint64_t calls = 0;
  void add() {
    std::lock_guard<std::mutex> lock(mutex);
    ++calls;
    changed.notify_all();
  }
  void waitBeyond(std::uint64_t count) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return calls > count; });
  }
  std::uint64_t now() {
    std::lock_guard<std::mutex> lock(mutex);
    return calls;
  }
};

void measureLatency(benchmark::State& state, bool watchFolders, std::int64_t basePollMs) {
  std::string folder = std::filesystem::temp_directory_path().string() + "/varnek-watch-bench-XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string path = folder + "/live.log";
  std::ofstream(path) << "start\n";
  Signal signal;
  qv::TailMonitor monitor;
  qv::TailMonitorOptions options;
  options.watchFolders = watchFolders;
  monitor.start([&signal](std::uint64_t) { signal.add(); }, options, basePollMs);
  const std::uint64_t id = monitor.addFile(qv::utf8ToUtf16(path), {});
  signal.waitBeyond(0);
  for (auto _ : state) {
    monitor.takeObservation(id);
    const std::uint64_t before = signal.now();
    auto start = std::chrono::steady_clock::now();
    std::ofstream(path, std::ios::app) << "a line of the log\n";
    signal.waitBeyond(before);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  monitor.stop();
  std::filesystem::remove_all(folder);
}

void BM_ChangeToCallbackByNotification(benchmark::State& state) {
  // A poll interval far beyond the measurement, so only the notification can explain the call.
  measureLatency(state, true, 600'000);
}

void BM_ChangeToCallbackByPolling(benchmark::State& state) {
  measureLatency(state, false, kPollOnlyMs);
}

BENCHMARK(BM_ChangeToCallbackByNotification)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50)
    ->Repetitions(5)
    ->ComputeStatistics("max",
                        [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
BENCHMARK(BM_ChangeToCallbackByPolling)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
