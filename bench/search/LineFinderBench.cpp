// The find bar's count over a large log: the line finder run forward from the start to the end,
// continuing after every match, for a regular expression with a literal prefix (matcher mode, which seeks
// the prefix in the bytes) and for a rare literal (byte mode). The log is named by VARNEK_BENCH_LOG (make
// one with ../shared/bench/genlog.py, style app); compare with `grep -cE` and `rg --no-mmap -c`.
// Find Next from the top and Find Previous from the end look for VARNEK_BENCH_NEEDLE, a text that one
// line far into the log holds (plant it, e.g. at 90 %); compare with `rg --no-mmap -m1 NEEDLE`.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/support/BenchVectorLevel.h"
#include "core/text/utf/Utf.h"
#include "search/linefinder/LineFinder.h"
#include "sources/file/FileSource.h"

namespace {

void countMatches(benchmark::State& state, std::u16string text, bool regex) {
  const char* path = std::getenv("VARNEK_BENCH_LOG");
  if (path == nullptr) {
    state.SkipWithError("set VARNEK_BENCH_LOG to a large log file");
    return;
  }
  std::uint64_t matches = 0;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    auto file = qv::FileSource::open(qv::utf8ToUtf16(path), true);
    if (!file) {
      state.SkipWithError("cannot open VARNEK_BENCH_LOG");
      return;
    }
    auto size = (*file)->size();
    qv::LineFinder::Params params;
    params.query.text = text;
    params.query.regex = regex;
    params.query.matchCase = true;
    params.query.wrap = false;
    params.end = size ? *size : 0;
    params.lineLimit = 1 << 20;
    qv::LineFinder finder(**file, params);
    matches = 0;
    qv::FinderState finderState = finder.prepare();
    while (finderState == qv::FinderState::ready || finderState == qv::FinderState::found) {
      if (finderState == qv::FinderState::found) {
        ++matches;
        finder.continueAfterMatch();
      }
      finderState = finder.step(4 << 20);
    }
    if (finderState != qv::FinderState::exhausted) state.SkipWithError("the count did not finish");
    bytes = finder.bytesExamined();
  }
  state.counters["matches"] = static_cast<double>(matches);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

void BM_LineFinderCountRegex(benchmark::State& state) {
  countMatches(state, u"ERROR.*timeout after [0-9]+ms", true);
}
BENCHMARK(BM_LineFinderCountRegex)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_LineFinderCountRareLiteral(benchmark::State& state) {
  countMatches(state, u"ERR-QX7781", false);
}
BENCHMARK(BM_LineFinderCountRareLiteral)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One Find Next from the top, or Find Previous from the end, to the planted needle's line.
void findNeedle(benchmark::State& state, qv::SearchDirection direction) {
  const char* path = std::getenv("VARNEK_BENCH_LOG");
  const char* needle = std::getenv("VARNEK_BENCH_NEEDLE");
  if (path == nullptr || needle == nullptr) {
    state.SkipWithError(
        "set VARNEK_BENCH_LOG to a large log and VARNEK_BENCH_NEEDLE to a text one line holds");
    return;
  }
  std::uint64_t found = 0;
  for (auto _ : state) {
    auto file = qv::FileSource::open(qv::utf8ToUtf16(path), true);
    if (!file) {
      state.SkipWithError("cannot open VARNEK_BENCH_LOG");
      return;
    }
    auto size = (*file)->size();
    qv::LineFinder::Params params;
    params.query.text = qv::utf8ToUtf16(needle);
    params.query.matchCase = true;
    params.query.wrap = false;
    params.direction = direction;
    params.end = size ? *size : 0;
    params.start = direction == qv::SearchDirection::next ? 0 : params.end;
    qv::LineFinder finder(**file, params);
    qv::FinderState finderState = finder.prepare();
    while (finderState == qv::FinderState::ready) finderState = finder.step(4 << 20);
    if (finderState != qv::FinderState::found) state.SkipWithError("the needle was not found");
    found = finder.matchBegin();
  }
  state.counters["offset"] = static_cast<double>(found);
}

void BM_LineFinderFindNextFromTop(benchmark::State& state) {
  findNeedle(state, qv::SearchDirection::next);
}
BENCHMARK(BM_LineFinderFindNextFromTop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_LineFinderFindPreviousFromEnd(benchmark::State& state) {
  findNeedle(state, qv::SearchDirection::previous);
}
BENCHMARK(BM_LineFinderFindPreviousFromEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
