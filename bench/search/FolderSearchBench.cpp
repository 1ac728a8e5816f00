// A folder search through the search service, as the window starts one: a folder of 1,000 small logs and
// 10 gzip-compressed ones, searched for the rare literal genlog plants. The folder is named by
// VARNEK_BENCH_FOLDER (bench/make-folder-bench.sh makes one with ../shared/bench/genlog.py: 1,000 files of
// about 0.1 MiB and 10 of 10 MiB compressed with gzip, and warms the page cache); compare with
// `rg -z -c ERR-QX7781 FOLDER`.
// The counter `matches` must equal the sum of rg's counts; `first_hit_ms` is the time from the start to
// the first hit the service has handed on (the slowest of the iterations), to within kPumpEvery;
// `process_cpu_ms` is the CPU time of every thread of the process a search, against which the wall time
// on N cores shows how much of them the search kept busy.
// The bench pumps when the service's notifier says so and at most every kPumpEvery between: the search
// then has the core to itself on one core, as under the window, which pumps only when told.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include <sys/resource.h>

#include "core/settings/Settings.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "search/service/SearchService.h"
#include "workspace/model/Workspace.h"

namespace {

constexpr std::chrono::milliseconds kPumpEvery{1};

// User and system time of every thread of the process so far.
double processCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// What the service's notifier tells the bench, from any thread.
struct Notified {
  std::mutex mutex;
  std::condition_variable wake;
  bool pending = false;

  void notify() {
    {
      std::lock_guard lock(mutex);
      pending = true;
    }
    wake.notify_one();
  }
  void waitAtMost(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex);
    wake.wait_for(lock, limit, [this] { return pending; });
    pending = false;
  }
};

void BM_FolderSearchRareLiteral(benchmark::State& state) {
  const char* folder = std::getenv("VARNEK_BENCH_FOLDER");
  if (folder == nullptr) return state.SkipWithError("set VARNEK_BENCH_FOLDER to a folder of logs");
  qv::Settings settings;
  qv::TaskExecutor first(2, false);
  qv::TaskExecutor second(1, false);
  Notified notified;
  qv::Workspace::Callbacks callbacks;
  callbacks.searchesChanged = [&notified] { notified.notify(); };
  qv::Workspace workspace(settings, first, second, std::move(callbacks));
  qv::SearchService& service = workspace.searchService();
  std::uint64_t matches = 0;
  std::chrono::steady_clock::duration firstHit{};
  const double cpuAtStart = processCpuMs();
  for (auto _ : state) {
    qv::SearchDefinition definition;
    qv::SearchSource source;
    source.kind = qv::SourceKind::folder;
    source.path = qv::utf8ToUtf16(folder);
    definition.sources.push_back(source);
    definition.predicate = qv::PredicateNode::group({qv::PredicateNode::textNode(u"ERR-QX7781", true)});
    qv::SearchRequest request;
    request.definition = definition;
    const auto begun = std::chrono::steady_clock::now();
    const qv::SearchService::Started started = service.startRequest(request);
    if (started.session == 0) return state.SkipWithError(qv::toUtf8(started.message).c_str());
    auto session = service.findSession(started.session);
    const auto hasHit = [&] {
      std::lock_guard lock(session->mutex);
      return !session->hits.empty();
    };
    bool hit = false;
    while (session->isRunning()) {
      service.pump();
      if (!hit && hasHit()) {
        hit = true;
        firstHit = std::max(firstHit, std::chrono::steady_clock::now() - begun);
      }
      notified.waitAtMost(kPumpEvery);
    }
    service.pump();
    std::lock_guard lock(session->mutex);
    matches = session->totals.counters[qv::scan::Counter::matches];
  }
  state.counters["matches"] = static_cast<double>(matches);
  state.counters["process_cpu_ms"] = (processCpuMs() - cpuAtStart) / static_cast<double>(state.iterations());
  state.counters["first_hit_ms"] = std::chrono::duration<double, std::milli>(firstHit).count();
}
BENCHMARK(BM_FolderSearchRareLiteral)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
