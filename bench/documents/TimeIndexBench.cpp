// Go To Time on a large log once its time index exists, against grep finding the first line of the same
// minute; the first Go To Time on the log, which reads its times meanwhile; and reading the times on the
// cores the run is given. The file is named by VARNEK_BENCH_LOG (an "app" log from genlog.py; warm the
// page cache first); VARNEK_BENCH_MINUTE ("2024-03-11T14:23") names the first Go To Time's minute.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/support/BenchAppLog.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"
#include "core/time/TimestampParse.h"
#include "documents/timeindex/TimeJob.h"
#include "sources/file/FileSource.h"

namespace {

struct IndexedLog {
  std::string path;
  std::uint64_t size = 0;
  std::shared_ptr<const qv::FormatContext> format;
  qv::SharedDocumentLiveState live = std::make_shared<qv::DocumentLiveState>();
  qv::SharedSparseTimeIndex index = std::make_shared<qv::SparseTimeIndex>();
  qv::TimeKey key;
  double buildSeconds = 0;
  std::string error;
};

std::unique_ptr<qv::ByteSource> openSource(const std::string& path) {
  auto source = qv::FileSource::open(qv::utf8ToUtf16(path));
  if (!source) return nullptr;
  return std::move(*source);
}

// `readAnywhere` false reads as a compressed log is read: in order, on one thread, with no first answer.
qv::TimeJobSetup setupFor(IndexedLog& log, std::optional<qv::TimeTarget> target,
                          qv::SharedSparseTimeIndex index = nullptr, bool readAnywhere = true) {
  qv::TimeJobSetup setup;
  setup.liveState = log.live;
  setup.generation = setup.formatRevision = 1;
  setup.timeIndex = index ? index : log.index;
  setup.key = log.key;
  setup.source = openSource(log.path);
  setup.dataEnd = log.size;
  setup.format = log.format;
  setup.target = target;
  setup.readAnywhere = readAnywhere;
  return setup;
}

// Made once for every benchmark of the run: reading the times of the whole file is the cost the index
// pays before Go To Time can be fast.
IndexedLog& indexedLog() {
  static IndexedLog log = [] {
    IndexedLog made;
    const qv::bench::BenchAppLog opened = qv::bench::openBenchAppLog();
    made.error = opened.error;
    if (!made.error.empty()) return made;
    made.path = opened.path;
    made.size = opened.size;
    made.format = opened.format;
    made.key = qv::TimeKey{1, 1, reinterpret_cast<std::uintptr_t>(made.format.get()), 0, 16'384, 0};
    const auto start = std::chrono::steady_clock::now();
    qv::TimeJob job(setupFor(made, std::nullopt));
    while (job.run()) {
    }
    made.buildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return made;
  }();
  return log;
}

void reportMedian(benchmark::State& state, std::vector<double>& millis) {
  if (millis.empty()) return;
  std::sort(millis.begin(), millis.end());
  state.counters["median_ms"] = millis[millis.size() / 2];
  state.counters["max_ms"] = millis.back();
}

void BM_GoToTime(benchmark::State& state) {
  IndexedLog& log = indexedLog();
  if (!log.error.empty()) return state.SkipWithError(log.error.c_str());
  const auto summary = log.index->summary(log.key);
  if (summary.range.countUtc == 0) return state.SkipWithError("the log has no UTC record times");
  std::mt19937_64 random(42);
  std::uniform_int_distribution<std::int64_t> pick(summary.range.minUtc, summary.range.maxUtc);
  std::vector<double> millis;
  for (auto _ : state) {
    const auto target = qv::makeTimeTarget({qv::TimeKind::instant, pick(random)});
    const auto start = std::chrono::steady_clock::now();
    qv::TimeJob job(setupFor(log, target));
    while (job.run()) {
    }
    const auto answer = job.takeAnswer();
    millis.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (!answer || !answer->record) return state.SkipWithError("Go To Time found nothing");
    benchmark::DoNotOptimize(answer->record->position);
  }
  reportMedian(state, millis);
  state.counters["index_build_s"] = log.buildSeconds;
  state.counters["index_blocks"] = static_cast<double>(summary.blockCount);
  state.counters["file_MB"] = static_cast<double>(log.size) / 1e6;
}
BENCHMARK(BM_GoToTime)->Iterations(50)->Unit(benchmark::kMillisecond);

// Reading the times of the whole log into a new index, on the cores the run is given.
void BM_TimeIndexBuild(benchmark::State& state) {
  IndexedLog& log = indexedLog();
  if (!log.error.empty()) return state.SkipWithError(log.error.c_str());
  for (auto _ : state) {
    auto index = std::make_shared<qv::SparseTimeIndex>();
    qv::TimeJob job(setupFor(log, std::nullopt, index, state.range(0) != 0));
    while (job.run()) {
    }
    if (!job.state().indexComplete) return state.SkipWithError("the index was not completed");
    benchmark::DoNotOptimize(index->summary(log.key).blockCount);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * log.size));
}
BENCHMARK(BM_TimeIndexBuild)
    ->ArgName("anywhere")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The first Go To Time: no index yet. The time is until the caret can land (the first answer); the
// answer over the whole file, and whether it was the same record, are counters.
void BM_FirstGoToTime(benchmark::State& state) {
  IndexedLog& log = indexedLog();
  if (!log.error.empty()) return state.SkipWithError(log.error.c_str());
  const char* minute = std::getenv("VARNEK_BENCH_MINUTE");
  if (minute == nullptr) return state.SkipWithError("set VARNEK_BENCH_MINUTE to a minute of the log");
  const std::string text = std::string(minute) + ":00";
  const auto target = qv::makeTimeTarget(qv::parseTimestamp(qv::utf8ToUtf16(text)));
  if (!target) return state.SkipWithError("VARNEK_BENCH_MINUTE is no date and time");
  std::vector<double> finals;
  double same = 0;
  for (auto _ : state) {
    auto index = std::make_shared<qv::SparseTimeIndex>();
    const auto start = std::chrono::steady_clock::now();
    qv::TimeJob job(setupFor(log, target, index, state.range(0) != 0));
    std::optional<qv::NearestRecord> first;
    double firstSeconds = 0;
    while (job.run()) {
      if (!first && (first = job.takeFirstAnswer())) {
        firstSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      }
    }
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto answer = job.takeAnswer();
    if (!answer || !answer->record) return state.SkipWithError("Go To Time found nothing");
    if (!first) firstSeconds = total;
    same += first && first->position == answer->record->position ? 1 : 0;
    finals.push_back(total * 1e3);
    state.SetIterationTime(firstSeconds);
  }
  std::sort(finals.begin(), finals.end());
  state.counters["checked_ms"] = finals[finals.size() / 2];
  state.counters["same_record"] = same / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FirstGoToTime)
    ->ArgName("anywhere")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The peer: grep reading the file from its start to the first line of the target's minute.
void BM_GoToTimePeerGrep(benchmark::State& state) {
  IndexedLog& log = indexedLog();
  if (!log.error.empty()) return state.SkipWithError(log.error.c_str());
  const auto summary = log.index->summary(log.key);
  std::mt19937_64 random(42);
  std::uniform_int_distribution<std::int64_t> pick(summary.range.minUtc, summary.range.maxUtc);
  std::vector<double> millis;
  for (auto _ : state) {
    const std::string minute = qv::formatIsoUtc(pick(random)).substr(0, 16);  // "2024-03-11T08:00"
    const std::string command = "grep -b -m1 '^" + minute + "' '" + log.path + "' > /dev/null";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    millis.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    benchmark::DoNotOptimize(status);
  }
  reportMedian(state, millis);
}
BENCHMARK(BM_GoToTimePeerGrep)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
