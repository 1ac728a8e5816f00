// Indexing the lines of a large log and reading random lines through the index, against `wc -l` on the
// same file. The file is named by VARNEK_BENCH_LOG (make one with genlog.py, warm the page cache first).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>

#include "bench/support/BenchVectorLevel.h"
#include "core/text/utf/Utf.h"
#include "sources/file/FileSource.h"
#include "sources/lines/BlockCache.h"
#include "sources/lines/LineScanner.h"
#include "sources/lines/SparseLineIndex.h"
#include "sources/text/TextEncoding.h"

namespace {

// Used only to scale the index size to a file of 1 GiB in the counters.
constexpr std::uint64_t kGiB = 1ull << 30;
constexpr std::uint64_t kIndexInterval = 1 << 20;  // the interval a document uses for files of 1 GiB or more
constexpr std::uint64_t kIndexBlockBytes = 4 << 20;
constexpr std::uint64_t kViewBlockBytes = 256 << 10;  // a document's line reading: 256 KiB blocks, 8 slots
constexpr std::uint64_t kViewSlots = 8;
constexpr std::uint64_t kMaxLineLength = 1 << 20;

const qv::TextEncoding kUtf8{};

// An unset variable gives an empty path, which openLog reports in the same way as a variable set
// to nothing.
std::string logPath() {
  const char* path = std::getenv("VARNEK_BENCH_LOG");
  return path ? path : "";
}

// On failure the benchmark is already marked as skipped, so a caller only has to return when it
// gets null. `size` is written only on success.
std::unique_ptr<qv::FileSource> openLog(benchmark::State& state, std::uint64_t& size) {
  const std::string path = logPath();
  if (path.empty()) {
    state.SkipWithError("set VARNEK_BENCH_LOG to a large log file");
    return nullptr;
  }
  auto source = qv::FileSource::open(qv::utf8ToUtf16(path), true);
  if (!source) {
    state.SkipWithError("cannot open VARNEK_BENCH_LOG");
    return nullptr;
  }
  size = (*source)->size().value();
  return std::move(*source);
}

// Repeats scan steps until the index has covered `size` bytes. Each step works on a copy of the
// index's state, and append receives the state before and after it together with the checkpoints
// found between them. A failed scan returns before append, so the index keeps only completed
// steps.
qv::Status buildIndex(qv::BlockCache& cache, qv::SparseLineIndex& index, std::uint64_t size) {
  std::vector<qv::LineCheckpoint> found;
  while (index.state().position < size) {
    const qv::LineScanState before = index.state();
    qv::LineScanState step = before;
    found.clear();
    if (auto status = qv::SparseLineIndex::scan(cache, kUtf8, step, size, index.interval(), found, nullptr);
        !status) {
      return status;
    }
    index.append(before, step, found);
  }
  return qv::ok();
}

// The log is opened only to check that it can be read and to learn its size; the source is closed
// again before the timing starts.
void BM_WcL(benchmark::State& state) {
  std::uint64_t size = 0;
  if (!openLog(state, size)) return;
  const std::string command = "wc -l < '" + logPath() + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("wc -l failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_BuildSparseLineIndex(benchmark::State& state) {
  std::uint64_t size = 0;
  auto source = openLog(state, size);
  if (!source) return;
  const std::uint64_t blockBytes = static_cast<std::uint64_t>(state.range(0));
  std::size_t indexBytes = 0;
  std::uint64_t lines = 0;
  for (auto _ : state) {
    // A new cache and index for each iteration, so that no pass finds blocks or checkpoints left
    // by the one before.
    qv::BlockCache cache(source.get(), blockBytes, 2);
    qv::SparseLineIndex index(kIndexInterval);
    if (!buildIndex(cache, index, size)) state.SkipWithError("indexing failed");
    indexBytes = index.memoryBytes();
    lines = index.settledCount();
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.counters["lines"] = static_cast<double>(lines);
  // Scaled by file size so that logs of different lengths compare: 8192 index bytes for a 2 GiB
  // file are reported as 4096.
  state.counters["index_bytes_per_GiB"] = static_cast<double>(indexBytes) * kGiB / static_cast<double>(size);
  state.counters["cache_bytes"] = static_cast<double>(2 * blockBytes);
}

// One line found by number, read and decoded, as a view that jumps to a line does.
void BM_RandomLineRead(benchmark::State& state) {
  std::uint64_t size = 0;
  auto source = openLog(state, size);
  if (!source) return;
  qv::SparseLineIndex index(kIndexInterval);
  {
    // The cache for indexing ends with this scope, so its two 4 MiB blocks are not held during the
    // reads, and the reads start with an empty cache of their own.
    qv::BlockCache indexCache(source.get(), kIndexBlockBytes, 2);
    if (!buildIndex(indexCache, index, size)) {
      state.SkipWithError("indexing failed");
      return;
    }
  }
  qv::BlockCache cache(source.get(), kViewBlockBytes, kViewSlots);
  qv::LineScanner scanner(cache, kMaxLineLength);
  scanner.reset(kUtf8, size);
  // A fixed seed, so that runs over the same log ask for the same lines in the same order.
  std::mt19937_64 random(1);
  std::vector<double> micros;
  std::vector<std::uint8_t> bytes;
  std::u16string text;
  for (auto _ : state) {
    const std::uint64_t line = random() % index.settledCount();
    const auto started = std::chrono::steady_clock::now();
    // The search starts from the nearest checkpoint at or before the line. The result has two
    // layers to check: the outer one for the call itself, the inner one for a line start having
    // been found.
    const auto start = qv::findLineStart(cache, kUtf8, *index.checkpointAtOrBefore(line), line, size);
    if (!start || !*start) {
      state.SkipWithError("line not found");
      break;
    }
    const auto extent = scanner.lineAt(**start);
    if (!extent || !scanner.readBytes(extent->start, extent->contentEnd, bytes)) {
      state.SkipWithError("line not read");
      break;
    }
    text.clear();
    qv::decodeLineBytes(kUtf8, bytes, text);
    benchmark::DoNotOptimize(text.data());
    // The clock is read before push_back runs, so growth of the vector is not part of the sample.
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count());
  }
  // Nothing was sampled if the first read failed, and the indexing below needs at least one
  // element.
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  // With all 2000 samples, the sorted elements 1000 and 1980 are taken.
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}

}  // namespace

// Real time, because wc runs in a child process whose work this process's own CPU time does not
// show.
BENCHMARK(BM_WcL)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BuildSparseLineIndex)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_RandomLineRead)->Unit(benchmark::kMicrosecond)->Iterations(2000);

BENCHMARK_MAIN();
